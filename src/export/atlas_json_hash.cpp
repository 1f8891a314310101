#include <string>
#include <unordered_set>

#include "document/image_import.h"
#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

namespace {

using atlas_json::Json;

// PixiJS's loader follows these to the other sheets of a multipack.
Json otherSheetFiles(const AtlasData& data, std::size_t sheet) {
    Json files = Json::array();
    for (std::size_t i = 0; i < data.sheets.size(); ++i) {
        if (i == sheet) continue;
        files.push_back(atlas_json::nameValue(
            fileNameWithoutExtension(data.sheets[i].imageFileName) + ".json"));
    }
    return files;
}

}  // namespace

std::string jsonHashText(const AtlasData& data, std::size_t sheet) {
    Json frames = Json::object();
    auto& entries = frames.get_ref<Json::object_t&>();
    // A name listed twice keeps its first frame, as Phaser does with a repeated key. Appended
    // through the vector underneath: the ordered map's own insert searches every key.
    std::unordered_set<std::string> seen;
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        std::string name = atlas_json::nameValue(frame.name).get<std::string>();
        if (!seen.insert(name).second) continue;
        Json fields = Json::object();
        atlas_json::addFrameFields(fields, frame, data, {"pivot", "anchor"});
        entries.emplace_back(std::move(name), std::move(fields));
    }

    Json meta = atlas_json::programMeta();
    atlas_json::addSheetFields(meta, data.sheets.at(sheet), false);
    if (data.sheets.size() > 1) meta["related_multi_packs"] = otherSheetFiles(data, sheet);
    return atlas_json::text(Json{{"frames", std::move(frames)}, {"meta", std::move(meta)}});
}

}  // namespace vorlim
