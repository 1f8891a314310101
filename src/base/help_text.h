#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorlim {

// One option's entry in a --help text: `option` as it is written ("-o, --output OUTPUT") and its
// text, whose lines (split by '\n') all start at the same column.
std::string helpEntry(std::string_view option, std::string_view help);

// `text` broken into lines ('\n') between words, so that each entry's line ends by column 80.
std::string wrappedHelp(std::string_view text);

// "rows or maxrects", "fast, normal or best".
std::string orList(std::span<const std::string_view> names);

}  // namespace vorlim
