#include "atlas/atlas_setting_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/atlas_panel.h"
#include "app_fixture.h"
#include "atlas/image_set.h"
#include "atlas/output_clash.h"
#include "base/quoted_text.h"
#include "cli/command_line.h"
#include "project/atlas_settings_json.h"

namespace vorlim::testing {
namespace {

using Json = nlohmann::ordered_json;
using Args = std::vector<std::string>;

// Each setting of the table, through every way in and out of the program.
class AtlasSettingRow : public AppTest, public ::testing::WithParamInterface<const AtlasSetting*> {
  protected:
    const AtlasSetting& setting = *GetParam();
    const std::string key{setting.key};

    // A value other than the default that the setting accepts, as the project file holds it.
    Json sample() const {
        switch (setting.kind) {
            case SettingKind::Switch:
                return true;
            case SettingKind::WholeNumber:
                return static_cast<int>(setting.high);
            case SettingKind::Factor:
                return setting.high;
            case SettingKind::Choice:
                return setting.choices.back();
            case SettingKind::Text:
                // A new text setting says here what it takes.
                return textSamples().at(key);
        }
        return nullptr;
    }
    static const std::map<std::string, std::string>& textSamples() {
        static const std::map<std::string, std::string> samples = {{"root", "art"},
                                                                   {"pivot", "0.5,1"},
                                                                   {"godot-root", "game"},
                                                                   {"output", "sheets/atlas"}};
        return samples;
    }
    // The same, as the command line writes it.
    Args sampleArgs() const {
        const Json value = sample();
        if (value.is_boolean()) return {"--" + key};
        return {"--" + key, value.is_string() ? value.get<std::string>() : value.dump()};
    }
    // A value out of its range or not one of its choices; none for a switch.
    std::string refusedText() const {
        switch (setting.kind) {
            case SettingKind::WholeNumber:
                return std::to_string(static_cast<int>(setting.high) + 1);
            case SettingKind::Factor:
                return "0";
            case SettingKind::Choice:
                return "nonsense";
            default:
                return "";
        }
    }
    const AtlasSetting* needed() const {
        return setting.needs ? findAtlasSetting(setting.needs->key) : nullptr;
    }
    std::string neededChoice() const {
        return std::string(needed()->choices[static_cast<std::size_t>(setting.needs->choice)]);
    }

