#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vorlim::template_values {

// The values a template sees, looked up and written as mustache.js does over the same data.

// The contexts of a render, the outermost first.
using Contexts = std::span<const nlohmann::json* const>;

// `name` ("." for the innermost context, "a.b" for a member of a member) in the innermost
// context that has it; null when none has it.
const nlohmann::json* lookUp(Contexts contexts, std::string_view name);

// A variable's text: numbers as JavaScript writes them, true and false, arrays joined by commas.
std::string textOf(const nlohmann::json& value);

// Whether a section shows: not false, null, 0, NaN, "" or an empty list.
bool shows(const nlohmann::json& value);

// "value | formatter : argument : ..." (a name, a number or a quoted text each); nothing when
// the value is not found. A name without '|' is looked up as it is.
std::optional<nlohmann::json> evaluate(Contexts contexts, std::string_view expression);

// The first formatter that `expression` calls and that does not exist; empty when all do.
std::string unknownFormatter(std::string_view expression);

// The name `expression` looks up first, before any formatter.
std::string_view valueName(std::string_view expression);

// mustache.js's escaping of {{ }}: & < > " ' / ` = as entities.
std::string escaped(std::string_view text);

}  // namespace vorlim::template_values
