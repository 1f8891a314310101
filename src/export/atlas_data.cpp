#include "export/atlas_data.h"

#include <algorithm>
#include <cmath>

namespace vorlim {

AtlasInsets scaledInsets(const AtlasInsets& insets, long long fromWidth, long long fromHeight,
                         long long width, long long height) {
    const auto scaled = [](long long inset, long long from, long long to, long long within) {
        if (from <= 0) return 0LL;
        const double factor = static_cast<double>(to) / static_cast<double>(from);
        return std::clamp(std::llround(static_cast<double>(inset) * factor), 0LL, within);
    };
    AtlasInsets out;
    out.left = scaled(insets.left, fromWidth, width, width);
    out.right = scaled(insets.right, fromWidth, width, width - out.left);
    out.top = scaled(insets.top, fromHeight, height, height);
    out.bottom = scaled(insets.bottom, fromHeight, height, height - out.top);
    return out;
}

AtlasInsets insetsInRegion(const AtlasFrame& frame, const AtlasInsets& insets) {
    if (!frame.trimmed) return insets;
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    const long long cutRight = frame.sourceWidth - frame.offsetX - width;
    const long long cutBottom = frame.sourceHeight - frame.offsetY - height;
    const auto less = [](long long inset, long long cut) { return std::max(0LL, inset - cut); };
    return {less(insets.left, frame.offsetX), less(insets.top, frame.offsetY),
            less(insets.right, cutRight), less(insets.bottom, cutBottom)};
}

bool animationOnSheet(const AtlasAnimation& animation, const AtlasData& data, std::size_t sheet) {
    return !animation.frames.empty() &&
           std::all_of(animation.frames.begin(), animation.frames.end(),
                       [&](std::size_t frame) { return data.frames.at(frame).sheet == sheet; });
}

}  // namespace vorlim