    // What the rest of the settings must say for the sample to be taken.
    Json projectWithSample() const {
        Json atlas = Json::object();
        // A packer, as the canvas keeps the sprites as placed.
        atlas["algorithm"] = "maxrects";
        if (needed() && needed()->key != "algorithm") atlas[needed()->key] = neededChoice();
        if (setting.needsTextures) atlas["textures"] = Json::array({"bc7"});
        atlas[key] = sample();
        return atlas;
    }
    Args commandLine(Args settings) const {
        Args args{"pack"};
        if (setting.needsTextures) args.insert(args.end(), {"--texture", "bc7"});
        args.insert(args.end(), settings.begin(), settings.end());
        // The output every pack needs, unless it is the setting at hand.
        if (key != "output") args.insert(args.end(), {"-o", "out"});
        args.push_back("a.png");
        return args;
    }
    static AtlasOptions optionsOf(const AtlasSettings& s) {
        return {s.pack, s.formats, s.png, s.strict, s.output};
    }
    const AtlasField* field() const {
        for (const AtlasField& f : atlasFields()) {
            if (f.key == key) return &f;
        }
        return nullptr;
    }
    std::string windowRefusal() {
        EXPECT_EQ(fake.messages.size(), 1u);
        if (fake.messages.empty()) return "";
        const std::string text = fake.messages[0].text;
        fake.messages.clear();
        return text;
    }
};

TEST_P(AtlasSettingRow, IsReadAndWrittenBackByTheProjectFile) {
    const Json atlas = projectWithSample();
    const auto read = atlasSettingsFromJson(atlas);
    ASSERT_TRUE(read) << read.failure().message;
    const AtlasSettings& settings = *read;
    EXPECT_NE(setting.member.get(optionsOf(settings)), setting.member.get(AtlasOptions{}));

    const Json written = atlasSettingsJson(settings);
    ASSERT_TRUE(written.contains(key)) << written.dump();
    EXPECT_EQ(written[key], sample()) << "numbers stay numbers, in their own type";
    const auto again = atlasSettingsFromJson(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, settings);

    const Json defaults = atlasSettingsJson(AtlasSettings{});
    EXPECT_FALSE(defaults.contains(key)) << "a default is left out";
}

TEST_P(AtlasSettingRow, IsParsedFromTheCommandLineAndListedInItsHelp) {
    Args settings = sampleArgs();
    if (needed() && needed()->key != setting.key) {
        settings.insert(settings.end(), {"--" + std::string(needed()->key), neededChoice()});
    }
    const auto parsed = cli::parseCommandLine(commandLine(settings));
    ASSERT_TRUE(std::holds_alternative<cli::Options>(parsed))
        << std::get<cli::UsageError>(parsed).message;
    const auto& pack = std::get<cli::PackCommand>(std::get<cli::Options>(parsed));
    const auto fromProject = atlasSettingsFromJson(projectWithSample());
    ASSERT_TRUE(fromProject);
    EXPECT_EQ(setting.member.get({pack.settings, pack.formats, pack.png, pack.strict, pack.output}),
              setting.member.get(optionsOf(*fromProject)));

    const std::string option = "\n  " + settingOption(setting) + " ";
    EXPECT_NE(cli::usageText("pack").find(option), std::string::npos);
    const bool both = setting.section != SettingSection::Packing && !setting.packOnly;
    EXPECT_EQ(cli::usageText("export").find(option) != std::string::npos, both);
}

using AtlasSettingInTab = AtlasSettingRow;

TEST_P(AtlasSettingInTab, HasAFieldInTheAtlasTabShowingItsDefault) {
    const AtlasField* f = field();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->caption, setting.caption);
    EXPECT_FALSE(f->caption.empty());
    const auto& shown = fake.at(f->id);
    const SettingValue fallback = setting.member.get(AtlasOptions{});
    switch (setting.kind) {
        case SettingKind::Switch:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::CheckBox);
            EXPECT_EQ(shown.controlSpec.text, setting.caption);
            EXPECT_EQ(shown.checked, fallback == SettingValue(true));
            break;
        case SettingKind::Choice:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::ChoiceBox);
            for (std::string_view choice : setting.choices) {
                EXPECT_NE(shown.controlSpec.text.find(choice), std::string::npos) << choice;
            }
            break;
        default:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::TextField);
            EXPECT_EQ(shown.text, settingText(setting, fallback));
            break;
    }
}

using AtlasSettingOutsideTab = AtlasSettingRow;

TEST_P(AtlasSettingOutsideTab, HasNoFieldNorCaption) {
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(setting.caption.empty());
    // The window names it by its key.
    EXPECT_EQ(settingName(setting, SettingWording::Window), vorlim::quoted(key));
}

using AtlasSettingWithValue = AtlasSettingRow;

