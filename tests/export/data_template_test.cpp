// Templates are rendered as free-tex-packer renders them: each feature compared with mustache.js
// (set up with free-tex-packer-core's formatters, under Node from tests/readers) over the same
// data, and refusals that name the line and the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas_cases.h"
#include "export/data_template.h"
#include "export/template_data.h"
#include "export/template_format.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

using nlohmann::json;
using test::frameAt;

// Two sheets, with every kind of frame and a name that needs escaping.
AtlasData sampleAtlas() {
    AtlasData data;
    data.sheets = {{"sheet.png", 64, 48}, {"sheet-1.png", 32, 32}};
    data.frames = {
        test::pivoted(test::trimmed(frameAt("walk_01", 0, 0, 0, 7, 9), 1, 2, 10, 12), 0.5, 1),
        test::rotated(frameAt("<b>&\"'/`=", 0, 10, 0, 5, 3)),
        test::sliced(frameAt("button", 0, 20, 0, 16, 12), {4, 3, 5, 2}, AtlasInsets{6, 4, 6, 4}),
        frameAt("walk_02", 0, 40, 0, 7, 9),
        frameAt("far", 1, 0, 0, 4, 4),
    };
    data.frames.push_back(data.frames[3]);
    data.frames.back().name = "walk_02_copy";
    data.frames.back().aliasOf = 3;
    data.animations = {{"walk", {0, 3}, 24, true}, {"far", {4}, 8, false}};
    return data;
}

struct Feature {
    std::string name;
    std::string text;
    std::size_t sheet = 0;
};

const std::vector<Feature> kFeatures{
    {"variables and dotted names", "{{config.imageName}} {{config.imageWidth}}x{{frame.w}}"},
    {"a list section", "{{#rects}}{{name}}:{{frame.x}},{{frame.y}};{{/rects}}"},
    {"escaped against raw", "{{#rects}}[{{name}}|{{{name}}}|{{&name}}]{{/rects}}"},
    {"inverted section for commas", "[{{#rects}}\"{{index}}\"{{^last}},{{/last}}{{/rects}}]"},
    {"flags as text and as sections",
     "{{#rects}}{{rotated}}/{{trimmed}}{{#rotated}}R{{/rotated}}{{^rotated}}u{{/rotated}}\n"
     "{{/rects}}"},
    {"fractions and whole numbers",
     "{{#rects}}{{frame.hw}} {{margin.x}} {{pivot.x}},{{pivot.y}}\n{{/rects}}"
     "{{#animations}}{{frameDuration}} {{framesPerSecond}}\n{{/animations}}"},
    {"an outer name inside a section", "{{#rects}}{{config.imageName}}/{{name}} {{/rects}}"},
    {"a falsy zero",
     "{{#config.sheetIndex}}nonzero{{/config.sheetIndex}}"
     "{{^config.sheetIndex}}zero{{/config.sheetIndex}}",
     0},
    {"a truthy number pushed", "{{#config.sheetIndex}}[{{.}}]{{/config.sheetIndex}}", 1},
    {"a text section pushes the text", "{{#config.imageName}}<{{.}}>{{/config.imageName}}"},
    {"an object section", "{{#config}}{{imageWidth}}{{/config}}"},
    {"an empty list",
     "a{{#rects}}{{#animations}}x{{/animations}}{{/rects}}b"
     "{{#config.relatedMultiPacks}}{{name}}{{/config.relatedMultiPacks}}",
     1},
    {"optional values",
     "{{#rects}}{{#borders}}{{left}},{{top}},{{right}},{{bottom}}{{/borders}}"
     "{{^borders}}-{{/borders}}{{#alias}}={{alias}}{{/alias}} {{/rects}}"},
    {"standalone lines",
     "begin\n  {{#rects}}\n  {{name}}\n  {{/rects}}\n{{! a comment }}\nend\r\n  {{#config}}\r\n"
     "x\r\n  {{/config}}\r\n"},
    {"set delimiters", "{{=<% %>=}}<%#rects%>{{<%frame.x%>}}<%/rects%><%={{ }}=%>{{config.scale}}"},
    {"a missing variable", "[{{nothing}}][{{rects.nothing}}][{{{config.nothing}}}]"},
    {"a partial, of which there are none", "a{{> frame}}b\n  {{> frame}}\nc"},
    {"delimiters set on lines of their own",
     "{{=<% %>=}}\n<%config.imageName%>\n  <%={{ }}=%>\n{{config.scale}}"},
    {"objects and lists as text", "{{sourceSize}}|{{config.relatedMultiPacks}}|{{sheets}}"},
    {"blanks inside tags", "{{ config.imageName }}{{# rects }}{{ name }}{{/ rects }}"},
    {"formatters",
     "{{#rects}}{{frame.y | mirror : frame.h : config.imageHeight}} "
     "{{spriteSourceSize.x | offsetLeft : spriteSourceSize.w : sourceSize.w}} "
     "{{spriteSourceSize.y | offsetRight : spriteSourceSize.h : sourceSize.h}} "
     "{{{name | escapeName}}} {{frame.x | add : 2 | multiply : 3}} {{name | add : \"!\"}} "
     "{{frame.w | divide : 4}} {{frame.h | subtract : frame.w}}\n{{/rects}}"},
    {"a multipack's other sheets",
     "{{#config.isMultiPack}}{{#config.relatedMultiPacks}}{{name}}{{^last}},{{/last}}"
     "{{/config.relatedMultiPacks}}{{/config.isMultiPack}} {{config.sheetCount}} "
     "{{#sheets}}{{index}}:{{imageName}}:{{dataFile}}:{{current}} {{/sheets}}"},
    {"animations with their frames",
     "{{#animations}}{{name}} {{loops}}:{{#frames}}{{name}}@{{index}}/{{duration}} {{/frames}}\n"
     "{{/animations}}"},
};

