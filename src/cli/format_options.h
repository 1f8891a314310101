#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "export/atlas_data.h"
#include "export/atlas_data_files.h"
#include "export/atlas_format.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

enum class SpriteNames {
    File,  // the file name without its extension
    Path,  // the path below the root folder, without the extension, "/" between folders
};

// Which atlas data files to write and what goes into them.
struct FormatOptions {
    std::vector<const AtlasFormat*> formats;  // never empty: the TextureAtlas XML by default
    SpriteNames names = SpriteNames::File;
    std::optional<std::string> root;  // the deepest folder common to the images when not given
    std::optional<AtlasPivot> pivot;
    // The sheets' folder inside the Godot project (--godot-root), as its res:// paths begin.
    std::string godotFolder = "res://";
    friend bool operator==(const FormatOptions&, const FormatOptions&) = default;
};

FormatOptions defaultFormatOptions();

// Every value given, in order, before it is checked.
struct FormatArguments {
    std::vector<std::string> format;
    std::vector<std::string> names;
    std::vector<std::string> root;
    std::vector<std::string> pivot;
    std::vector<std::string> godotRoot;
};

// --format, --pivot and --godot-root; with `packCommand`, also --names and --root.
void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into);

// Checks the values and their combination, or says in one line what is wrong; `pngPath` is the
// sheet the data files go beside, so that two formats writing one file are refused.
std::variant<FormatOptions, std::string> readFormatOptions(const FormatArguments& given,
                                                           const std::string& pngPath);

// With --rotate (`rotate`), how a turned sprite must lie for every chosen format; an error when
// they turn sprites opposite ways, as one sheet cannot serve both, or one cannot turn them.
std::optional<std::string> sheetRotation(const FormatOptions& options, bool rotate,
                                         RotationDirection& direction);

// A name the chosen formats cannot hold (a sprite's or a sheet's), worded; empty when all fit.
std::string unwritableName(const AtlasData& data, const FormatOptions& options);

// What a data file is called in messages: "atlas XML" or "atlas data".
std::string_view dataFileKind(const AtlasDataFile& file);

}  // namespace vorlim::cli