TEST_P(AtlasSettingWithValue, RefusesAValueOutOfRangeNamingTheOptionOrTheCaption) {
    const std::string bad = refusedText();
    const auto cli = settingFromText(setting, bad, SettingWording::CommandLine);
    const auto window = settingFromText(setting, bad, SettingWording::Window);
    ASSERT_FALSE(cli);
    ASSERT_FALSE(window);
    EXPECT_EQ(cli.failure().kind, AtlasFailureKind::Refused);
    const std::string& forCli = cli.failure().message;
    const std::string& forWindow = window.failure().message;
    EXPECT_NE(forCli.find(vorlim::quoted(bad)), std::string::npos) << forCli;
    EXPECT_NE(forWindow.find(vorlim::quoted(bad)), std::string::npos) << forWindow;
    std::string caption(setting.caption);
    if (caption.ends_with(':')) caption.pop_back();
    if (setting.refusal.empty()) {
        EXPECT_NE(forCli.find(vorlim::quoted("--" + key)), std::string::npos) << forCli;
        EXPECT_NE(forWindow.find(vorlim::quoted(caption)), std::string::npos) << forWindow;
    } else {
        EXPECT_EQ(forCli, forWindow);
        // Its own wording names the setting by its caption, or by its key where it has none or
        // says it the older way ("names must be file or path").
        const bool named = (!caption.empty() && forWindow.find(caption) != std::string::npos) ||
                           forWindow.find(key) != std::string::npos;
        EXPECT_TRUE(named) << forWindow;
    }
    EXPECT_EQ(forWindow.find("--"), std::string::npos) << forWindow;

    const auto parsed = cli::parseCommandLine(commandLine({"--" + key, bad}));
    ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed));
    EXPECT_EQ(std::get<cli::UsageError>(parsed).message, forCli);

    if (field() && field()->kind == AtlasFieldKind::Number) {
        send(fake.userTypes(field()->id, bad));
        send(fake.userLeaves(field()->id));
        EXPECT_EQ(windowRefusal(), "The value is refused: " + forWindow);
    }
}

using AtlasSettingWithNeed = AtlasSettingRow;

TEST_P(AtlasSettingWithNeed, WithoutWhatItNeedsIsRefusedNamingTheOptionsOrTheCaptions) {
    const auto parsed = cli::parseCommandLine(commandLine(sampleArgs()));
    ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed));
    EXPECT_EQ(std::get<cli::UsageError>(parsed).message,
              "--" + key + " needs --" + std::string(needed()->key) + " " + neededChoice());

    // The tab on the packer rows and its own canvas: each need unmet.
    const AtlasField* algorithm = nullptr;
    for (const AtlasField& f : atlasFields()) {
        if (f.key == "algorithm") algorithm = &f;
    }
    fake.at(algorithm->id).text = "rows";
    send(FakePlatform::control(algorithm->id, ControlEventType::SelectionChanged));
    if (setting.kind == SettingKind::Switch) {
        send(fake.userToggles(field()->id));
    } else {
        send(fake.userTypes(field()->id, sample().dump()));
        send(fake.userLeaves(field()->id));
    }
    std::string caption(setting.caption);
    if (caption.ends_with(':')) caption.pop_back();
    EXPECT_EQ(windowRefusal(),
              "The value is refused: " + vorlim::quoted(caption) + " needs " +
                  vorlim::quoted(std::string(needed()->caption) + " " + neededChoice()));
}

using PageSetting = AtlasSettingRow;

TEST_P(PageSetting, WithoutATextureFormatIsRefusedNamingTheOptionOrTheCaption) {
    Args line{"pack"};
    for (const std::string& arg : sampleArgs()) line.push_back(arg);
    line.insert(line.end(), {"-o", "out", "a.png"});
    const auto withoutPages = cli::parseCommandLine(line);
    ASSERT_TRUE(std::holds_alternative<cli::UsageError>(withoutPages));
    EXPECT_EQ(std::get<cli::UsageError>(withoutPages).message, "--" + key + " needs --texture");

    Json atlas = projectWithSample();
    atlas.erase("textures");
    std::string caption(setting.caption);
    if (caption.ends_with(':')) caption.pop_back();
    for (const auto& [wording, message] :
         {std::pair{SettingWording::CommandLine, "--" + key + " needs --texture"},
          std::pair{SettingWording::Window,
                    vorlim::quoted(caption) + " needs a GPU texture format"}}) {
        const auto read = atlasSettingsFromJson(atlas, wording);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().message, message);
    }
}

std::vector<const AtlasSetting*> rows(bool (*wanted)(const AtlasSetting&)) {
    std::vector<const AtlasSetting*> all;
    for (const AtlasSetting& setting : atlasSettingTable()) {
        if (wanted(setting)) all.push_back(&setting);
    }
    return all;
}

