#include "atlas/atlas_sprites.h"

#include <map>
#include <sstream>
#include <utility>

#include "atlas/atlas_messages.h"
#include "atlas/sprite_names.h"
#include "base/quoted_text.h"
#include "base/utf8_text.h"
#include "document/image_import.h"
#include "io/file_read.h"

namespace vorlim {

AtlasFailure failureOf(AtlasFailureKind kind, std::string message) {
    AtlasFailure failure;
    failure.kind = kind;
    failure.message = std::move(message);
    return failure;
}

SpriteImageRules imageRulesFor(const AtlasRequest& request) {
    SpriteImageRules rules;
    const std::vector<AtlasVariant> variants =
        request.variants.empty() ? std::vector<AtlasVariant>{{}} : request.variants;
    for (const AtlasVariant& variant : variants) {
        rules.factors.push_back(request.settings.scale * variant.scale);
    }
    rules.trim = request.settings.trim;
    rules.identity = request.settings.alias;
    rules.memoryBytes = request.memoryBytes;
    rules.decode = request.decode;
    return rules;
}

std::optional<AtlasFailure> loadSprites(const AtlasRequest& request, const AtlasProgress& progress,
                                        std::vector<LoadedSprite>& sprites,
                                        std::vector<AtlasWarning>& warnings) {
    const SpriteImageRules rules = imageRulesFor(request);
    SpriteImages decoded;
    LongWork atOnce;
    (progress.decoding ? *progress.decoding : atOnce)
        .run("Adding images...", [&](WorkProgress& steps) {
            decoded = decodeSpriteImages(request.sprites, rules, steps);
        });
    if (progress.decoded) progress.decoded();
    for (std::size_t i = 0; i < request.sprites.size(); ++i) {
        const AtlasSprite& s = request.sprites[i];
        if (decoded.ends[i] == DecodeEnd::OutOfMemory) {
            return failureOf(AtlasFailureKind::Failed,
                             "memory ran out while reading the image " + quoted(s.path));
        }
        if (decoded.ends[i] != DecodeEnd::Decoded) {
            const std::string_view reason = unreadableReason(s.path);
            warnings.push_back({"images were skipped",
                                "skipped " + quoted(s.path) + ": " +
                                    std::string(reason.empty() ? "not a readable image" : reason)});
            continue;
        }
        if (!decoded.badMarkers[i].empty()) {
            warnings.push_back({"images were skipped",
                                "skipped " + quoted(s.path) + ": " + decoded.badMarkers[i]});
            continue;
        }
        for (std::size_t v = 0; v < rules.factors.size(); ++v) {
            const SpriteImage& image = decoded.images[i][v];
            if (!image.tooLargeToScale) continue;
            std::ostringstream message;
            message << "the image " << quoted(s.path) << " is too large to scale";
            if (s.size) {
                message << " to " << image.width << "x" << image.height;
            } else {
                message << " by " << rules.factors[v];
            }
            return failureOf(AtlasFailureKind::Failed, message.str());
        }
        // A sprite is named by its file's real name: a backslash separates no folder.
        sprites.push_back({s, s.name.value_or(systemFileNameWithoutExtension(s.path)),
                           std::move(decoded.images[i])});
    }
    return std::nullopt;
}

std::optional<AtlasFailure> nameByPaths(std::vector<LoadedSprite>& sprites,
                                        const AtlasRequest& request) {
    std::vector<std::string> paths;
    for (const AtlasSprite& s : request.sprites) paths.push_back(s.path);
    const std::string root = request.formats.root.value_or(commonFolder(paths));
    if (pathKind(root) != PathKind::Directory) {
        return failureOf(AtlasFailureKind::Refused,
                         "the root " + quoted(root) + " is not a folder");
    }
    for (LoadedSprite& s : sprites) {
        const std::string& path = s.asked.path;
        const std::optional<std::string> name = pathBelow(path, root);
        if (!name) {
            return failureOf(
                AtlasFailureKind::Refused,
                "the image " + quoted(path) + " is not inside the root folder " + quoted(root));
        }
        if (name->empty() || *name == ".") {
            return failureOf(AtlasFailureKind::Refused, "the image " + quoted(path) +
                                                            " gets no name below the root folder " +
                                                            quoted(root));
        }
        s.name = *name;
    }
    return std::nullopt;
}

void warnAboutSameNames(std::span<const std::string> names, std::vector<AtlasWarning>& warnings) {
    std::map<std::string, std::size_t> counts;
    for (const std::string& name : names) ++counts[sanitizeUtf8(name)];
    for (const std::string& name : names) {
        const std::string written = sanitizeUtf8(name);
        std::size_t& count = counts[written];
        if (count < 2) continue;
        warnings.push_back({"names were given to several sprites",
                            std::to_string(count) + " sprites are named " + quoted(written) +
                                "; every reader of the atlas keeps only one of them"});
        count = 0;  // once per name
    }
}

void warnAboutSameNames(const std::vector<LoadedSprite>& sprites,
                        std::vector<AtlasWarning>& warnings) {
    std::vector<std::string> names;
    for (const LoadedSprite& s : sprites) names.push_back(s.name);
    warnAboutSameNames(names, warnings);
}

}  // namespace vorlim
