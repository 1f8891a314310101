#pragma once

#include <string>
#include <string_view>

namespace vorlim {

// The property fields' number text, independent of the user's locale.

// Nearest whole number, halves away from zero; "-0" for values in (-0.5, 0); "+Infinity",
// "-Infinity", "NaN"; every integer digit of large values.
std::string formatWholeNumber(float value);

// Leading blanks skipped, then the longest leading decimal number (sign, digits, "." and digits,
// exponent) read in double precision; 0 when there is none. "+Infinity", "-Infinity" and "NaN"
// in any letter case, as the whole text, read as themselves.
float parseFieldNumber(std::string_view text);

}  // namespace vorlim
