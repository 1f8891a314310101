#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "export/atlas_data.h"
#include "export/atlas_format.h"

namespace vorlim {

// A data format of the user's own: a Mustache template (data_template.h) and the extension of
// the files it writes, one per sheet.
struct TemplateChoice {
    std::string path;       // as given; relative to the folder it is loaded from
    std::string extension;  // with its dot
    friend bool operator==(const TemplateChoice&, const TemplateChoice&) = default;
};

// What a template named "engine.json.mst" writes: ".json"; empty when the name, without its
// last extension, has none.
std::string templateExtension(std::string_view path);

// "json" or ".json" as an extension with its dot; empty when it is none (empty, only a dot, or
// holding a '/', '\\' or a control character).
std::string extensionFrom(std::string_view given);

// The largest template read; a template is text written by hand.
inline constexpr std::size_t kLargestTemplateBytes = std::size_t{16} << 20;

// The template read from `folder` (empty: as the path is) and checked, as a format of its own:
// named by its path, rotating clockwise as free-tex-packer's templates expect. The format lives as
// long as the program, and loading the same text again gives the same one. Otherwise why not,
// in one line, naming the file.
std::variant<const AtlasFormat*, std::string> loadTemplateFormat(const TemplateChoice& choice,
                                                                 const std::string& folder);

// The text of `format`'s data file for `sheet`, when it is a template's.
std::string templateText(const AtlasFormat& format, const AtlasData& data, std::size_t sheet);

}  // namespace vorlim
