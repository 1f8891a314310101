#include "export/animation_names.h"

#include <algorithm>
#include <map>

namespace vorlim {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<FrameName> frameNameOf(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && isDigit(name[start - 1])) --start;
    if (start == name.size()) return std::nullopt;
    std::string_view base = name.substr(0, start);
    if (base.ends_with('_') || base.ends_with('-') || base.ends_with('/')) {
        base.remove_suffix(1);
    }
    if (base.empty()) return std::nullopt;
    return FrameName{base, name.substr(start)};
}

std::vector<AtlasAnimation> animationsFromNames(const std::vector<std::string>& names) {
    struct Frame {
        std::size_t index;
        std::string_view number;
    };
    const auto naturally = [](std::string_view a, std::string_view b) { return naturalLess(a, b); };
    std::map<std::string_view, std::vector<Frame>, decltype(naturally)> bases(naturally);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const std::optional<FrameName> frame = frameNameOf(names[i])) {
            bases[frame->base].push_back({i, frame->number});
        }
    }
    std::vector<AtlasAnimation> animations;
    for (auto& [base, frames] : bases) {
        if (frames.size() < 2) continue;
        std::stable_sort(frames.begin(), frames.end(), [&](const Frame& a, const Frame& b) {
            if (const int order = compareNumbers(a.number, b.number); order != 0) return order < 0;
            return naturalLess(names[a.index], names[b.index]);
        });
        AtlasAnimation animation;
        animation.name = std::string(base);
        for (const Frame& frame : frames) animation.frames.push_back(frame.index);
        animations.push_back(std::move(animation));
    }
    return animations;
}

}  // namespace vorlim
