#include <string>
#include <unordered_set>

#include "base/utf8_text.h"
#include "document/image_import.h"
#include "export/atlas_format.h"
#include "export/atlas_json.h"

namespace vorlim {

std::string jsonHashText(const AtlasData& data, std::size_t sheet) {
    atlas_json::Writer out;
    out.beginObject();
    out.key("frames");
    out.beginObject();
    // A name listed twice keeps its first frame, as Phaser does with a repeated key; names are
    // compared as they are written.
    std::unordered_set<std::string> seen;
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        std::string name = sanitizeUtf8(frame.name);
        if (!seen.insert(name).second) continue;
        out.key(name);
        out.beginObject();
        atlas_json::writeFrameFields(out, frame, data, {"pivot", "anchor"});
        atlas_json::writePixiBorders(out, frame);
        atlas_json::writeScale9Borders(out, frame);
        out.end();
    }
    out.end();
    atlas_json::writeAnimations(out, data, sheet);

    out.key("meta");
    out.beginObject();
    atlas_json::writeProgramFields(out);
    atlas_json::writeSheetFields(out, data.sheets.at(sheet), false);
    atlas_json::writeTexturePages(out, data, sheet);
    if (data.sheets.size() > 1) {
        // PixiJS's loader follows these to the other sheets of a multipack. The sheet's image
        // name is a file name already: a backslash in it separates no folder.
        out.key("related_multi_packs");
        out.beginArray();
        for (std::size_t i = 0; i < data.sheets.size(); ++i) {
            if (i != sheet)
                out.string(systemFileNameWithoutExtension(data.sheets[i].imageFileName) + ".json");
        }
        out.end();
    }
    atlas_json::writeAnimationSettings(out, data, sheet);
    out.end();
    out.end();
    return out.finish();
}

}  // namespace vorlim
