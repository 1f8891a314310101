#pragma once

#include <cmath>
#include <limits>

namespace vorlim {

// Double to float as the hardware rounds it (a value past the largest float by half a step or
// more becomes infinity), without the undefined behaviour of converting an out-of-range double.
inline float toFloat(double value) {
    constexpr double kOverflow = 0x1.ffffffp127;  // the largest float plus half a step
    constexpr double kMax = std::numeric_limits<float>::max();
    const double magnitude = std::fabs(value);
    if (magnitude >= kOverflow) {
        return value < 0 ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
    }
    if (magnitude > kMax) return static_cast<float>(std::copysign(kMax, value));
    return static_cast<float>(value);
}

}  // namespace vorlim