std::string rowName(const ::testing::TestParamInfo<const AtlasSetting*>& param) {
    std::string name(param.param->key);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingRow,
                         ::testing::ValuesIn(rows([](const AtlasSetting&) { return true; })),
                         rowName);
// A switch has no value to refuse.
INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingWithValue,
                         ::testing::ValuesIn(rows([](const AtlasSetting& s) {
                             return s.kind != SettingKind::Switch && s.kind != SettingKind::Text;
                         })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingInTab,
                         ::testing::ValuesIn(rows([](const AtlasSetting& s) { return s.inTab; })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingOutsideTab,
                         ::testing::ValuesIn(rows([](const AtlasSetting& s) { return !s.inTab; })),
                         rowName);
// The formats' settings say what they need in their own words, checked with the formats (below).
INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingWithNeed,
                         ::testing::ValuesIn(rows([](const AtlasSetting& s) {
                             return s.needs && s.section != SettingSection::Formats;
                         })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Table, PageSetting, ::testing::ValuesIn(rows([](const AtlasSetting& s) {
                             return s.needsTextures;
                         })),
                         rowName);

// What the settings need of the formats and of each other, checked with the formats or the
// algorithm: the refusals name the option on the command line and in a project file, and the
// Atlas tab's caption in the window.
struct OutsideRefusal {
    const char* label;
    const char* atlas;  // the project file's "atlas" block
    Args options;       // the same on the command line; none where it cannot be said there
    std::string commandLine;
    std::string window;
};

TEST(AtlasSettingCombinations, AreRefusedNamingTheOptionOrTheCaption) {
    const std::string pivotFormats = "starling, json-hash, json-array, phaser3 or unity";
    const std::string godotRotation = std::string(findAtlasFormat("godot")->whyNoRotation);
    const std::vector<OutsideRefusal> cases = {
        {"root",
         R"({"algorithm": "rows", "root": "art"})",
         {"--root", "art"},
         "option '--root' needs '--names path'",
         "'Root' needs 'Names by: path'"},
        {"godot-root",
         R"({"algorithm": "rows", "format": ["godot"]})",
         {"--format", "godot"},
         "the godot format needs --godot-root, the Godot project's folder",
         "the godot format needs 'Godot root', the Godot project's folder"},
        {"pivot",
         R"({"algorithm": "rows", "format": ["libgdx"], "pivot": "0.5,1"})",
         {"--format", "libgdx", "--pivot", "0.5,1"},
         "the libgdx format has no pivot; --pivot needs " + pivotFormats,
         "the libgdx format has no pivot; 'Pivot' needs " + pivotFormats},
        {"rotate",
         R"({"algorithm": "maxrects", "rotate": true, "format": ["godot"], "godot-root": "."})",
         {"--algorithm", "maxrects", "--rotate", "--format", "godot", "--godot-root", "."},
         "the godot format " + godotRotation + "; leave out --rotate",
         "the godot format " + godotRotation + "; untick 'Rotate'"},
        {"texture container",
         R"({"algorithm": "rows", "textures": ["etc2"], "texture-container": "dds"})",
         {"--texture", "etc2", "--texture-container", "dds"},
         "etc2: DDS holds only bc1, bc3 and bc7 pages (use --texture-container ktx or ktx2)",
         "etc2: DDS holds only bc1, bc3 and bc7 pages (set 'Container' to ktx or ktx2)"},
        {"mipmaps off the grid",
         R"({"algorithm": "rows", "textures": ["bc1"], "mipmaps": true, "texture-align": "none"})",
         {"--texture", "bc1", "--mipmaps", "--texture-align", "none"},
         "--mipmaps cannot be given with --texture-align none: the smaller levels would blend "
         "neighbouring sprites",
         "'Mipmaps' cannot be used with 'Alignment: none': the smaller levels would blend "
         "neighbouring sprites"},
        {"canvas",
         R"({"trim": true})",
         {},
         "'trim' needs the algorithm rows or maxrects: with canvas the sprites stay as they were "
         "placed",
         "'Trim' needs the algorithm rows or maxrects: with canvas the sprites stay as they were "
         "placed"},
        {"canvas variants",
         R"({"variants": [{"suffix": "@2x", "scale": 1}]})",
         {},
         "'variants' needs the algorithm rows or maxrects: with canvas the sprites stay as they "
         "were placed",
         "'Variants' needs the algorithm rows or maxrects: with canvas the sprites stay as they "
         "were placed"},
    };
    for (const OutsideRefusal& c : cases) {
        const Json atlas = Json::parse(c.atlas);
        const auto inFile = atlasSettingsFromJson(atlas, SettingWording::CommandLine);
        const auto inWindow = atlasSettingsFromJson(atlas, SettingWording::Window);
        ASSERT_FALSE(inFile) << c.label;
        ASSERT_FALSE(inWindow) << c.label;
        EXPECT_EQ(inFile.failure().message, c.commandLine) << c.label;
        EXPECT_EQ(inWindow.failure().message, c.window) << c.label;
        EXPECT_EQ(inWindow.failure().kind, AtlasFailureKind::Refused) << c.label;
        if (c.options.empty()) continue;
        Args args{"pack"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", "out", "a.png"});
        const auto parsed = cli::parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed)) << c.label;
        EXPECT_EQ(std::get<cli::UsageError>(parsed).message, c.commandLine) << c.label;
    }
}

