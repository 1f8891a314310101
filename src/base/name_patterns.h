#pragma once

#include <string_view>

namespace vorlim {

// Natural order: runs of digits compare by the number they spell ("run_2" before "run_10"), the
// rest byte by byte; names that spell the same are ordered by their bytes ("run_1" before
// "run_01").
bool naturalLess(std::string_view a, std::string_view b);

// Two runs of digits by the numbers they spell, without leading zeros, by length first, so that
// no number is too long to compare: below 0, 0 or above 0.
int compareNumbers(std::string_view a, std::string_view b);

// Whether a path relative to a folder ("ui/ok.png", '/' between its parts) matches a glob:
// `*` any run of characters but '/', `?` one such character, `**` any run at all, `/` included
// ("**/" also none). A pattern without '/' is matched against the file name alone, so "*.png"
// takes a PNG file in any subfolder. Letter case counts.
bool globMatches(std::string_view pattern, std::string_view path);

}  // namespace vorlim
