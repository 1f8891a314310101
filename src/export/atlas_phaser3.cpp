#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

// Phaser's multi-atlas: one file, one entry in "textures" per sheet.
std::string phaser3Text(const AtlasData& data, std::size_t) {
    atlas_json::Writer out;
    out.beginObject();
    out.key("textures");
    out.beginArray();
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        out.beginObject();
        atlas_json::writeSheetFields(out, data.sheets[sheet], true);
        atlas_json::writeTexturePages(out, data, sheet);
        out.key("frames");
        atlas_json::writeFrameList(out, data, sheet);
        out.end();
    }
    out.end();
    atlas_json::writeAnimations(out, data, std::nullopt);
    out.key("meta");
    out.beginObject();
    atlas_json::writeProgramFields(out);
    out.key("format");
    out.string("RGBA8888");
    out.key("scale");
    out.string("1");
    atlas_json::writeAnimationSettings(out, data, std::nullopt);
    out.end();
    out.end();
    return out.finish();
}

}  // namespace vorlim