// Refusals the build gives once the settings have read: the same run named in both wordings.
struct BuildRefusal {
    const char* label;
    std::function<std::string(SettingWording)> refusal;
    std::string commandLine;
    std::string window;
};

std::string imageSetRefusal(SettingWording wording) {
    AtlasRequest request;
    request.variants = {{"", 1}, {"@3x", 3}};
    request.settings.powerOfTwo = true;
    request.wording = wording;
    const auto plan = imageSetPlan(request);
    return plan ? std::string() : plan.failure().message;
}

std::string boundsRefusal(SettingWording wording, bool outputOutside) {
    const std::vector<NamedFile> outputs = {
        {outputOutside ? "../out.png" : "out.png", "spritesheet"}};
    const std::vector<NamedFile> inputs = {{outputOutside ? "a.png" : "../a.png", "image"}};
    FileBounds bounds;
    (outputOutside ? bounds.outputsIn : bounds.inputsIn) = ".";
    const auto inside = outsideBounds(outputs, inputs, bounds, wording);
    return inside ? std::string() : inside.failure().message;
}

TEST(AtlasBuildRefusals, NameTheOptionOrTheCaption) {
    const std::string needs = "the css format's image-set needs with ";
    const std::string powerOfTwo =
        " every variant's scale a power of two times the smallest one's: '@3x' is 3 times ''";
    const std::vector<BuildRefusal> cases = {
        {"power of two image-set", imageSetRefusal, needs + "--pot" + powerOfTwo,
         needs + "'Power of two'" + powerOfTwo},
        {"output outside the project's folder",
         [](SettingWording wording) { return boundsRefusal(wording, true); },
         "the spritesheet '../out.png' would be written outside the project's folder '.' (after "
         "links); -o or --allow-outside writes there; nothing was written",
         "the spritesheet '../out.png' would be written outside the project's folder '.' (after "
         "links); choose an 'Output' inside it; nothing was written"},
        {"image outside the project's folder",
         [](SettingWording wording) { return boundsRefusal(wording, false); },
         "the image '../a.png' lies outside the project's folder '.' (after links), which "
         "--inputs-inside refuses; nothing was written",
         "the image '../a.png' lies outside the project's folder '.' (after links), which the "
         "build refuses; nothing was written"},
    };
    for (const BuildRefusal& c : cases) {
        EXPECT_EQ(c.refusal(SettingWording::CommandLine), c.commandLine) << c.label;
        EXPECT_EQ(c.refusal(SettingWording::Window), c.window) << c.label;
    }
}

}  // namespace
}  // namespace vorlim::testing
