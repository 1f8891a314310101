#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "export/atlas_data.h"
#include "import/atlas_readers.h"

// What the readers share: numbers checked, frames checked.
namespace vorlim::reader_values {

// A whole number in [-kLargestAtlasCoordinate, kLargestAtlasCoordinate]; none otherwise.
inline std::optional<long long> coordinate(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (value < -kLargestAtlasCoordinate || value > kLargestAtlasCoordinate) return std::nullopt;
    return value;
}

inline std::optional<double> fraction(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (!(value > -1e6 && value < 1e6)) return std::nullopt;
    return value;
}

// What is wrong with a frame's numbers taken alone, naming it; empty when nothing is.
std::string frameFault(const AtlasFrame& frame);

}  // namespace vorlim::reader_values
