#include "export/atlas_data.h"

#include <algorithm>

namespace vorlim {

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
