#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlim {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed multi-byte UTF-8 sequence at `text[i]`, or 0 when it is malformed
// (or an ASCII byte); `consumed` is then the length of its longest valid prefix (at least 1),
// which is replaced as one unit.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i, std::size_t& consumed);

// Copies well-formed UTF-8 and replaces each maximal ill-formed subpart with U+FFFD.
std::string sanitizeUtf8(std::string_view text);

// True when well-formed UTF-8 `text` begins or ends with a character that the engines' readers
// trim from a line's ends: Java's trim() everything up to U+0020, its strip(), C#'s Trim() and
// JavaScript's trim() Unicode's white space as well. A name written so is read back shorter.
bool hasTrimmedEnd(std::string_view text);

}  // namespace vorlim
