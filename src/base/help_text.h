#pragma once

#include <string>
#include <string_view>

namespace vorlim {

// One option's entry in a --help text: `option` as it is written ("-o, --output OUTPUT") and its
// text, whose lines (split by '\n') all start at the same column.
std::string helpEntry(std::string_view option, std::string_view help);

}  // namespace vorlim
