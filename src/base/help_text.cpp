#include "base/help_text.h"

#include <algorithm>

namespace vorlim {

namespace {

constexpr std::size_t kHelpColumn = 23;
constexpr std::size_t kHelpWidth = 80 - kHelpColumn;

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

std::string wrappedHelp(std::string_view text) {
    std::string wrapped;
    std::size_t lineStart = 0;
    while (!text.empty()) {
        const std::size_t space = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(std::min(space + 1, text.size()));
        if (wrapped.size() > lineStart) {
            const bool fits = wrapped.size() - lineStart + 1 + word.size() <= kHelpWidth;
            wrapped += fits ? ' ' : '\n';
            if (!fits) lineStart = wrapped.size();
        }
        wrapped += word;
    }
    return wrapped;
}

std::string orList(std::span<const std::string_view> names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace vorlim