// What mustache.js makes of each feature's template over the data of its sheet.
std::vector<std::string> mustacheJsRenders(const AtlasData& atlas) {
    json cases = json::array();
    for (const Feature& feature : kFeatures) {
        cases.push_back(
            {{"template", feature.text}, {"data", templateData(atlas, feature.sheet, ".json")}});
    }
    test::TempDir dir;
    test::writeFileText(dir.file("cases.json"), cases.dump());
    const std::string output = test::outputOf(
        "node " + test::shellQuoted((test::kReadersDir / "render-mustache.mjs").string()) + " " +
        test::shellQuoted(dir.file("cases.json")));
    const json rendered = json::parse(output, nullptr, false);
    if (rendered.is_discarded()) return {};
    return rendered.get<std::vector<std::string>>();
}

TEST(DataTemplate, RendersEachFeatureAsMustacheJs) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; mustache.js was not run";
    }
    const AtlasData atlas = sampleAtlas();
    const std::vector<std::string> expected = mustacheJsRenders(atlas);
    ASSERT_EQ(expected.size(), kFeatures.size()) << "mustache.js printed no result";
    for (std::size_t i = 0; i < kFeatures.size(); ++i) {
        const Feature& feature = kFeatures[i];
        SCOPED_TRACE(feature.name);
        auto parsed = DataTemplate::parse(feature.text, templateSchema());
        ASSERT_TRUE(std::holds_alternative<DataTemplate>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(
            std::get<DataTemplate>(parsed).render(templateData(atlas, feature.sheet, ".json")),
            expected[i]);
    }
}

