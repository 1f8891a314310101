#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_options.h"
#include "atlas/atlas_settings.h"
#include "image/png/png_writer.h"

namespace vorlim {

// Every atlas setting that one descriptor of `atlasSettingTable()` describes lives here, where
// the descriptor reads and writes it; the command line, the project file and the Atlas tab copy
// it to and from their own structs.
struct AtlasOptions {
    PackSettings pack{};
    FormatOptions formats = defaultFormatOptions();
    PngOptions png = {};
    bool strict = false;
    std::string output;  // the first sheet's PNG
    friend bool operator==(const AtlasOptions&, const AtlasOptions&) = default;
};

enum class SettingKind {
    Switch,       // true or false; a flag on the command line, a check box in the tab
    WholeNumber,  // from `low` to `high`
    Factor,       // above `low`, at most `high`
    Choice,       // one of `choices`, held as its index
    Text,
};

// A setting's value: bool (Switch), int (WholeNumber, Choice), double (Factor), text (Text).
using SettingValue = std::variant<bool, int, double, std::string>;

// Where the option sits on the command line: its declaration, its --help lines and the moment
// it is checked (so that the earlier mistakes of a command line are still the ones reported).
enum class SettingSection {
    Output,   // -o: export and pack check it themselves, first
    Common,   // beside --jobs, for export and pack
    Packing,  // pack only, after the common options
    Png,      // the PNG options, for export and pack
    // Beside --format, and checked with the formats (readFormatOptions), in the order of its
    // checks; their texts are collected in `FormatArguments`.
    Formats,
};

// Another setting's choice that this one needs: --max-size needs --size auto.
struct SettingNeed {
    std::string_view key;
    int choice = 0;
};

// Reads and writes the setting's member of `AtlasOptions`.
struct SettingMember {
    SettingValue (*get)(const AtlasOptions&) = nullptr;
    void (*set)(AtlasOptions&, const SettingValue&) = nullptr;
};

struct AtlasSetting {
    std::string_view key = {};      // the project file's key; "--" and it is the option
    std::string_view caption = {};  // the Atlas tab's, "Padding:" or a check box's text
    SettingKind kind = SettingKind::Switch;
    SettingSection section = SettingSection::Packing;
    std::string_view valueName = {};  // in --help: "N" for "--padding N"
    std::string_view help = {};       // its --help text, lines split by '\n'
    double low = 0;
    double high = 0;
    // Choice: its names, in the order of the member's enum (or false, true); with
    // `firstIsLeftOut` the first is what leaving the option out means, and cannot be given.
    std::vector<std::string_view> choices = {};
    bool firstIsLeftOut = false;
    std::optional<SettingNeed> needs = std::nullopt;
    // A setting of the GPU pages, which means nothing without a texture format.
    bool needsTextures = false;
    // A refusal's whole wording ("PNG level must be 0 to 12") where the usual "option '--x'
    // takes ..." is not used; the same in both wordings.
    std::string_view refusal = {};
    char shortName = 0;  // 'o' for -o, beside the long name
    // Left out of export (Formats: the Packing section's are all pack only).
    bool packOnly = false;
    // Without a field of its own in the Atlas tab, nor a caption.
    bool inTab = true;
    // Formats: where the command line and the project file collect its texts.
    std::vector<std::string> FormatArguments::*given = nullptr;
    SettingMember member = {};
    // The value when left out, where it depends on the other settings; else the member's default.
    SettingValue (*implied)(const AtlasOptions&) = nullptr;
};

// Every setting, in the order of --help and of the project file's keys.
std::span<const AtlasSetting> atlasSettingTable();

const AtlasSetting* findAtlasSetting(std::string_view key);

// "--padding" or "'Padding'", as `wording` names the setting.
std::string settingName(const AtlasSetting& setting, SettingWording wording);

// The value of a setting left out, given the others in `options`.
SettingValue impliedValue(const AtlasSetting& setting, const AtlasOptions& options);

// The setting's text as the command line gives it, or the panel shows it ("4096", "1", "auto").
std::string settingText(const AtlasSetting& setting, const SettingValue& value);

// `text` read as the command line reads it, or refused naming the setting as `wording` says.
AtlasResult<SettingValue> settingFromText(const AtlasSetting& setting, std::string_view text,
                                          SettingWording wording);

// A number that has come typed (from a project file's JSON): its range checked. `shown` is how
// it was written, for the refusal.
AtlasResult<SettingValue> settingFromNumber(const AtlasSetting& setting,
                                            std::variant<long long, double> number,
                                            std::string_view shown, SettingWording wording);

// Settings as given: their values, and the keys of those given, in order.
struct GivenSettings {
    AtlasOptions options;
    std::vector<std::string_view> keys;
    void give(const AtlasSetting& setting, const SettingValue& value);
};

// Checks what the given settings need of each other (refused: "--rotate needs --algorithm
// maxrects"), and gives those left out their implied value.
AtlasResult<void> checkSettingNeeds(GivenSettings& given, SettingWording wording);

// Refuses the settings of the GPU pages given without a texture format, which they would change
// nothing of.
AtlasResult<void> checkTextureNeeds(const GivenSettings& given, bool withTextures,
                                    SettingWording wording);

// "-o, --output" or "--padding", as --help lists the option.
std::string settingOption(const AtlasSetting& setting);

// The --help lines of a section's settings; without `pack`, those of export only.
std::string settingsHelp(SettingSection section, bool pack = true);

// A Formats setting's text as given (none when left out), read as the command line reads it;
// refused when given twice.
AtlasResult<std::optional<SettingValue>> givenFormatSetting(const AtlasSetting& setting,
                                                            const FormatArguments& given,
                                                            SettingWording wording);

}  // namespace vorlim
