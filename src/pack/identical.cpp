#include "pack/identical.h"

#include <cstdint>
#include <unordered_map>

namespace vorlim {

namespace {

Rgba8 asDrawn(const Image& image, int x, int y) {
    const Rgba8 p = image.pixel(x, y);
    return p.a == 0 ? Rgba8{} : p;
}

std::uint64_t fingerprint(const ImageRegion& region) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    const auto mix = [&](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(region.rect.width));
    mix(static_cast<std::uint64_t>(region.rect.height));
    for (int y = region.rect.top; y < region.rect.bottom(); ++y) {
        for (int x = region.rect.left; x < region.rect.right(); ++x) {
            const Rgba8 p = asDrawn(*region.image, x, y);
            mix(std::uint64_t{p.r} | std::uint64_t{p.g} << 8 | std::uint64_t{p.b} << 16 |
                std::uint64_t{p.a} << 24);
        }
    }
    return hash;
}

bool samePixels(const ImageRegion& a, const ImageRegion& b) {
    if (a.rect.width != b.rect.width || a.rect.height != b.rect.height) return false;
    for (int y = 0; y < a.rect.height; ++y) {
        for (int x = 0; x < a.rect.width; ++x) {
            if (!(asDrawn(*a.image, a.rect.left + x, a.rect.top + y) ==
                  asDrawn(*b.image, b.rect.left + x, b.rect.top + y))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::optional<std::size_t>> findIdenticalRegions(
    const std::vector<ImageRegion>& regions) {
    std::vector<std::optional<std::size_t>> aliasOf(regions.size());
    // Fingerprint to the first regions that had it; equal fingerprints are compared in full.
    std::unordered_multimap<std::uint64_t, std::size_t> firsts;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::uint64_t key = fingerprint(regions[i]);
        const auto [begin, end] = firsts.equal_range(key);
        for (auto it = begin; it != end && !aliasOf[i]; ++it) {
            if (samePixels(regions[it->second], regions[i])) aliasOf[i] = it->second;
        }
        if (!aliasOf[i]) firsts.emplace(key, i);
    }
    return aliasOf;
}

}  // namespace vorlim