TEST(DataTemplate, RefusesWithTheLineAndTheReason) {
    struct Refusal {
        std::string name;
        std::string text;
        std::string message;
    };
    std::vector<Refusal> refusals{
        {"an unclosed section", "a\n{{#rects}}\n{{name}}\n", "line 2: unclosed section \"rects\""},
        {"a section closed that is not open", "a\nb\n{{/rects}}",
         "line 3: unopened section \"rects\""},
        {"sections closed crosswise", "{{#rects}}{{#frame}}\n{{/rects}}{{/frame}}",
         "line 1: unclosed section \"rects\""},
        {"an unclosed tag", "one\ntwo {{name", "line 2: unclosed tag"},
        {"a bad delimiter", "\n\n{{=<%=}}", "line 3: invalid set delimiter tag"},
        {"a section of no name", "{{#rects}}\n{{#frames}}{{/frames}}{{/rects}}",
         "line 2: there is no section \"frames\""},
        {"a misspelt section", "{{#config}}\n{{^isMultipack}}{{/isMultipack}}{{/config}}",
         "line 2: there is no section \"isMultipack\""},
        {"an unknown formatter", "{{#rects}}\n\n{{frame.y | flip : 2}}{{/rects}}",
         "line 3: there is no formatter \"flip\""},
    };
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += i == 100 ? "\n{{#rects}}" : "{{#rects}}";
    refusals.push_back(
        {"sections nested without end", deep, "line 2: sections nested more than 100 deep"});
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        auto parsed = DataTemplate::parse(refusal.text, templateSchema());
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_EQ(std::get<std::string>(parsed), refusal.message);
    }
}

TEST(TemplateFormat, TakesTheExtensionFromTheName) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"engine.json.mst", ".json"},
        {"dir.v2/engine.atlas.mst", ".atlas"},
        {"JsonHash.mst", ""},
        {".json.mst", ""},
        {"engine", ""},
        {"a.b.c.mst", ".c"},
    };
    for (const auto& [name, extension] : names)
        EXPECT_EQ(templateExtension(name), extension) << name;
    EXPECT_EQ(extensionFrom("json"), ".json");
    EXPECT_EQ(extensionFrom(".plist"), ".plist");
    EXPECT_EQ(extensionFrom("."), "");
    EXPECT_EQ(extensionFrom("a/b"), "");
}

TEST(TemplateFormat, RefusesAFileItCannotUseNamingIt) {
    test::TempDir dir;
    test::writeFileText(dir.file("bad.json.mst"), "{\n{{#rects}}\n");
    const auto refused = [&](const std::string& path) {
        auto loaded = loadTemplateFormat({path, ".json"}, dir.path().string());
        return std::holds_alternative<std::string>(loaded) ? std::get<std::string>(loaded)
                                                           : std::string("loaded");
    };
    EXPECT_EQ(refused("bad.json.mst"),
              "the template 'bad.json.mst' is refused: line 2: unclosed section \"rects\"");
    EXPECT_EQ(refused("none.mst"), "cannot read the template 'none.mst': no such file");
    EXPECT_EQ(refused("."), "cannot read the template '.': it is a folder");
}

TEST(TemplateFormat, LoadingTheSameTextGivesTheSameFormat) {
    test::TempDir dir;
    test::writeFileText(dir.file("a.txt.mst"), "{{config.imageName}}");
    const TemplateChoice choice{"a.txt.mst", ".txt"};
    const auto first = loadTemplateFormat(choice, dir.path().string());
    const auto again = loadTemplateFormat(choice, dir.path().string());
    ASSERT_TRUE(std::holds_alternative<const AtlasFormat*>(first));
    EXPECT_EQ(std::get<const AtlasFormat*>(first), std::get<const AtlasFormat*>(again));
    test::writeFileText(dir.file("a.txt.mst"), "{{config.imageWidth}}");
    const auto changed = loadTemplateFormat(choice, dir.path().string());
    ASSERT_TRUE(std::holds_alternative<const AtlasFormat*>(changed));
    EXPECT_NE(std::get<const AtlasFormat*>(first), std::get<const AtlasFormat*>(changed));
    const AtlasData data = test::oneSheet({frameAt("a", 0, 0, 0, 4, 4)});
    EXPECT_EQ(templateText(*std::get<const AtlasFormat*>(changed), data, 0), "64");
}

}  // namespace
}  // namespace vorlim
