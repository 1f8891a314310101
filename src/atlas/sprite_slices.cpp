#include "atlas/sprite_slices.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/quoted_text.h"
#include "base/utf8_text.h"
#include "document/nine_patch.h"
#include "export/animation_names.h"

namespace vorlim {

std::optional<AtlasFailure> refuseNinePatchLayout(const AtlasRequest& request) {
    if (!request.layoutPath) return std::nullopt;
    for (const AtlasSprite& s : request.sprites) {
        if (!isNinePatchPath(s.path)) continue;
        return failureOf(AtlasFailureKind::Refused,
                         "a layout cannot keep the markers of the 9-patch image " + quoted(s.path) +
                             "; leave out --layout");
    }
    return std::nullopt;
}

void nameNinePatches(std::vector<LoadedSprite>& sprites) {
    for (LoadedSprite& s : sprites) {
        if (isNinePatchPath(s.asked.path)) s.name = std::string(withoutNinePatchMark(s.name));
    }
}

namespace {

// A per-sheet JSON file lists only the animations whose frames all lie on its sheet.
void warnAboutSplitAnimations(const AtlasData& data, const FormatOptions& formats,
                              std::vector<AtlasWarning>& warnings) {
    const bool perSheet =
        std::any_of(formats.formats.begin(), formats.formats.end(),
                    [](const AtlasFormat* format) { return format->animationsPerSheet; });
    if (!perSheet || data.sheets.size() < 2) return;
    for (const AtlasAnimation& animation : data.animations) {
        if (animation.frames.empty()) continue;
        const std::size_t first = data.frames[animation.frames.front()].sheet;
        if (animationOnSheet(animation, data, first)) continue;
        warnings.push_back({"animations were left out",
                            "the animation " + quoted(animation.name) +
                                " has frames on several sheets; the JSON file of each sheet "
                                "lists only the animations all on it"});
    }
}

}  // namespace

void addAnimations(AtlasData& data, const FormatOptions& formats,
                   const std::vector<NamedAnimation>& named, std::vector<AtlasWarning>& warnings) {
    std::unordered_map<std::string_view, std::size_t> frameOf;
    for (std::size_t i = data.frames.size(); i-- > 0;) frameOf[data.frames[i].name] = i;
    data.animations.clear();
    std::unordered_set<std::string> namesTaken;
    for (const NamedAnimation& n : named) {
        // As the data files are read, a name names one animation: every format keeps the first.
        if (!namesTaken.insert(sanitizeUtf8(n.name)).second) {
            warnings.push_back(
                {"animations were left out",
                 "two animations are named " + quoted(n.name) + "; the second is left out"});
            continue;
        }
        AtlasAnimation animation{n.name, {}, n.framesPerSecond, n.loops};
        for (const std::string& frame : n.frames) {
            if (const auto at = frameOf.find(frame); at != frameOf.end()) {
                animation.frames.push_back(at->second);
                continue;
            }
            warnings.push_back({"animation frames were left out",
                                "the animation " + quoted(n.name) + " has a frame " +
                                    quoted(frame) + " that no sprite is named; it is left out"});
        }
        data.animations.push_back(std::move(animation));
    }
    if (formats.animationsFromNames) {
        std::vector<std::string> names;
        for (const AtlasFrame& frame : data.frames) names.push_back(frame.name);
        for (AtlasAnimation& found : animationsFromNames(names)) {
            const bool taken =
                std::any_of(data.animations.begin(), data.animations.end(),
                            [&](const AtlasAnimation& a) { return a.name == found.name; });
            if (!taken) data.animations.push_back(std::move(found));
        }
    }
    warnAboutSplitAnimations(data, formats, warnings);
}

void addSliceData(AtlasData& data, const std::vector<LoadedSprite>& sprites, std::size_t variant,
                  const FormatOptions& formats, const std::vector<NamedAnimation>& named,
                  std::vector<AtlasWarning>& warnings) {
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SpriteImage& image = sprites[i].images[variant];
        data.frames[i].pivot = sprites[i].asked.pivot;
        data.frames[i].borders = image.borders;
        data.frames[i].padding = image.padding;
    }
    addAnimations(data, formats, named, warnings);
}

}  // namespace vorlim
