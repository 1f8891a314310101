#include "base/name_patterns.h"

#include <algorithm>
#include <vector>

namespace vorlim {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view digitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return text.substr(at, end - at);
}

}  // namespace

int compareNumbers(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

namespace {

int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view x = digitsAt(a, i);
            const std::string_view y = digitsAt(b, j);
            if (const int order = compareNumbers(x, y); order != 0) return order;
            i += x.size();
            j += y.size();
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// A table over the pattern's and the path's positions, so that no pattern, however many stars
// it holds, takes more than their product in steps.
bool matchesFrom(std::string_view pattern, std::string_view path) {
    const std::size_t width = path.size() + 1;
    // matched[s]: the pattern up to the present position matches path[0, s).
    std::vector<char> matched(width, 0), next(width, 0);
    matched[0] = 1;
    for (std::size_t p = 0; p < pattern.size();) {
        std::fill(next.begin(), next.end(), 0);
        std::size_t step = 1;
        if (pattern[p] == '*') {
            const bool crossesFolders = p + 1 < pattern.size() && pattern[p + 1] == '*';
            step = crossesFolders ? 2 : 1;
            for (std::size_t s = 0; s < width; ++s) {
                next[s] =
                    matched[s] || (s > 0 && next[s - 1] && (crossesFolders || path[s - 1] != '/'));
            }
            // "**/" is any run of folders, none included.
            if (crossesFolders && p + 2 < pattern.size() && pattern[p + 2] == '/') {
                for (std::size_t s = width; s-- > 0;) {
                    next[s] = matched[s] || (s > 0 && next[s - 1] && path[s - 1] == '/');
                }
                step = 3;
            }
        } else {
            for (std::size_t s = 1; s < width; ++s) {
                const char c = path[s - 1];
                next[s] = matched[s - 1] && (pattern[p] == c || (pattern[p] == '?' && c != '/'));
            }
        }
        matched.swap(next);
        p += step;
    }
    return matched[path.size()] != 0;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

bool globMatches(std::string_view pattern, std::string_view path) {
    if (pattern.find('/') == std::string_view::npos) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    }
    return matchesFrom(pattern, path);
}

}  // namespace vorlim
