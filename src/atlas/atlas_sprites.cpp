#include "atlas/atlas_sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "atlas/atlas_messages.h"
#include "atlas/sprite_names.h"
#include "document/image_batch.h"
#include "document/image_import.h"
#include "document/quoted_text.h"

namespace vorlim {

AtlasFailure failureOf(AtlasFailureKind kind, std::string message) {
    AtlasFailure failure;
    failure.kind = kind;
    failure.message = std::move(message);
    return failure;
}

std::vector<LoadedSprite> loadSprites(const AtlasRequest& request, const AtlasProgress& progress,
                                      std::vector<AtlasWarning>& warnings) {
    std::vector<std::string> paths;
    for (const AtlasSprite& s : request.sprites) paths.push_back(s.path);
    std::vector<std::shared_ptr<const Image>> images;
    LongWork atOnce;
    (progress.decoding ? *progress.decoding : atOnce)
        .run("Adding images...",
             [&](WorkProgress& steps) { images = decodeImageFiles(paths, steps); });
    if (progress.decoded) progress.decoded();
    std::vector<LoadedSprite> sprites;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const AtlasSprite& s = request.sprites[i];
        if (images[i]) {
            sprites.push_back({s.path, s.name.value_or(fileNameWithoutExtension(s.path)), s.size,
                               images[i], boundsOf(*images[i]), s.borders, std::nullopt, s.pivot});
        } else {
            const std::string_view reason = unreadableReason(s.path);
            warnings.push_back({"images were skipped",
                                "skipped " + quoted(s.path) + ": " +
                                    std::string(reason.empty() ? "not a readable image" : reason)});
        }
    }
    return sprites;
}

std::optional<AtlasFailure> nameByPaths(std::vector<LoadedSprite>& sprites,
                                        const AtlasRequest& request) {
    std::vector<std::string> paths;
    for (const AtlasSprite& s : request.sprites) paths.push_back(s.path);
    const std::string root = request.formats.root.value_or(commonFolder(paths));
    for (LoadedSprite& s : sprites) {
        const std::optional<std::string> name = pathBelow(s.path, root);
        if (!name) {
            return failureOf(
                AtlasFailureKind::Refused,
                "the image " + quoted(s.path) + " is not inside the root folder " + quoted(root));
        }
        s.name = *name;
    }
    return std::nullopt;
}

void warnAboutSameNames(const std::vector<LoadedSprite>& sprites,
                        std::vector<AtlasWarning>& warnings) {
    std::map<std::string, std::size_t> counts;
    for (const LoadedSprite& s : sprites) ++counts[s.name];
    for (const LoadedSprite& s : sprites) {
        std::size_t& count = counts[s.name];
        if (count < 2) continue;
        warnings.push_back({"names were given to several sprites",
                            std::to_string(count) + " sprites are named " + quoted(s.name) +
                                "; every reader of the atlas keeps only one of them"});
        count = 0;  // once per name
    }
}

std::optional<AtlasFailure> scaleSprites(std::vector<LoadedSprite>& sprites, double factor) {
    std::map<std::tuple<const Image*, int, int>, std::shared_ptr<const Image>> scaled;
    for (LoadedSprite& s : sprites) {
        const auto side = [&](double n) {
            return static_cast<int>(std::max(1.0, std::round(n * factor)));
        };
        const SpriteSize natural{static_cast<float>(s.image->width),
                                 static_cast<float>(s.image->height)};
        const int width = side(s.size.value_or(natural).width);
        const int height = side(s.size.value_or(natural).height);
        if (width == s.image->width && height == s.image->height) continue;
        auto& done = scaled[{s.image.get(), width, height}];
        if (!done) {
            std::optional<Image> image = resampleMitchell(*s.image, width, height);
            if (!image) {
                std::ostringstream message;
                message << "the image " << quoted(s.path) << " is too large to scale";
                if (s.size) {
                    message << " to " << width << "x" << height;
                } else {
                    message << " by " << factor;
                }
                return failureOf(AtlasFailureKind::Failed, message.str());
            }
            done = std::make_shared<const Image>(std::move(*image));
        }
        s.image = done;
        s.region = boundsOf(*done);
    }
    return std::nullopt;
}

}  // namespace vorlim
