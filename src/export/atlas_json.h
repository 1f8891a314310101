#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/atlas_data.h"

// What the JSON formats share: the frame object and the meta block that TexturePacker's JSON
// made the common ground of Phaser and PixiJS.
namespace vorlim::atlas_json {

// JSON text laid out as nlohmann-json dumps it with tab indentation, written as it goes: a tree
// of 10,000 frames takes longer to build than the whole file may. Strings that need escaping
// and numbers with fractions are put into words by nlohmann-json.
class Writer {
  public:
    void beginObject();
    void beginArray();
    void end();
    // Starts the next member of an object; its value follows.
    void key(std::string_view name);
    // Any text: ill-formed UTF-8 becomes U+FFFD, as in the XML.
    void string(std::string_view text);
    void integer(long long value);
    void boolean(bool value);
    void number(double value);
    // The text, with one line end after the last brace.
    std::string finish();

  private:
    void beginValue();
    void open(char bracket, char closer);

    struct Level {
        char closer;
        bool filled;  // has an item yet
    };
    std::string out_;
    std::vector<Level> open_;  // the objects and arrays not yet ended
    bool afterKey_ = false;
};

// "frame" (x, y and the sprite's own width and height, also when rotated: Phaser and PixiJS
// swap them back themselves), "rotated", "trimmed", "spriteSourceSize", "sourceSize" and, when
// asked for, the pivot under each key in `pivotKeys`; into an open object.
void writeFrameFields(Writer& out, const AtlasFrame& frame, const AtlasData& data,
                      std::initializer_list<std::string_view> pivotKeys);

// With borders, "borders" as PixiJS reads them: left, top, right and bottom from the edges of the
// untrimmed sprite; into an open object.
void writePixiBorders(Writer& out, const AtlasFrame& frame);

// With borders, "scale9Borders" as Phaser reads them: the stretchable middle as x, y, w and h
// inside the packed region; into an open object.
void writeScale9Borders(Writer& out, const AtlasFrame& frame);

// The frames of one sheet as the array formats list them, each with its "filename" first.
void writeFrameList(Writer& out, const AtlasData& data, std::size_t sheet);

// "animations" as PixiJS reads it, each animation's name to its frames' names in play order:
// those on `sheet`, or every one when none is given. Nothing when there are none.
void writeAnimations(Writer& out, const AtlasData& data, std::optional<std::size_t> sheet);

// The same animations' "frameRate" and "repeat" (-1 loops, 0 plays once), as Phaser's animation
// config takes them, under "animations" in the meta object. Nothing when there are none.
void writeAnimationSettings(Writer& out, const AtlasData& data, std::optional<std::size_t> sheet);

// "app" and "version", into an open object.
void writeProgramFields(Writer& out);

// "image", "format", "size" and "scale" of one sheet, into an open object; `scale` is a string
// in the hash and array formats and a number in Phaser's multi-atlas, as their readers expect.
void writeSheetFields(Writer& out, const AtlasSheet& sheet, bool numericScale);

// With GPU pages, "compressedTextures": one of Phaser's compressed texture entries per page of
// `sheet` (its "format" family, "type" and "textureURL", with our format's "name"); into an open
// object.
void writeTexturePages(Writer& out, const AtlasData& data, std::size_t sheet);

}  // namespace vorlim::atlas_json
