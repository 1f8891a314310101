#include "atlas/sprite_images.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <new>
#include <unordered_map>

#include "document/picture_memory.h"
#include "pack/trim.h"

namespace vorlim {

namespace {

int scaledSide(int side, double factor) {
    return static_cast<int>(std::max(1.0, std::round(side * factor)));
}

// The image as the pack sees it: scaled; false when it is too large to scale.
bool scaleAsRuled(Image& image, const SpriteImageRules& rules) {
    if (rules.scale == 1) return true;
    std::optional<Image> scaled = resampleMitchell(image, scaledSide(image.width, rules.scale),
                                                   scaledSide(image.height, rules.scale));
    if (!scaled) return false;
    image = std::move(*scaled);
    return true;
}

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

// `part` of `image` on its own; the whole image is moved, not copied.
std::shared_ptr<const Image> partOf(Image&& image, const PixelRect& part) {
    if (part == boundsOf(image)) return std::make_shared<const Image>(std::move(image));
    return copyOf(image, part);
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

}  // namespace

SpriteImages decodeSpriteImages(std::span<const std::string> paths, const SpriteImageRules& rules,
                                WorkProgress& progress) {
    SpriteImages result;
    result.images.resize(paths.size());
    std::atomic<std::uint64_t> held{0};
    PictureBudget budget(rules.memoryBytes);
    const auto keep = [&](std::size_t i, Image&& image) {
        SpriteImage& kept = result.images[i];
        if (!scaleAsRuled(image, rules)) {
            kept.tooLargeToScale = true;
            return;
        }
        kept.width = image.width;
        kept.height = image.height;
        kept.region = rules.trim ? opaqueBounds(image) : boundsOf(image);
        if (rules.identity) kept.digest = digestOf(image, kept.region);
        const std::uint64_t bytes = std::uint64_t(kept.region.width) * kept.region.height * 4;
        if (bytes > kLargestHeldRegionBytes || held.fetch_add(bytes) + bytes > rules.memoryBytes) {
            if (bytes <= kLargestHeldRegionBytes) held.fetch_sub(bytes);
            return;
        }
        kept.pixels = partOf(std::move(image), kept.region);
    };
    result.ends = decodeEachImageFile(paths, budget, progress, keep);
    std::unordered_map<std::string_view, std::size_t> first;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t at = first.emplace(paths[i], i).first->second;
        if (at != i) result.images[i] = result.images[at];
    }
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

SheetSources sheetSources(std::span<const std::string> paths, std::span<const SpriteImage> images,
                          const SpriteImageRules& rules, std::size_t sheet, int extrude,
                          AtlasData& data) {
    SheetSources sources;
    sources.images.resize(images.size());
    std::vector<std::string> again(paths.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> framesOf;
    const AtlasSheet& size = data.sheets[sheet];
    // A frame wholly off the sheet (rows cut off at a canvas's edge) is not decoded again.
    for (std::size_t i = 0; i < images.size(); ++i) {
        AtlasFrame& frame = data.frames[i];
        frame.offsetX = frame.offsetY = 0;
        if (frame.sheet != sheet || frame.aliasOf) continue;
        if (images[i].pixels) {
            sources.images[i] = images[i].pixels;
        } else if (frame.x + frame.width + extrude > 0 && frame.y + frame.height + extrude > 0 &&
                   frame.x - extrude < size.width && frame.y - extrude < size.height) {
            again[i] = paths[i];
            framesOf[paths[i]].push_back(i);
        }
    }
    if (framesOf.empty()) return sources;
    // Cut to what the sheet shows, where the frame lies as it is and nothing is repeated outward.
    const auto shownPart = [&](AtlasFrame& frame, const PixelRect& region) {
        if (frame.rotated || extrude > 0) return region;
        const long long left = std::clamp<long long>(frame.x, 0, size.width);
        const long long top = std::clamp<long long>(frame.y, 0, size.height);
        const long long right = std::clamp<long long>(frame.x + frame.width, 0, size.width);
        const long long bottom = std::clamp<long long>(frame.y + frame.height, 0, size.height);
        PixelRect part{region.left + static_cast<int>(left - frame.x),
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
    PictureBudget budget(rules.memoryBytes);
    LongWork atOnce;
    std::vector<DecodeEnd> ends;
    atOnce.run("", [&](WorkProgress& steps) {
        ends = decodeEachImageFile(again, budget, steps, [&](std::size_t i, Image&& image) {
            if (!scaleAsRuled(image, rules) || image.width != images[i].width ||
                image.height != images[i].height) {
                return;
            }
            const std::vector<std::size_t>& frames = framesOf.at(paths[i]);
            for (const std::size_t k : frames) {
                const PixelRect part = shownPart(data.frames[k], images[k].region);
                if (part.width <= 0 || part.height <= 0) continue;
                sources.images[k] =
                    k == frames.back() ? partOf(std::move(image), part) : copyOf(image, part);
            }
        });
    });
    for (const auto& [path, frames] : framesOf) {
        for (const std::size_t k : frames) {
            const bool shown = data.frames[k].width > 0 && data.frames[k].height > 0;
            if (ends[k] != DecodeEnd::Decoded || (shown && !sources.images[k])) {
                sources.unreadable = std::string(path);
                return sources;
            }
        }
    }
    return sources;
}

}  // namespace vorlim
