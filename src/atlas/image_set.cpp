#include "atlas/image_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "atlas/atlas_setting_table.h"
#include "base/quoted_text.h"

namespace vorlim {

namespace {

constexpr std::string_view kImageSet = "the css format's image-set needs ";

AtlasFailure refused(std::string message) {
    return failureOf(AtlasFailureKind::Refused, std::string(kImageSet) + message);
}

std::string numberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// `region` over `ratio`, grown outward to whole pixels.
PixelRect dividedOutward(const PixelRect& region, int ratio) {
    const int left = region.left / ratio;
    const int top = region.top / ratio;
    const int right = (region.right() + ratio - 1) / ratio;
    const int bottom = (region.bottom() + ratio - 1) / ratio;
    return {left, top, right - left, bottom - top};
}

PixelRect times(const PixelRect& region, int ratio) {
    return {region.left * ratio, region.top * ratio, region.width * ratio, region.height * ratio};
}

// The image's region grown to `wider`, which holds it; false when memory is short.
bool widen(SpriteImage& image, const PixelRect& wider) {
    const PixelRect old = image.region;
    image.region = wider;
    if (!image.pixels || old == wider) return true;
    std::optional<Image> grown = Image::create(wider.width, wider.height);
    if (!grown) return false;
    const Image& from = *image.pixels;
    for (int y = 0; y < old.height; ++y) {
        const std::uint8_t* row = from.row(y);
        std::copy(row, row + old.width * 4,
                  grown->row(old.top - wider.top + y) + (old.left - wider.left) * 4);
    }
    image.pixels = std::make_shared<const Image>(std::move(*grown));
    return true;
}

}  // namespace

bool needsImageSet(const AtlasRequest& request) {
    if (request.variants.size() < 2) return false;
    for (const AtlasFormat* format : request.formats.formats) {
        if (format->imageSet) return true;
    }
    return false;
}

AtlasResult<ImageSetPlan> imageSetPlan(const AtlasRequest& request) {
    const std::vector<AtlasVariant>& variants = request.variants;
    ImageSetPlan plan;
    for (std::size_t v = 1; v < variants.size(); ++v) {
        if (variants[v].scale < variants[plan.base].scale) plan.base = v;
    }
    const AtlasVariant& base = variants[plan.base];
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const double ratio = variants[v].scale / base.scale;
        const double whole = std::round(ratio);
        if (!(std::abs(ratio - whole) <= 1e-9 * whole) || !(whole <= kLargestSheetSide)) {
            return refused("every variant's scale a whole multiple of the smallest one's: " +
                           quoted(variants[v].suffix) + " is " + numberText(ratio) + " times " +
                           quoted(base.suffix));
        }
        if (v != plan.base && whole == 1) {
            return refused("variants of different scales: " + quoted(variants[v].suffix) + " and " +
                           quoted(base.suffix) + " are both " + numberText(base.scale));
        }
        if (request.settings.powerOfTwo && !isPowerOfTwo(static_cast<int>(whole))) {
            return refused("with " + settingName(*findAtlasSetting("pot"), request.wording) +
                           " every variant's scale a power of two times the smallest one's: " +
                           quoted(variants[v].suffix) + " is " + numberText(whole) + " times " +
                           quoted(base.suffix));
        }
        plan.ratios.push_back(static_cast<int>(whole));
        plan.largestRatio = std::max(plan.largestRatio, plan.ratios.back());
    }
    if (!request.settings.autoSize && request.canvasSide % plan.largestRatio != 0) {
        return refused("a sheet side that " + std::to_string(plan.largestRatio) +
                       " divides, for the sheets of " + quoted(base.suffix) + ": " +
                       std::to_string(request.canvasSide) + " is not");
    }
    plan.canvasSide = request.canvasSide / plan.largestRatio;
    plan.maxSide = request.settings.maxSide / plan.largestRatio;
    return plan;
}

AtlasResult<std::vector<std::optional<std::size_t>>> alignForImageSet(
    std::vector<LoadedSprite>& sprites, const AtlasRequest& request, const ImageSetPlan& plan) {
    const std::size_t count = plan.ratios.size();
    const std::size_t base = plan.base;
    for (const LoadedSprite& s : sprites) {
        const SpriteImage& b = s.images[base];
        for (std::size_t v = 0; v < count; ++v) {
            const SpriteImage& image = s.images[v];
            const int r = plan.ratios[v];
            if (image.width == b.width * r && image.height == b.height * r) continue;
            const std::string& large = request.variants[v].suffix;
            const std::string& small = request.variants[base].suffix;
            return refused("every sprite exactly " + std::to_string(r) + " times as large in " +
                           quoted(large) + " as in " + quoted(small) + ": " + quoted(s.name) +
                           " is " + std::to_string(image.width) + "x" +
                           std::to_string(image.height) + " in " + quoted(large) + " and " +
                           std::to_string(b.width) + "x" + std::to_string(b.height) + " in " +
                           quoted(small));
        }
    }

    // Aliases first, while the regions are the trimmed ones the digests were made of.
    std::vector<std::optional<std::size_t>> aliasOf(sprites.size());
    if (request.settings.alias) {
        for (std::size_t v = 0; v < count; ++v) {
            std::vector<const SpriteImage*> images;
            for (const LoadedSprite& s : sprites) images.push_back(&s.images[v]);
            const auto alike = identicalSpriteImages(images);
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                if (v == 0) {
                    aliasOf[i] = alike[i];
                } else if (aliasOf[i] != alike[i]) {
                    aliasOf[i].reset();
                }
            }
        }
    }

    // Where each old region lies in its widened one: an alias must gain the same on each side.
    std::vector<std::vector<PixelRect>> olds(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        LoadedSprite& s = sprites[i];
        PixelRect united = s.images[base].region;
        for (std::size_t v = 0; v < count; ++v) {
            united = united.united(dividedOutward(s.images[v].region, plan.ratios[v]));
        }
        for (std::size_t v = 0; v < count; ++v) {
            SpriteImage& image = s.images[v];
            const PixelRect wider = times(united, plan.ratios[v]);
            olds[i].push_back({image.region.left - wider.left, image.region.top - wider.top,
                               image.region.width, image.region.height});
            if (!widen(image, wider)) {
                return failureOf(AtlasFailureKind::Failed,
                                 "memory ran out while placing the variants of " + quoted(s.name));
            }
        }
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (!aliasOf[i]) continue;
        const std::size_t j = *aliasOf[i];
        bool same = olds[i] == olds[j];
        for (std::size_t v = 0; v < count && same; ++v) {
            same = sprites[i].images[v].region.width == sprites[j].images[v].region.width &&
                   sprites[i].images[v].region.height == sprites[j].images[v].region.height;
        }
        if (!same) aliasOf[i].reset();
    }
    return aliasOf;
}

PackedSheets scaledPacking(const PackedSheets& packed, int ratio) {
    PackedSheets scaled = packed;
    for (SheetSize& sheet : scaled.sheets) {
        sheet.width *= ratio;
        sheet.height *= ratio;
    }
    for (std::optional<SheetPlacement>& sprite : scaled.sprites) {
        if (!sprite) continue;
        sprite->placement.x *= static_cast<float>(ratio);
        sprite->placement.y *= static_cast<float>(ratio);
    }
    return scaled;
}

}  // namespace vorlim
