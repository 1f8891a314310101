#include "document/layout_text.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/path_text.h"
#include "base/utf8_text.h"
#include "document/image_batch.h"

namespace vorlim {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kStringPrefix = "B64:";
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    auto byteAt = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                                : 0u;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        const std::size_t present = std::min<std::size_t>(bytes.size() - i, 3);
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= present ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=';
        }
    }
    return out;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes up to the first character outside the alphabet ('=' included): a damaged field keeps
// what was readable before the damage. A lone trailing character carries no whole byte.
std::string decodeBase64Prefix(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (char c : text) {
        const int value = base64Value(c);
        if (value < 0) break;
        bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>((bits >> bitCount) & 0xFFu);
        }
    }
    return out;
}

// Rounds "digits.digits" (no sign) to two decimals, halves away from zero. `exact` holds every
// digit of the value, so the third decimal alone decides the rounding.
std::string roundToHundredths(std::string_view exact) {
    const std::size_t dot = exact.find('.');
    std::string kept(exact.substr(0, dot + 3));
    if (exact.size() > dot + 3 && exact[dot + 3] >= '5') {
        std::size_t i = kept.size();
        while (i-- > 0) {
            if (kept[i] == '.') continue;
            if (kept[i] != '9') {
                ++kept[i];
                return kept;
            }
            kept[i] = '0';
        }
        kept.insert(kept.begin(), '1');
    }
    return kept;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading blanks, an optional sign and decimal digits; wraps modulo 2^32 instead of overflowing.
std::uint32_t parseLayoutInteger(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    std::uint32_t value = 0;
    for (; i < field.size() && isDigit(field[i]); ++i) {
        value = value * 10u + static_cast<std::uint32_t>(field[i] - '0');
    }
    return negative ? 0u - value : value;
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

SpriteElement parseLine(std::string_view line) {
    std::array<std::string_view, 8> field{};
    const std::vector<std::string_view> present = splitFields(line);
    for (std::size_t i = 0; i < field.size() && i < present.size(); ++i) field[i] = present[i];

    SpriteElement e;
    e.tag = static_cast<std::int32_t>(parseLayoutInteger(field[0]));
    e.x = parseLayoutDecimal(field[1]);
    e.y = parseLayoutDecimal(field[2]);
    e.width = parseLayoutDecimal(field[3]);
    e.height = parseLayoutDecimal(field[4]);
    // A path is the file system's bytes, which need not be UTF-8: replacing them would name
    // another file. Only the name, which is shown and exported, is made valid UTF-8.
    e.sourcePath = decodeLayoutBytes(field[5]);
    e.name = decodeLayoutString(field[6]);
    e.lockAspect = static_cast<std::uint8_t>(parseLayoutInteger(field[7]) & 0xFFu);
    return e;
}

}  // namespace

std::string formatLayoutNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    if (value == 0) return "0.00";
    // 149 decimals hold every digit of a float's exact value (its smallest step is 2^-149).
    std::array<char, 200> buffer{};
    const double magnitude = std::fabs(static_cast<double>(value));
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, 149);
    std::string text = roundToHundredths(std::string_view(buffer.data(), result.ptr));
    if (value < 0) text.insert(text.begin(), '-');
    return text;
}

float parseLayoutDecimal(std::string_view field) {
    if (equalsIgnoringAsciiCase(field, "+Infinity")) return INFINITY;
    if (equalsIgnoringAsciiCase(field, "-Infinity")) return -INFINITY;
    if (equalsIgnoringAsciiCase(field, "NaN")) return NAN;

    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0;
    while (i < field.size() && isSpace(field[i])) ++i;
    const std::size_t start = i;
    // Only the decimal form counts: sign, digits with an optional point, optional exponent.
    // strtof alone would also take hexadecimal and the words "inf" and "nan".
    auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < field.size() && isDigit(field[i])) ++i;
        return i > from;
    };
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    bool hasDigits = skipDigits();
    if (i < field.size() && field[i] == '.') {
        ++i;
        hasDigits = skipDigits() || hasDigits;
    }
    if (!hasDigits) return 0;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        const std::size_t mantissaEnd = i++;
        if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
        if (!skipDigits()) i = mantissaEnd;
    }
    const std::string number(field.substr(start, i - start));
    return strtof_l(number.c_str(), nullptr, cLocale());
}

