#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/atlas_data.h"
#include "export/atlas_format.h"

// The fixed atlases every format is written from, in the golden-file and the real-reader tests.
namespace vorlim::test {

struct AtlasCase {
    std::string name;
    AtlasData data;
};

inline AtlasFrame frameAt(std::string name, std::size_t sheet, long long x, long long y,
                          long long width, long long height) {
    AtlasFrame frame;
    frame.name = std::move(name);
    frame.sheet = sheet;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    frame.sourceWidth = width;
    frame.sourceHeight = height;
    return frame;
}

// Cut from a larger source: the region's corner lies at (offsetX, offsetY) inside it.
inline AtlasFrame trimmed(AtlasFrame frame, long long offsetX, long long offsetY,
                          long long sourceWidth, long long sourceHeight) {
    frame.trimmed = true;
    frame.offsetX = offsetX;
    frame.offsetY = offsetY;
    frame.sourceWidth = sourceWidth;
    frame.sourceHeight = sourceHeight;
    return frame;
}

// Lies turned in the sheet: the region's width is the sprite's height.
inline AtlasFrame rotated(AtlasFrame frame) {
    frame.rotated = true;
    if (!frame.trimmed) {
        frame.sourceWidth = frame.height;
        frame.sourceHeight = frame.width;
    }
    return frame;
}

inline AtlasFrame sliced(AtlasFrame frame, AtlasInsets borders,
                         std::optional<AtlasInsets> padding = std::nullopt) {
    frame.borders = borders;
    frame.padding = padding;
    return frame;
}

inline AtlasFrame pivoted(AtlasFrame frame, double x, double y) {
    frame.pivot = AtlasPivot{x, y};
    return frame;
}

inline AtlasData oneSheet(std::vector<AtlasFrame> frames) {
    AtlasData data;
    data.sheets.push_back({"sheet.png", 64, 64});
    data.frames = std::move(frames);
    return data;
}

inline std::vector<AtlasCase> atlasCases() {
    std::vector<AtlasCase> cases;
    cases.push_back(
        {"plain", oneSheet({frameAt("idle", 0, 0, 0, 16, 24), frameAt("run", 0, 16, 0, 16, 16)})});
    cases.push_back({"trimmed", oneSheet({trimmed(frameAt("walk", 0, 0, 0, 10, 12), 3, 2, 16, 16),
                                          frameAt("opaque", 0, 10, 0, 8, 8),
                                          trimmed(frameAt("dot", 0, 18, 0, 1, 1), 7, 0, 8, 9)})});
    cases.push_back(
        {"rotated", oneSheet({rotated(frameAt("sword", 0, 0, 0, 20, 8)),
                              rotated(trimmed(frameAt("shield", 0, 20, 0, 10, 6), 2, 1, 12, 12)),
                              frameAt("upright", 0, 30, 0, 5, 7)})});
    {
        AtlasData data = oneSheet({frameAt("coin", 0, 0, 0, 8, 8), frameAt("gem", 0, 8, 0, 4, 4),
                                   frameAt("coin_copy", 0, 0, 0, 8, 8)});
        data.frames[2].aliasOf = 0;
        cases.push_back({"aliased", std::move(data)});
    }
    {
        AtlasData data = oneSheet({frameAt("a", 0, 0, 0, 40, 40), frameAt("b", 0, 40, 0, 20, 30),
                                   trimmed(frameAt("c", 1, 0, 0, 30, 20), 1, 2, 33, 25),
                                   frameAt("d", 1, 0, 20, 8, 8)});
        data.sheets.push_back({"sheet-1.png", 32, 32});
        data.premultipliedAlpha = true;
        cases.push_back({"multipack", std::move(data)});
    }
    cases.push_back({"names", oneSheet({
                                  frameAt("say \"hi\"", 0, 0, 0, 4, 4),
                                  frameAt("back\\slash", 0, 4, 0, 4, 4),
                                  frameAt("tab\there and bell\x07", 0, 8, 0, 4, 4),
                                  frameAt("\xC3\xBCn\xC3\xAF c\xC3\xB6"
                                          "d\xC3\xA9 \xE6\xBC\xA2 "
                                          "\xF0\x9F\x99\x82",
                                          0, 12, 0, 4, 4),  // "ünï cödé 漢 🙂"
                                  frameAt("bad\xFF"
                                          "byte",
                                          0, 16, 0, 4, 4),
                                  frameAt("hero/walk_01", 0, 20, 0, 4, 4),
                              })});
    {
        AtlasData data = oneSheet({trimmed(frameAt("feet", 0, 0, 0, 6, 9), 1, 3, 8, 12)});
        data.pivot = AtlasPivot{0.5, 1};
        cases.push_back({"pivot", std::move(data)});
    }
    // 9-slice borders, plain, trimmed (the trim stops short of the corners) and turned.
    cases.push_back(
        {"sliced",
         oneSheet(
             {sliced(frameAt("button", 0, 0, 0, 16, 12), {4, 3, 5, 2}, AtlasInsets{6, 4, 6, 4}),
              sliced(trimmed(frameAt("panel", 0, 16, 0, 18, 17), 1, 2, 20, 20), {5, 6, 4, 3}),
              sliced(rotated(frameAt("bar", 0, 34, 0, 6, 20)), {3, 0, 3, 0}),
              sliced(rotated(trimmed(frameAt("tab", 0, 40, 0, 8, 10), 1, 0, 12, 9)), {2, 2, 3, 1},
                     AtlasInsets{1, 1, 1, 1}),
              frameAt("plain", 0, 48, 0, 4, 4)})});
    // Sprites with pivots of their own beside one for every other sprite.
    {
        AtlasData data = oneSheet(
            {pivoted(frameAt("feet", 0, 0, 0, 10, 20), 0.5, 1), frameAt("head", 0, 10, 0, 8, 8),
             pivoted(rotated(trimmed(frameAt("arm", 0, 18, 0, 6, 9), 2, 1, 12, 8)), 0.25, 0.75)});
        data.pivot = AtlasPivot{0.5, 0.5};
        cases.push_back({"pivots", std::move(data)});
    }
    // Animations in play order, one frame in two of them, one spanning both sheets of a multipack
    // (so no per-sheet file can list it), frames with pivots of their own.
    {
        AtlasData data;
        data.sheets = {{"sheet.png", 64, 64}, {"sheet-1.png", 32, 32}};
        data.frames = {pivoted(frameAt("walk_02", 0, 8, 0, 8, 16), 0.5, 1),
                       pivoted(frameAt("walk_01", 0, 0, 0, 8, 16), 0.5, 1),
                       pivoted(trimmed(frameAt("walk_10", 0, 16, 0, 6, 14), 1, 2, 8, 16), 0.5, 1),
                       frameAt("idle", 0, 24, 0, 8, 8),
                       frameAt("blink_1", 1, 0, 0, 4, 4),
                       frameAt("blink_2", 1, 4, 0, 4, 4),
                       frameAt("wave_1", 0, 32, 0, 4, 4),
                       frameAt("wave_2", 1, 8, 0, 4, 4)};
        data.animations = {{"walk", {1, 0, 2}, 12, true},
                           {"jump", {2, 1}, 8.5, false},
                           {"blink", {4, 5}, 4, true},
                           {"wave", {6, 7}, 10, true}};
        cases.push_back({"animated", std::move(data)});
    }
    return cases;
}

// The case with only the frames whose names `format` can hold: it refuses the others.
inline AtlasCase heldBy(AtlasCase atlas, const AtlasFormat& format) {
    if (!format.holdsName) return atlas;
    std::vector<AtlasFrame> kept;
    std::vector<std::optional<std::size_t>> newIndex;
    for (AtlasFrame& frame : atlas.data.frames) {
        newIndex.push_back(std::nullopt);
        if (!format.holdsName(frame.name)) continue;
        newIndex.back() = kept.size();
        if (frame.aliasOf) frame.aliasOf = newIndex[*frame.aliasOf];
        kept.push_back(std::move(frame));
    }
    atlas.data.frames = std::move(kept);
    for (AtlasAnimation& animation : atlas.data.animations) {
        std::vector<std::size_t> frames;
        for (const std::size_t frame : animation.frames) {
            if (newIndex[frame]) frames.push_back(*newIndex[frame]);
        }
        animation.frames = std::move(frames);
    }
    return atlas;
}

}  // namespace vorlim::test
