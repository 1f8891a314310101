#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

// Phaser's multi-atlas: one file, one entry in "textures" per sheet.
std::string phaser3Text(const AtlasData& data, std::size_t) {
    using atlas_json::Json;
    Json textures = Json::array();
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        Json texture = Json::object();
        atlas_json::addSheetFields(texture, data.sheets[sheet], true);
        texture["frames"] = atlas_json::frameList(data, sheet);
        textures.push_back(std::move(texture));
    }
    Json meta = atlas_json::programMeta();
    meta["format"] = "RGBA8888";
    meta["scale"] = "1";
    return atlas_json::text(Json{{"textures", std::move(textures)}, {"meta", std::move(meta)}});
}

}  // namespace vorlim
