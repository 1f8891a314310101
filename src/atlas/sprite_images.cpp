#include "atlas/sprite_images.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>

#include "base/picture_memory.h"
#include "document/nine_patch.h"
#include "pack/trim.h"

namespace vorlim {

namespace {

// `part` of `image`, copied out.
std::shared_ptr<const Image> copyOf(const Image& image, const PixelRect& part) {
    std::optional<Image> cut = Image::create(part.width, part.height);
    if (!cut) throw std::bad_alloc();
    for (int y = 0; y < part.height; ++y) {
        const std::uint8_t* from = image.row(part.top + y) + part.left * 4;
        std::copy(from, from + part.width * 4, cut->row(y));
    }
    return std::make_shared<const Image>(std::move(*cut));
}

// Two FNV-1a sums with different starts; transparent pixels count as (0, 0, 0, 0).
std::array<std::uint64_t, 2> digestOf(const Image& image, const PixelRect& region) {
    std::array<std::uint64_t, 2> sums = {14695981039346656037u, 0x9E3779B97F4A7C15u};
    for (int y = region.top; y < region.bottom(); ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = region.left; x < region.right(); ++x) {
            const std::uint8_t* p = row + x * 4;
            const bool clear = p[3] == 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t byte = clear ? 0 : p[k];
                sums[0] = (sums[0] ^ byte) * 1099511628211u;
                sums[1] = (sums[1] ^ byte) * 0x100000001B3u + 0x2545F4914F6CDD1Du;
            }
        }
    }
    return sums;
}

bool samePixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        const std::uint8_t* p = a.pixels.data() + i;
        const std::uint8_t* q = b.pixels.data() + i;
        if (p[3] == 0 && q[3] == 0) continue;
        if (!std::equal(p, p + 4, q)) return false;
    }
    return true;
}

// A decoded file as its sprites show it: a 9-patch image without its markers, with the borders
// and padding they give.
struct SpritePicture {
    Image pixels;
    std::optional<AtlasInsets> borders;
    std::optional<AtlasInsets> padding;
};

// The reason when the markers of a 9-patch image do not read.
std::variant<SpritePicture, std::string> spritePicture(std::string_view path, Image&& decoded) {
    if (!isNinePatchPath(path)) return SpritePicture{std::move(decoded), {}, {}};
    auto read = readNinePatch(decoded);
    if (auto* reason = std::get_if<std::string>(&read)) return std::move(*reason);
    decoded = Image{};  // the marked picture is not needed any more
    NinePatch& patch = std::get<NinePatch>(read);
    return SpritePicture{std::move(patch.picture), patch.marks.borders, patch.marks.padding};
}

// Every sprite index of each path, in order.
std::unordered_map<std::string_view, std::vector<std::size_t>> spritesByPath(
    std::span<const AtlasSprite> sprites, const std::vector<bool>& wanted) {
    std::unordered_map<std::string_view, std::vector<std::size_t>> byPath;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (wanted[i]) byPath[sprites[i].path].push_back(i);
    }
    return byPath;
}

}  // namespace

std::pair<int, int> scaledSize(int width, int height, const std::optional<SpriteSize>& asked,
                               double factor) {
    // Beyond any image's side the resampling refuses it; an int could not hold much more.
    const auto side = [&](double n) {
        const double scaled = std::round(n * factor);
        return scaled >= 1 ? static_cast<int>(std::min(scaled, double{kMaxImageSide} + 1)) : 1;
    };
    const SpriteSize natural{static_cast<float>(width), static_cast<float>(height)};
    return {side(asked.value_or(natural).width), side(asked.value_or(natural).height)};
}

