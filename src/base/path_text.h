#pragma once

#include <optional>
#include <string_view>

namespace vorlim {

// The text after the last "/" or "\" of a path, or the whole path when it has neither. Layout
// files may carry paths written on either kind of system.
std::string_view fileNameOf(std::string_view path);

// The file's name as the file system has it: the text after the last "/" of a path, or the whole
// path when it has none ("ui\s.png" is one name). For what vorlim-pack writes of real files.
std::string_view systemFileNameOf(std::string_view path);

// The text after the last "." of the file name, when that "." is not the name's first character
// and no blank follows it; none otherwise ("level1.txt" -> "txt", ".layout" and "a.b c" -> none).
std::optional<std::string_view> fileExtensionOf(std::string_view path);

// Letter case folded for A-Z only, so that the result never depends on the user's locale.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace vorlim