std::string encodeLayoutString(std::string_view utf8) {
    std::string field(kStringPrefix);
    field += encodeBase64(utf8);
    return field;
}

std::string decodeLayoutBytes(std::string_view field) {
    if (!field.starts_with(kStringPrefix)) return {};
    std::string bytes = decodeBase64Prefix(field.substr(kStringPrefix.size()));
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

std::string decodeLayoutString(std::string_view field) {
    return sanitizeUtf8(decodeLayoutBytes(field));
}

std::string serializeLayout(const ElementList& elements) {
    std::string text;
    for (const SpriteElement& e : elements) {
        std::array<char, 16> tag{};
        text.append(tag.data(), std::to_chars(tag.data(), tag.data() + tag.size(), e.tag).ptr);
        for (float number : {e.x, e.y, e.width, e.height}) {
            text += '|';
            text += formatLayoutNumber(number);
        }
        text += '|';
        text += encodeLayoutString(e.sourcePath);
        text += '|';
        text += encodeLayoutString(e.name);
        text += e.lockAspect != 0 ? "|1" : "|0";
        text += kLineEnd;
    }
    return text;
}

ElementList parseLayoutText(std::string_view text) {
    ElementList elements;
    std::size_t start = 0;
    // Text after the last CR LF is an unfinished line and is not read.
    for (std::size_t end; (end = text.find(kLineEnd, start)) != std::string_view::npos;
         start = end + kLineEnd.size()) {
        if (end > start) elements.push_back(parseLine(text.substr(start, end - start)));
    }
    return elements;
}

std::string_view layoutTextOf(const std::vector<std::uint8_t>& fileBytes) {
    const std::string_view text(reinterpret_cast<const char*>(fileBytes.data()), fileBytes.size());
    return text.substr(0, text.find('\0'));
}

bool loadLayoutText(Editor& editor, std::string_view text) {
    Document& doc = editor.doc;
    ElementList elements = parseLayoutText(text);
    std::vector<std::string> paths;
    paths.reserve(elements.size());
    for (const SpriteElement& e : elements) paths.push_back(e.sourcePath);
    // Files that did not change since their entry was made keep it; the work reads its own copy.
    ImageStamps known;
    for (const std::string& path : paths) {
        if (!doc.imageCache.contains(path)) continue;
        if (const auto stamp = doc.imageStamps.find(path); stamp != doc.imageStamps.end()) {
            known.insert(*stamp);
        }
    }
    std::optional<ImageBatch> batch;
    editor.work().run("Loading the layout's images...", [&](WorkProgress& progress) {
        batch = prepareImages(paths, known, progress);
    });
    if (!batch) return false;

    ImageCache previous = std::exchange(doc.imageCache, ImageCache(512));
    doc.imageStamps.clear();
    doc.elements = std::move(elements);
    // The rebuilt sprites are all unselected; a kept index would let auto-arrange show the panel
    // and enable Delete for a sprite that nothing shows as selected.
    doc.selectedIndex = -1;
    for (std::size_t i = 0; i < batch->paths.size(); ++i) {
        const std::string& path = batch->paths[i];
        PreparedImage& prepared = batch->images[i];
        if (prepared.unchanged) prepared.entry = std::move(previous.at(path));
        adoptPreparedImage(doc, path, std::move(prepared));
    }

    EditorViews& views = editor.views();
    views.rebuildSpriteList();
    views.showProperties(-1);
    views.redrawCanvas();
    views.setDeleteEnabled(false);
    return true;
}

}  // namespace vorlim