SpriteImages decodeSpriteImages(std::span<const AtlasSprite> sprites, const SpriteImageRules& rules,
                                WorkProgress& progress) {
    SpriteImages result;
    result.images.assign(sprites.size(), std::vector<SpriteImage>(rules.factors.size()));
    result.badMarkers.resize(sprites.size());
    const auto byPath = spritesByPath(sprites, std::vector<bool>(sprites.size(), true));
    std::vector<std::string> paths;
    for (const AtlasSprite& s : sprites) paths.push_back(s.path);
    std::atomic<std::uint64_t> held{0};
    const auto keep = [&](std::size_t first, Image&& decoded) {
        const std::vector<std::size_t>& same = byPath.at(sprites[first].path);
        auto read = spritePicture(sprites[first].path, std::move(decoded));
        if (auto* reason = std::get_if<std::string>(&read)) {
            for (const std::size_t i : same) result.badMarkers[i] = *reason;
            return;
        }
        SpritePicture& picture = std::get<SpritePicture>(read);
        // Held as it is by every region that is the whole picture: a large one is not copied.
        const auto decodedPicture = std::make_shared<const Image>(std::move(picture.pixels));
        const Image& natural = *decodedPicture;
        // Each size of the file is made once, for every sprite and atlas that asks for it; a
        // trim would cut into a 9-slice sprite's corners and edges.
        std::map<std::tuple<int, int, bool>, SpriteImage> made;
        for (const std::size_t i : same) {
            // Borders and padding kept with the sprite (in a project, say) stand before its
            // markers'.
            const std::optional<AtlasInsets> borders =
                sprites[i].borders ? sprites[i].borders : picture.borders;
            const std::optional<AtlasInsets> padding =
                sprites[i].padding ? sprites[i].padding : picture.padding;
            const bool trim = rules.trim && !borders;
            for (std::size_t v = 0; v < rules.factors.size(); ++v) {
                const auto [width, height] =
                    scaledSize(natural.width, natural.height, sprites[i].size, rules.factors[v]);
                auto [at, isNew] = made.try_emplace({width, height, trim});
                SpriteImage& image = at->second;
                if (isNew) {
                    image.width = width;
                    image.height = height;
                    std::shared_ptr<const Image> source = decodedPicture;
                    if (width != natural.width || height != natural.height) {
                        std::optional<Image> resampled = resampleMitchell(natural, width, height);
                        if (!resampled) {
                            image.tooLargeToScale = true;
                        } else {
                            source = std::make_shared<const Image>(std::move(*resampled));
                        }
                    }
                    if (!image.tooLargeToScale) {
                        image.region = trim ? opaqueBounds(*source) : boundsOf(*source);
                        if (rules.identity) image.digest = digestOf(*source, image.region);
                        const std::uint64_t bytes =
                            std::uint64_t(image.region.width) * image.region.height * 4;
                        if (bytes <= kLargestHeldRegionBytes) {
                            if (held.fetch_add(bytes) + bytes <= rules.memoryBytes) {
                                image.pixels = image.region == boundsOf(*source)
                                                   ? source
                                                   : copyOf(*source, image.region);
                            } else {
                                held.fetch_sub(bytes);
                            }
                        }
                    }
                }
                SpriteImage& own = result.images[i][v];
                own = image;
                const auto scaledToImage = [&](const AtlasInsets& insets) {
                    return scaledInsets(insets, natural.width, natural.height, own.width,
                                        own.height);
                };
                if (borders) own.borders = scaledToImage(*borders);
                if (padding) own.padding = scaledToImage(*padding);
            }
        }
    };
    PictureBudget budget(rules.memoryBytes);
    result.ends = decodeEachImageFile(paths, budget, progress, keep, rules.decode);
    return result;
}

std::vector<std::optional<std::size_t>> identicalSpriteImages(
    std::span<const SpriteImage* const> images) {
    std::vector<std::optional<std::size_t>> identical(images.size());
    std::map<std::tuple<int, int, std::array<std::uint64_t, 2>>, std::vector<std::size_t>> seen;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const SpriteImage& image = *images[i];
        std::vector<std::size_t>& alike =
            seen[{image.region.width, image.region.height, image.digest}];
        for (const std::size_t j : alike) {
            const SpriteImage& earlier = *images[j];
            if (!image.pixels || !earlier.pixels || samePixels(*image.pixels, *earlier.pixels)) {
                identical[i] = j;
                break;
            }
        }
        if (!identical[i]) alike.push_back(i);
    }
    return identical;
}

