#include "base/help_text.h"

#include <algorithm>

namespace vorlim {

namespace {

constexpr std::size_t kHelpColumn = 23;

}  // namespace

std::string helpEntry(std::string_view option, std::string_view help) {
    std::string first = "  " + std::string(option);
    first.resize(std::max(kHelpColumn, first.size() + 1), ' ');
    std::string text;
    for (bool firstLine = true; !help.empty(); firstLine = false) {
        const std::size_t newline = std::min(help.find('\n'), help.size());
        text += firstLine ? first : std::string(kHelpColumn, ' ');
        text += help.substr(0, newline);
        text += '\n';
        help.remove_prefix(std::min(newline + 1, help.size()));
    }
    return text;
}

}  // namespace vorlim
