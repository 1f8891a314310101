#include "export/template_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace vorlim::template_values {

namespace {

using nlohmann::json;

std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(trimmed(text.substr(at, next - at)));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// JavaScript's Number(): a text as a number, true as 1, null as 0, anything else NaN.
double numberOf(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_null()) return 0;
    if (value.is_string()) {
        const std::string_view text = trimmed(value.get_ref<const std::string&>());
        if (text.empty()) return 0;
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size()) return number;
    }
    return std::nan("");
}

// A whole number stays one, as JavaScript does not tell them apart from doubles.
json numberValue(double number) {
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9e15) {
        return static_cast<long long>(number);
    }
    return number;
}

std::string escapeName(std::string text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '#':
                out += "%23";
                break;
            case ':':
                out += "%3A";
                break;
            case ';':
                out += "%3B";
                break;
            case '\\':
            case '/':
                out += '-';
                break;
            default:
                out += c;
        }
    }
    return out;
}

using Formatter = std::function<json(const std::vector<json>&)>;

// The argument at `i`, or JavaScript's undefined (NaN as a number).
const json& argument(const std::vector<json>& args, std::size_t i) {
    static const json missing = std::nan("");
    return i < args.size() ? args[i] : missing;
}

double number(const std::vector<json>& args, std::size_t i) {
    return numberOf(argument(args, i));
}

struct NamedFormatter {
    std::string_view name;
    Formatter apply;
};

// free-tex-packer's formatters; the first argument is the value itself.
const std::array<NamedFormatter, 8>& formatters() {
    static const std::array<NamedFormatter, 8> table{{
        {"add",
         [](const std::vector<json>& a) -> json {
             if (argument(a, 0).is_string() || argument(a, 1).is_string()) {
                 return textOf(argument(a, 0)) + textOf(argument(a, 1));
             }
             return numberValue(number(a, 0) + number(a, 1));
         }},
        {"subtract",
         [](const std::vector<json>& a) { return numberValue(number(a, 0) - number(a, 1)); }},
        {"multiply",
         [](const std::vector<json>& a) { return numberValue(number(a, 0) * number(a, 1)); }},
        {"divide",
         [](const std::vector<json>& a) { return numberValue(number(a, 0) / number(a, 1)); }},
        {"offsetLeft",
         [](const std::vector<json>& a) {
             return numberValue(number(a, 0) + number(a, 1) / 2 - number(a, 2) / 2);
         }},
        {"offsetRight",
         [](const std::vector<json>& a) {
             return numberValue(number(a, 2) / 2 - (number(a, 0) + number(a, 1) / 2));
         }},
        {"mirror",
         [](const std::vector<json>& a) {
             return numberValue(number(a, 2) - number(a, 0) - number(a, 1));
         }},
        {"escapeName",
         [](const std::vector<json>& a) -> json { return escapeName(textOf(argument(a, 0))); }},
    }};
    return table;
}

const NamedFormatter* findFormatter(std::string_view name) {
    for (const NamedFormatter& formatter : formatters()) {
        if (formatter.name == name) return &formatter;
    }
    return nullptr;
}

// A formatter's argument: a quoted text, a number, or else a name looked up.
json argumentValue(Contexts contexts, std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        return std::string(text.substr(1, text.size() - 2));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        return numberValue(value);
    }
    const json* found = lookUp(contexts, text);
    return found ? *found : json(std::nan(""));
}

std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    std::array<char, 64> buffer{};
    const double magnitude = std::fabs(value);
    const bool fixed = magnitude >= 1e-6 && magnitude < 1e21;
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer.data(), end);
    // JavaScript writes "1e-7" and "1e+21", without the exponent's leading zeros.
    if (const std::size_t e = text.find('e'); e != std::string::npos) {
        std::size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    }
    return text;
}

}  // namespace

const json* lookUp(Contexts contexts, std::string_view name) {
    if (contexts.empty()) return nullptr;
    if (name == ".") return contexts.back();
    const std::vector<std::string_view> names = split(name, '.');
    for (auto context = contexts.rbegin(); context != contexts.rend(); ++context) {
        const json* value = *context;
        for (const std::string_view part : names) {
            if (!value->is_object()) {
                value = nullptr;
                break;
            }
            const auto member = value->find(part);
            value = member == value->end() ? nullptr : &*member;
            if (!value) break;
        }
        if (value) return value;
    }
    return nullptr;
}

std::string textOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return {};
        case json::value_t::string:
            return value.get<std::string>();
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(value.get<long long>());
        case json::value_t::number_unsigned:
            return std::to_string(value.get<unsigned long long>());
        case json::value_t::number_float:
            return numberText(value.get<double>());
        case json::value_t::array: {
            std::string text;
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) text += ',';
                text += textOf(value[i]);
            }
            return text;
        }
        case json::value_t::object:
        case json::value_t::binary:
            break;
    }
    return "[object Object]";
}

bool shows(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return false;
        case json::value_t::boolean:
            return value.get<bool>();
        case json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: {
            const double number = value.get<double>();
            return number != 0 && !std::isnan(number);
        }
        case json::value_t::array:
            return !value.empty();
        default:
            return true;
    }
}

std::string_view valueName(std::string_view expression) {
    return trimmed(expression.substr(0, expression.find('|')));
}

std::optional<json> evaluate(Contexts contexts, std::string_view expression) {
    const std::vector<std::string_view> steps = split(expression, '|');
    const json* found = lookUp(contexts, steps.front());
    if (!found) return std::nullopt;
    json value = *found;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const std::vector<std::string_view> parts = split(steps[i], ':');
        const NamedFormatter* formatter = findFormatter(parts.front());
        if (!formatter) return std::nullopt;
        std::vector<json> args{std::move(value)};
        for (std::size_t k = 1; k < parts.size(); ++k)
            args.push_back(argumentValue(contexts, parts[k]));
        value = formatter->apply(args);
    }
    return value;
}

std::string unknownFormatter(std::string_view expression) {
    const std::vector<std::string_view> steps = split(expression, '|');
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const std::string_view name = split(steps[i], ':').front();
        if (!findFormatter(name)) return std::string(name);
    }
    return {};
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '/':
                out += "&#x2F;";
                break;
            case '`':
                out += "&#x60;";
                break;
            case '=':
                out += "&#x3D;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace vorlim::template_values