SheetSources sheetSources(
    std::span<const AtlasSprite> sprites, std::span<const SpriteImage> images, double factor,
    std::uint64_t memoryBytes, std::size_t sheet, int extrude, AtlasData& data,
    const std::function<std::optional<Image>(const std::string& path)>& decode) {
    SheetSources sources;
    sources.images.resize(images.size());
    const AtlasSheet& size = data.sheets[sheet];
    std::vector<bool> again(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        AtlasFrame& frame = data.frames[i];
        frame.offsetX = frame.offsetY = 0;
        if (frame.sheet != sheet || frame.aliasOf) continue;
        if (images[i].pixels) {
            sources.images[i] = images[i].pixels;
        } else {
            // A frame wholly off the sheet (rows cut off at a canvas's edge) is not decoded.
            again[i] = frame.x + frame.width + extrude > 0 &&
                       frame.y + frame.height + extrude > 0 && frame.x - extrude < size.width &&
                       frame.y - extrude < size.height;
        }
    }
    const auto byPath = spritesByPath(sprites, again);
    if (byPath.empty()) return sources;
    std::vector<std::string> paths(sprites.size());
    for (const auto& [path, frames] : byPath) paths[frames.front()] = std::string(path);
    // Cut to what the sheet shows, where the frame lies as it is and nothing is repeated outward.
    const auto shownPart = [&](AtlasFrame& frame, const PixelRect& region) {
        if (frame.rotated || extrude > 0) return region;
        const long long left = std::clamp<long long>(frame.x, 0, size.width);
        const long long top = std::clamp<long long>(frame.y, 0, size.height);
        const long long right = std::clamp<long long>(frame.x + frame.width, 0, size.width);
        const long long bottom = std::clamp<long long>(frame.y + frame.height, 0, size.height);
        const PixelRect part{region.left + static_cast<int>(left - frame.x),
                             region.top + static_cast<int>(top - frame.y),
                             static_cast<int>(std::max(0LL, right - left)),
                             static_cast<int>(std::max(0LL, bottom - top))};
        frame.x = left;
        frame.y = top;
        frame.width = part.width;
        frame.height = part.height;
        frame.trimmed = true;
        return part;
    };
    PictureBudget budget(memoryBytes);
    std::vector<DecodeEnd> ends;
    LongWork atOnce;
    atOnce.run("", [&](WorkProgress& steps) {
        ends = decodeEachImageFile(
            paths, budget, steps,
            [&](std::size_t first, Image&& decoded) {
                auto read = spritePicture(sprites[first].path, std::move(decoded));
                if (!std::holds_alternative<SpritePicture>(read)) return;
                const Image& natural = std::get<SpritePicture>(read).pixels;
                for (const std::size_t k : byPath.at(sprites[first].path)) {
                    const auto [width, height] =
                        scaledSize(natural.width, natural.height, sprites[k].size, factor);
                    if (width != images[k].width || height != images[k].height) return;
                    Image scaled;
                    const Image* source = &natural;
                    if (width != natural.width || height != natural.height) {
                        std::optional<Image> resampled = resampleMitchell(natural, width, height);
                        if (!resampled) return;
                        scaled = std::move(*resampled);
                        source = &scaled;
                    }
                    const PixelRect part = shownPart(data.frames[k], images[k].region);
                    if (part.width > 0 && part.height > 0)
                        sources.images[k] = copyOf(*source, part);
                }
            },
            decode);
    });
    for (const auto& [path, frames] : byPath) {
        for (const std::size_t k : frames) {
            const bool shown = data.frames[k].width > 0 && data.frames[k].height > 0;
            if (ends[frames.front()] != DecodeEnd::Decoded || (shown && !sources.images[k])) {
                sources.unreadable = std::string(path);
                return sources;
            }
        }
    }
    return sources;
}

}  // namespace vorlim
