#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

std::string jsonArrayText(const AtlasData& data, std::size_t sheet) {
    atlas_json::Json meta = atlas_json::programMeta();
    atlas_json::addSheetFields(meta, data.sheets.at(sheet), false);
    return atlas_json::text(atlas_json::Json{{"frames", atlas_json::frameList(data, sheet)},
                                             {"meta", std::move(meta)}});
}

}  // namespace vorlim
