#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/atlas_failure.h"
#include "export/atlas_data.h"
#include "export/atlas_data_files.h"
#include "export/atlas_format.h"
#include "export/template_format.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_format.h"
#include "pack/pack.h"

namespace vorlim {

// Where sprites lie when their sheet has GPU pages.
enum class TextureAlignment {
    // Each sprite's padded rectangle starts on a block boundary and covers whole blocks, so
    // that no block holds two sprites' pixels.
    BlockGrid,
    None,  // as without pages
};

// With mipmaps, each cell of the block grid is this many blocks a side.
inline constexpr int kMipmapGridFactor = 8;

// GPU-compressed pages written beside each sheet's PNG, one file per format.
struct TextureSettings {
    std::vector<TextureFormat> formats;  // none: no pages
    TextureContainer container = TextureContainer::Ktx2;
    TextureQuality quality = TextureQuality::Medium;
    bool srgb = false;
    TextureAlignment alignment = TextureAlignment::BlockGrid;
    // Each page carries its full mipmap chain; the block grid then grows to kMipmapGridFactor
    // blocks, so that the levels down to 1/kMipmapGridFactor keep sprites apart.
    bool mipmaps = false;
    friend bool operator==(const TextureSettings&, const TextureSettings&) = default;
};

// The side, in pixels, that every chosen format's blocks divide (with mipmaps, kMipmapGridFactor
// of them): 1 without pages.
int textureBlockSide(const TextureSettings& textures);

// `names` (the --texture values) into `textures`, each once; or what is wrong, in one line.
std::optional<std::string> readTextureFormats(const std::vector<std::string>& names,
                                              TextureSettings& textures);

// A chosen format that the chosen container cannot hold, worded; none when all fit. (The page
// options without --texture change nothing.)
std::optional<std::string> textureRefusal(const TextureSettings& textures);

// How an atlas is packed, beyond the canvas: every field's default is the plain rows of the
// Layout button on the chosen square canvas.
struct PackSettings {
    PackAlgorithm algorithm = PackAlgorithm::Rows;
    int padding = 0;
    int border = 0;
    int extrude = 0;
    bool trim = false;
    bool alias = false;
    bool rotate = false;
    // How a turned sprite lies in the sheet; the data format decides.
    RotationDirection rotation = RotationDirection::Clockwise;
    // How hard MaxRects searches; best effort stops after effortSeconds all the same.
    PackEffort effort = PackEffort::Normal;
    double effortSeconds = 10;
    bool autoSize = false;  // the smallest sheet, up to maxSide
    int maxSide = 4096;
    bool powerOfTwo = false;
    bool square = false;
    double scale = 1;
    bool premultiply = false;
    bool multipack = false;
    TextureSettings textures{};
    friend bool operator==(const PackSettings&, const PackSettings&) = default;
};

// Who a refusal speaks to: the command line and the project file name the option, the editor's
// window names the Atlas tab's caption.
enum class SettingWording { CommandLine, Window };

enum class SpriteNames {
    File,  // the file name without its extension
    Path,  // the path below the root folder, without the extension, "/" between folders
};

// Which atlas data files to write and what goes into them.
struct FormatOptions {
    // The TextureAtlas XML by default; empty only when templates are given.
    std::vector<const AtlasFormat*> formats;
    // Data formats of the user's own, written after `formats`; loaded when the atlas is built
    // (withTemplates in atlas_templates.h).
    std::vector<TemplateChoice> templates;
    SpriteNames names = SpriteNames::File;
    std::optional<std::string> root;  // the deepest folder common to the images when not given
    std::optional<AtlasPivot> pivot;
    // The Godot project's folder (--godot-root), which the godot format's res:// paths start
    // from.
    std::optional<std::string> godotRoot;
    // Sprites named BASE_NN, BASE-NN, BASENN or BASE/NN make the animation BASE.
    bool animationsFromNames = false;
    friend bool operator==(const FormatOptions&, const FormatOptions&) = default;
};

FormatOptions defaultFormatOptions();

// A pivot farther than this many sizes from its sprite is a mistake, and its coordinates would
// overflow the engines' numbers.
inline constexpr double kFarthestPivot = 1000;

// With rotation, how a turned sprite must lie for every chosen format; refused when they turn
// sprites opposite ways, as one sheet cannot serve both, or one cannot turn them. The refusal
// names the setting and says what to do as `wording` speaks.
AtlasResult<RotationDirection> sheetRotation(const FormatOptions& options,
                                             SettingWording wording = SettingWording::CommandLine);

// Refused when the chosen formats cannot hold a name (a sprite's, a sheet's or an animation's).
AtlasResult<void> checkWritableNames(const AtlasData& data, const FormatOptions& options);

// The warning, worded, when a format whose names are XML text (the starling format) writes a
// sprite's name changed: XML cannot hold most control characters and U+FFFE, which become
// U+FFFD (where cocos2d refuses the name); empty when every name is written as it is.
std::string changedXmlName(const AtlasData& data, const FormatOptions& options);

// What a data file is called in messages: "atlas XML" or "atlas data".
std::string_view dataFileKind(const AtlasDataFile& file);

}  // namespace vorlim
