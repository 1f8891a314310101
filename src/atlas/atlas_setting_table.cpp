#include "atlas/atlas_setting_table.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

#include "base/help_text.h"
#include "base/quoted_text.h"
#include "image/png/parallel_deflate.h"
#include "pack/pack_sheets.h"

namespace vorlim {

namespace {

template <auto... Path>
auto& at(auto& options) {
    return (options.*....*Path);
}

// A member read and written as its own type: bool, int, double or text.
template <auto... Path>
constexpr SettingMember member() {
    return {[](const AtlasOptions& o) { return SettingValue(at<Path...>(o)); },
            [](AtlasOptions& o, const SettingValue& value) {
                auto& field = at<Path...>(o);
                field = std::get<std::remove_cvref_t<decltype(field)>>(value);
            }};
}

// An enum (or a bool) read and written as the index of its choice.
template <auto... Path>
constexpr SettingMember choice() {
    return {[](const AtlasOptions& o) { return SettingValue(static_cast<int>(at<Path...>(o))); },
            [](AtlasOptions& o, const SettingValue& value) {
                auto& field = at<Path...>(o);
                field = static_cast<std::remove_cvref_t<decltype(field)>>(std::get<int>(value));
            }};
}

using enum SettingKind;
using enum SettingSection;
using Pack = PackSettings;

// Optimising asks for the smallest file, unless a filter is chosen.
SettingValue filterOfOptimize(const AtlasOptions& o) {
    return static_cast<int>(o.png.optimize ? PngFilter::Smallest : PngFilter::None);
}

const std::vector<AtlasSetting>& table() {
    static const std::vector<AtlasSetting> rows = {
        {.key = "algorithm",
         .caption = "Algorithm:",
         .kind = Choice,
         .valueName = "NAME",
         .help = "pack only: rows (the Layout button's, the default) or\n"
                 "maxrects (several heuristics tried, the tightest kept)",
         .choices = {"rows", "maxrects"},
         .member = choice<&AtlasOptions::pack, &Pack::algorithm>()},
        {.key = "padding",
         .caption = "Padding:",
         .kind = WholeNumber,
         .valueName = "N",
         .help = "pack only: at least N transparent pixels between sprites",
         .high = kLargestSheetSide,
         .member = member<&AtlasOptions::pack, &Pack::padding>()},
        {.key = "border",
         .caption = "Border:",
         .kind = WholeNumber,
         .valueName = "N",
         .help = "pack only: at least N transparent pixels at the edges",
         .high = kLargestSheetSide,
         .member = member<&AtlasOptions::pack, &Pack::border>()},
        {.key = "extrude",
         .caption = "Extrude:",
         .kind = WholeNumber,
         .valueName = "N",
         .help = "pack only: repeat each sprite's edge pixels N times",
         .high = kLargestSheetSide,
         .member = member<&AtlasOptions::pack, &Pack::extrude>()},
        {.key = "trim",
         .caption = "Trim",
         .help = "pack only: cut transparent rows and columns at the edges",
         .member = member<&AtlasOptions::pack, &Pack::trim>()},
        {.key = "alias",
         .caption = "Merge identical sprites",
         .help = "pack only: identical images share one region",
         .member = member<&AtlasOptions::pack, &Pack::alias>()},
        {.key = "rotate",
         .caption = "Rotate",
         .help = "with maxrects: a sprite may turn 90 degrees clockwise\n"
                 "(counter-clockwise with --format libgdx, which turns\n"
                 "sprites the other way)",
         .needs = SettingNeed{"algorithm", static_cast<int>(PackAlgorithm::MaxRects)},
         .member = member<&AtlasOptions::pack, &Pack::rotate>()},
        {.key = "effort",
         .caption = "Effort:",
         .kind = Choice,
         .valueName = "LEVEL",
         .help = "with maxrects: how hard the packing searches: fast,\n"
                 "normal (the default) or best (many more sheet sizes and\n"
                 "orders, the same result on any machine); rows ignores it",
         .choices = {"fast", "normal", "best"},
         .member = choice<&AtlasOptions::pack, &Pack::effort>()},
        {.key = "effort-time",
         .caption = "Effort time (s):",
         .kind = Factor,
         .valueName = "S",
         .help = "with --effort best: stop searching after S seconds (10)\n"
                 "even if the search is not done; only a safety, as a\n"
                 "search cut short may differ from machine to machine",
         .high = 3600,
         .member = member<&AtlasOptions::pack, &Pack::effortSeconds>()},
        {.key = "size",
         .caption = "Size:",
         .kind = Choice,
         .valueName = "auto",
         .help = "pack only: the smallest sheet that holds every sprite",
         .choices = {"canvas", "auto"},
         .firstIsLeftOut = true,
         .member = choice<&AtlasOptions::pack, &Pack::autoSize>()},
        {.key = "max-size",
         .caption = "Max size:",
         .kind = WholeNumber,
         .valueName = "N",
         .help = "with --size auto: the longest side (4096, at most 8192)",
         .low = 1,
         .high = kLargestSheetSide,
         .needs = SettingNeed{"size", 1},
         .member = member<&AtlasOptions::pack, &Pack::maxSide>()},
        {.key = "pot",
         .caption = "Power of two",
         .help = "with --size auto: both sides powers of two",
         .needs = SettingNeed{"size", 1},
         .member = member<&AtlasOptions::pack, &Pack::powerOfTwo>()},
        {.key = "square",
         .caption = "Square",
         .help = "with --size auto: a square sheet",
         .needs = SettingNeed{"size", 1},
         .member = member<&AtlasOptions::pack, &Pack::square>()},
        {.key = "scale",
         .caption = "Scale:",
         .kind = Factor,
         .valueName = "F",
         .help = "pack only: resample every image by F (0 < F <= 4) first",
         .high = 4,
         .member = member<&AtlasOptions::pack, &Pack::scale>()},
        {.key = "premultiply",
         .caption = "Premultiplied alpha",
         .help = "pack only: colour multiplied by alpha in the sheet",
         .member = member<&AtlasOptions::pack, &Pack::premultiply>()},
        {.key = "multipack",
         .caption = "Several sheets",
         .help = "pack only: what does not fit goes on OUTPUT-1.png, -2 ...",
         .member = member<&AtlasOptions::pack, &Pack::multipack>()},
        {.key = "texture-container",
         .caption = "Container:",
         .kind = Choice,
         .valueName = "C",
         .help = "with --texture: ktx2 (the default), ktx or dds",
         .choices = {"ktx", "ktx2", "dds"},
         .needsTextures = true,
         .member = choice<&AtlasOptions::pack, &Pack::textures, &TextureSettings::container>()},
        {.key = "texture-quality",
         .caption = "Encoding:",
         .kind = Choice,
         .valueName = "Q",
         .help = "with --texture: fast, medium (the default) or thorough",
         .choices = {"fast", "medium", "thorough"},
         .needsTextures = true,
         .member = choice<&AtlasOptions::pack, &Pack::textures, &TextureSettings::quality>()},
        {.key = "texture-srgb",
         .caption = "sRGB GPU pages",
         .help = "with --texture: the pages are marked sRGB",
         .needsTextures = true,
         .member = member<&AtlasOptions::pack, &Pack::textures, &TextureSettings::srgb>()},
        {.key = "texture-align",
         .caption = "Alignment:",
         .kind = Choice,
         .valueName = "none",
         .help = "with --texture: sprites packed as without it",
         .choices = {"blocks", "none"},
         .firstIsLeftOut = true,
         .needsTextures = true,
         .member = choice<&AtlasOptions::pack, &Pack::textures, &TextureSettings::alignment>()},
        {.key = "mipmaps",
         .caption = "Mipmaps",
         .help = "with --texture: each page with its mipmap levels down to\n"
                 "1x1; sprites then lie on a grid of 8x8 blocks",
         .needsTextures = true,
         .member = member<&AtlasOptions::pack, &Pack::textures, &TextureSettings::mipmaps>()},
        {.key = "png-level",
         .caption = "PNG level:",
         .kind = WholeNumber,
         .section = Png,
         .valueName = "N",
         .help = "deflate level, 0 (stored, fastest) to 9 (9); 10 to 12 are\n"
                 "slower still and a little smaller",
         .high = kMostDeflateLevel,
         .refusal = "PNG level must be 0 to 12",
         .member = member<&AtlasOptions::png, &PngOptions::level>()},
        {.key = "png-filter",
         .caption = "PNG filter:",
         .kind = Choice,
         .section = Png,
         .valueName = "FILTER",
         .help = "none (the default): no row filter; adaptive: libpng's\n"
                 "choice of filter per row, smaller for smooth art;\n"
                 "smallest: encodes both and keeps the smaller file",
         .choices = {"none", "adaptive", "smallest"},
         .refusal = "PNG filter must be none, adaptive or smallest",
         .member = choice<&AtlasOptions::png, &PngOptions::filter>(),
         .implied = filterOfOptimize},
        {.key = "png-optimize",
         .caption = "Smallest lossless PNG",
         .section = Png,
         .help = "the smallest lossless form of the same pixels: a palette,\n"
                 "grey or RGB where they allow; filter smallest unless given",
         .member = member<&AtlasOptions::png, &PngOptions::optimize>()},
        {.key = "strict",
         .caption = "Stop on any warning",
         .section = Common,
         .help = "any warning fails the run (exit 1) before a file is written",
         .member = member<&AtlasOptions::strict>()},
    };
    return rows;
}

std::string numberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string_view withoutColon(std::string_view caption) {
    if (caption.ends_with(':')) caption.remove_suffix(1);
    return caption;
}

// "rows or maxrects": what may be given.
std::string choiceList(const AtlasSetting& setting) {
    return orList(std::span(setting.choices).subspan(setting.firstIsLeftOut ? 1 : 0));
}

std::string whatItTakes(const AtlasSetting& setting) {
    switch (setting.kind) {
        case Switch:
            return "true or false";
        case WholeNumber:
            return "a whole number from " + numberText(setting.low) + " to " +
                   numberText(setting.high);
        case Factor:
            return "a factor above " + numberText(setting.low) + " and at most " +
                   numberText(setting.high);
        case Choice:
            return choiceList(setting);
        case Text:
            return "text";
    }
    return {};
}

std::string refusalText(const AtlasSetting& setting, std::string_view shown,
                        SettingWording wording) {
    const std::string given = ", not " + quoted(shown);
    if (!setting.refusal.empty()) return std::string(setting.refusal) + given;
    const std::string name = wording == SettingWording::CommandLine
                                 ? "option " + quoted("--" + std::string(setting.key))
                                 : quoted(withoutColon(setting.caption));
    return name + " takes " + whatItTakes(setting) + given;
}

AtlasFailure refused(const AtlasSetting& setting, std::string_view shown, SettingWording wording) {
    return failureOf(AtlasFailureKind::Refused, refusalText(setting, shown, wording));
}

bool inRange(const AtlasSetting& setting, double value) {
    if (setting.kind == Factor)
        return std::isfinite(value) && value > setting.low && value <= setting.high;
    return value >= setting.low && value <= setting.high;
}

// "--size auto" or "'Size: auto'".
std::string choiceName(const AtlasSetting& setting, int index, SettingWording wording) {
    const std::string_view name = setting.choices[static_cast<std::size_t>(index)];
    if (wording == SettingWording::CommandLine) {
        return "--" + std::string(setting.key) + " " + std::string(name);
    }
    return quoted(std::string(setting.caption) + " " + std::string(name));
}

bool isGiven(const std::vector<std::string_view>& given, std::string_view key) {
    for (std::string_view k : given) {
        if (k == key) return true;
    }
    return false;
}

}  // namespace

std::span<const AtlasSetting> atlasSettingTable() {
    return table();
}

const AtlasSetting* findAtlasSetting(std::string_view key) {
    for (const AtlasSetting& setting : table()) {
        if (setting.key == key) return &setting;
    }
    return nullptr;
}

std::string settingName(const AtlasSetting& setting, SettingWording wording) {
    if (wording == SettingWording::CommandLine) return "--" + std::string(setting.key);
    return quoted(withoutColon(setting.caption));
}

SettingValue impliedValue(const AtlasSetting& setting, const AtlasOptions& options) {
    if (setting.implied) return setting.implied(options);
    return setting.member.get(AtlasOptions{});
}

std::string settingText(const AtlasSetting& setting, const SettingValue& value) {
    if (const bool* on = std::get_if<bool>(&value)) return *on ? "true" : "false";
    if (const double* number = std::get_if<double>(&value)) return numberText(*number);
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    const int number = std::get<int>(value);
    if (setting.kind == Choice)
        return std::string(setting.choices[static_cast<std::size_t>(number)]);
    return std::to_string(number);
}

AtlasResult<SettingValue> settingFromText(const AtlasSetting& setting, std::string_view text,
                                          SettingWording wording) {
    const char* end = text.data() + text.size();
    switch (setting.kind) {
        case Switch:
            if (text == "true" || text == "false") return SettingValue(text == "true");
            break;
        case WholeNumber: {
            int value = 0;
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (ec == std::errc{} && ptr == end && inRange(setting, value)) {
                return SettingValue(value);
            }
            break;
        }
        case Factor: {
            double value = 0;
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (ec == std::errc{} && ptr == end && inRange(setting, value)) {
                return SettingValue(value);
            }
            break;
        }
        case Choice:
            for (std::size_t i = setting.firstIsLeftOut ? 1 : 0; i < setting.choices.size(); ++i) {
                if (setting.choices[i] == text) return SettingValue(static_cast<int>(i));
            }
            break;
        case Text:
            return SettingValue(std::string(text));
    }
    return refused(setting, text, wording);
}

AtlasResult<SettingValue> settingFromNumber(const AtlasSetting& setting,
                                            std::variant<long long, double> number,
                                            std::string_view shown, SettingWording wording) {
    if (const long long* whole = std::get_if<long long>(&number)) {
        const double value = static_cast<double>(*whole);
        if (setting.kind == WholeNumber && inRange(setting, value)) {
            return SettingValue(static_cast<int>(*whole));
        }
        if (setting.kind == Factor && inRange(setting, value)) return SettingValue(value);
    } else if (setting.kind == Factor && inRange(setting, std::get<double>(number))) {
        return SettingValue(std::get<double>(number));
    }
    return refused(setting, shown, wording);
}

void GivenSettings::give(const AtlasSetting& setting, const SettingValue& value) {
    setting.member.set(options, value);
    if (!isGiven(keys, setting.key)) keys.push_back(setting.key);
}

AtlasResult<void> checkSettingNeeds(GivenSettings& given, SettingWording wording) {
    AtlasOptions& options = given.options;
    for (const AtlasSetting& setting : table()) {
        if (!setting.needs || !isGiven(given.keys, setting.key)) continue;
        // A switch given as false asks for nothing.
        if (setting.member.get(options) == SettingValue(false)) continue;
        const AtlasSetting& needed = *findAtlasSetting(setting.needs->key);
        if (needed.member.get(options) != SettingValue(setting.needs->choice)) {
            const std::string name = settingName(setting, wording);
            return failureOf(AtlasFailureKind::Refused,
                             name + " needs " + choiceName(needed, setting.needs->choice, wording));
        }
    }
    for (const AtlasSetting& setting : table()) {
        if (setting.implied && !isGiven(given.keys, setting.key)) {
            setting.member.set(options, setting.implied(options));
        }
    }
    return {};
}

AtlasResult<void> checkTextureNeeds(const GivenSettings& given, bool withTextures,
                                    SettingWording wording) {
    if (withTextures) return {};
    for (const AtlasSetting& setting : table()) {
        if (!setting.needsTextures || !isGiven(given.keys, setting.key)) continue;
        if (setting.member.get(given.options) == SettingValue(false)) continue;
        return failureOf(
            AtlasFailureKind::Refused,
            settingName(setting, wording) + " needs " +
                (wording == SettingWording::CommandLine ? "--texture" : "a GPU texture format"));
    }
    return {};
}

std::string settingsHelp(SettingSection section) {
    std::string text;
    for (const AtlasSetting& setting : table()) {
        if (setting.section != section) continue;
        std::string option = "--" + std::string(setting.key);
        if (!setting.valueName.empty()) option += " " + std::string(setting.valueName);
        text += helpEntry(option, setting.help);
    }
    return text;
}

}  // namespace vorlim
