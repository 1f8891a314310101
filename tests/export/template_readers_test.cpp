// free-tex-packer's own templates, as its package ships them, rendered by us and read by the
// engines' parsers (tests/readers): every frame must be found with the region, rotation and trim
// we packed, as existing .mst files must work unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas_cases.h"
#include "export/atlas_data_files.h"
#include "export/template_format.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ShippedTemplate {
    std::string file;  // in free-tex-packer-core's exporters folder
    std::string extension;
    std::string reader;  // as tests/readers/read-atlas.mjs names it
    // Spine's and Unity's templates write neither trim offsets nor turned regions, and the
    // multi-atlas template one file per sheet, which its reader cannot join.
    bool trimAndTurn = true;
    bool multipack = true;
};

const std::vector<ShippedTemplate> kTemplates{
    {"JsonHash.mst", ".json", "phaser-hash"},
    {"JsonHash.mst", ".json", "pixi"},
    {"JsonArray.mst", ".json", "phaser-array"},
    {"Phaser3.mst", ".json", "phaser-multiatlas", true, false},
    {"Cocos2d.mst", ".plist", "cocos2d"},
    {"Spine.mst", ".atlas", "spine", false},
    {"Unity3D.mst", ".tpsheet", "unity", false},
};

// The fields every one of these templates writes, as read-atlas.mjs prints them.
json regionsOf(const AtlasData& data) {
    json frames = json::array();
    for (const AtlasFrame& f : data.frames) {
        const long long ownWidth = f.rotated ? f.height : f.width;
        const long long ownHeight = f.rotated ? f.width : f.height;
        frames.push_back({{"name", f.name},
                          {"sheet", f.sheet},
                          {"x", f.x},
                          {"y", f.y},
                          {"w", f.width},
                          {"h", f.height},
                          {"rotated", f.rotated},
                          {"offsetX", f.trimmed ? f.offsetX : 0},
                          {"offsetY", f.trimmed ? f.offsetY : 0},
                          {"sourceW", f.trimmed ? f.sourceWidth : ownWidth},
                          {"sourceH", f.trimmed ? f.sourceHeight : ownHeight}});
    }
    std::sort(frames.begin(), frames.end(), [](const json& a, const json& b) {
        return std::tie(a["sheet"], a["name"]) < std::tie(b["sheet"], b["name"]);
    });
    return frames;
}

json readRegions(const json& reading) {
    json frames = json::array();
    for (const json& f : reading["frames"]) {
        json kept = json::object();
        for (const char* key : {"name", "sheet", "x", "y", "w", "h", "rotated", "offsetX",
                                "offsetY", "sourceW", "sourceH"}) {
            kept[key] = f.value(key, json());
        }
        frames.push_back(kept);
    }
    std::sort(frames.begin(), frames.end(), [](const json& a, const json& b) {
        return std::tie(a["sheet"], a["name"]) < std::tie(b["sheet"], b["name"]);
    });
    return frames;
}

bool turnsOrTrims(const AtlasData& data) {
    return std::any_of(data.frames.begin(), data.frames.end(),
                       [](const AtlasFrame& f) { return f.rotated || f.trimmed; });
}

TEST(ShippedTemplates, AreReadByTheirEnginesWithEveryFrameRight) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; the engine readers were not run";
    }
    const fs::path exporters = test::kReadersDir / "node_modules/free-tex-packer-core/exporters";
    ASSERT_TRUE(fs::is_directory(exporters)) << "free-tex-packer-core is not installed";
    std::size_t read = 0;
    for (const ShippedTemplate& shipped : kTemplates) {
        const auto loaded = loadTemplateFormat({shipped.file, shipped.extension}, exporters);
        ASSERT_TRUE(std::holds_alternative<const AtlasFormat*>(loaded))
            << std::get<std::string>(loaded);
        const AtlasFormat* format = std::get<const AtlasFormat*>(loaded);
        for (const test::AtlasCase& atlas : test::atlasCases()) {
            if (atlas.name != "plain" && atlas.name != "trimmed" && atlas.name != "rotated" &&
                atlas.name != "aliased" && atlas.name != "multipack") {
                continue;
            }
            if (!shipped.trimAndTurn && turnsOrTrims(atlas.data)) continue;
            if (!shipped.multipack && atlas.data.sheets.size() > 1) continue;
            SCOPED_TRACE(shipped.file + " read by " + shipped.reader + ", " + atlas.name);
            test::TempDir dir;
            std::vector<std::string> pngs;
            for (const AtlasSheet& sheet : atlas.data.sheets) {
                pngs.push_back(dir.file(sheet.imageFileName));
            }
            const std::vector<AtlasDataFile> files = atlasDataFiles(std::span(&format, 1), pngs);
            ASSERT_FALSE(writeAtlasDataFiles(atlas.data, files));
            std::string command =
                "node " + test::shellQuoted((test::kReadersDir / "read-atlas.mjs").string()) + " " +
                shipped.reader;
            for (const AtlasDataFile& file : files) command += " " + test::shellQuoted(file.path);
            const std::string errors = dir.file("stderr.txt");
            const json reading = json::parse(
                test::outputOf(command + " 2>" + test::shellQuoted(errors)), nullptr, false);
            ASSERT_FALSE(reading.is_discarded()) << "the reader printed no result:\n"
                                                 << test::readFileText(errors) << "\n"
                                                 << test::readFileText(files.front().path);
            EXPECT_EQ(readRegions(reading), regionsOf(atlas.data))
                << test::readFileText(files.front().path);
            ++read;
        }
    }
    EXPECT_GT(read, kTemplates.size());
}

}  // namespace
}  // namespace vorlim
