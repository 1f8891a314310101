#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

std::string jsonArrayText(const AtlasData& data, std::size_t sheet) {
    atlas_json::Writer out;
    out.beginObject();
    out.key("frames");
    atlas_json::writeFrameList(out, data, sheet);
    atlas_json::writeAnimations(out, data, sheet);
    out.key("meta");
    out.beginObject();
    atlas_json::writeProgramFields(out);
    atlas_json::writeSheetFields(out, data.sheets.at(sheet), false);
    atlas_json::writeTexturePages(out, data, sheet);
    atlas_json::writeAnimationSettings(out, data, sheet);
    out.end();
    out.end();
    return out.finish();
}

}  // namespace vorlim
