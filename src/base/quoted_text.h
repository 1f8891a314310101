#pragma once

#include <string>
#include <string_view>

namespace vorlim {

// Longer texts are shown as their start and end around "...", so that one message stays one
// readable line whatever the path.
inline constexpr std::size_t kShownTextBytes = 300;

// Text from the command line or a file name, in quotes, as it can be shown on a terminal:
// control characters, C0 and C1 (U+0080 to U+009F in UTF-8), would break the one-line message or
// rewrite the screen, so each is shown as '?'. A text longer than kShownTextBytes keeps its first
// and last parts (cut between characters, never inside one) with "..." between them.
std::string quoted(std::string_view text);

// `text` as quoted shows it, without the quotes and the replaced control characters: a text
// longer than kShownTextBytes keeps its first and last parts with "..." between them.
std::string shortenedText(std::string_view text);

}  // namespace vorlim
