#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace vorlim {

// Deeper nesting than this is no project a person or the editor wrote.
inline constexpr int kDeepestProjectNesting = 32;

// The JSON of a project file or a build record, as every read of one parses it: nesting deeper
// than kDeepestProjectNesting is refused (a value is echoed, copied and freed by recursion), and
// so is a key given twice in one object, which a hand-edited file would otherwise lose silently.
// What is wrong, in one line, when the text is refused.
std::variant<nlohmann::ordered_json, std::string> parseProjectJson(std::string_view text);

// A value as a refusal shows it: its JSON, cut to its start and end when long.
std::string shownJson(const nlohmann::ordered_json& value);

}  // namespace vorlim
