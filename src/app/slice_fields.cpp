#include "app/slice_fields.h"

#include <charconv>
#include <cmath>

namespace vorlim {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

template <typename Number>
std::optional<Number> wholeText(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string refusedText(std::string_view what, std::string_view wanted, std::string_view text) {
    return "the " + std::string(what) + " takes " + std::string(wanted) + ", not '" +
           std::string(text) + "'";
}

}  // namespace

std::string pivotText(double fraction) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, fraction);
    if (error != std::errc{}) return {};
    return std::string(text, end);
}

std::variant<std::optional<AtlasPivot>, std::string> pivotFromFields(
    const std::optional<AtlasPivot>& current, std::string_view x, std::string_view y) {
    const std::string_view texts[] = {trimmed(x), trimmed(y)};
    const bool anyEmpty = texts[0].empty() || texts[1].empty();
    if ((texts[0].empty() && texts[1].empty()) || (anyEmpty && current)) {
        return std::optional<AtlasPivot>{};
    }
    constexpr const char* kNames[] = {"pivot's x", "pivot's y"};
    double values[2] = {0.5, 0.5};
    for (int i = 0; i < 2; ++i) {
        if (texts[i].empty()) continue;
        const auto value = wholeText<double>(texts[i]);
        if (!value || !std::isfinite(*value)) return refusedText(kNames[i], "a number", texts[i]);
        values[i] = *value;
    }
    return std::optional<AtlasPivot>{AtlasPivot{values[0], values[1]}};
}

std::variant<std::optional<AtlasInsets>, std::string> bordersFromFields(
    const std::optional<AtlasInsets>& current, const std::array<std::string, 4>& fields,
    PictureSize size) {
    constexpr const char* kNames[] = {"left border", "top border", "right border", "bottom border"};
    long long values[4] = {0, 0, 0, 0};
    int empty = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view text = trimmed(fields[i]);
        if (text.empty()) {
            ++empty;
            continue;
        }
        const auto value = wholeText<long long>(text);
        if (!value || *value < 0)
            return refusedText(kNames[i], "a whole number of 0 or more", text);
        values[i] = *value;
    }
    if (empty == 4 || (empty > 0 && current)) return std::optional<AtlasInsets>{};
    const AtlasInsets borders{values[0], values[1], values[2], values[3]};
    if (borders.left > size.width - borders.right) {
        return "the left and right borders together are wider than the picture (" +
               std::to_string(size.width) + " pixels)";
    }
    if (borders.top > size.height - borders.bottom) {
        return "the top and bottom borders together are taller than the picture (" +
               std::to_string(size.height) + " pixels)";
    }
    return std::optional<AtlasInsets>{borders};
}

}  // namespace vorlim
