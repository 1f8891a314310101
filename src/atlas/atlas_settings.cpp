#include "atlas/atlas_settings.h"

#include <algorithm>

#include "atlas/atlas_setting_table.h"
#include "base/quoted_text.h"
#include "base/utf8_text.h"
#include "export/atlas_export.h"

namespace vorlim {

AtlasResult<void> checkWritableNames(const AtlasData& data, const FormatOptions& options) {
    for (const AtlasFormat* format : options.formats) {
        if (!format->holdsName) continue;
        const auto refused = [&](const std::string& name, std::string_view what) {
            return failureOf(AtlasFailureKind::Refused, "the " + std::string(format->name) +
                                                            " format cannot hold the " +
                                                            std::string(what) + " " + quoted(name) +
                                                            ": " + std::string(format->nameRule));
        };
        for (const AtlasSheet& sheet : data.sheets) {
            if (format->holdsImageName && !format->holdsImageName(sheet.imageFileName)) {
                return refused(sheet.imageFileName, "image name");
            }
        }
        for (const AtlasFrame& frame : data.frames) {
            if (!format->holdsName(frame.name)) return refused(frame.name, "sprite name");
        }
        for (const AtlasAnimation& animation : data.animations) {
            if (format->writesAnimations && !format->holdsName(animation.name)) {
                return refused(animation.name, "animation name");
            }
        }
    }
    return {};
}

std::string changedXmlName(const AtlasData& data, const FormatOptions& options) {
    const auto xml = std::find_if(options.formats.begin(), options.formats.end(),
                                  [](const AtlasFormat* format) { return format->namesInXml; });
    if (xml == options.formats.end()) return {};
    for (const AtlasFrame& frame : data.frames) {
        // Bytes that are not UTF-8 are replaced in every format; only XML's own losses count.
        const std::string text = sanitizeUtf8(frame.name);
        const auto replaced = [](const std::string& t) {
            std::size_t n = 0;
            for (auto at = t.find(kReplacementCharacter); at != std::string::npos;
                 at = t.find(kReplacementCharacter, at + 1)) {
                ++n;
            }
            return n;
        };
        if (replaced(xmlEscape(text)) != replaced(text)) {
            return "the " + std::string((*xml)->name) + " format writes the sprite name " +
                   quoted(text) + " with U+FFFD in place of the characters XML cannot hold";
        }
    }
    return {};
}

AtlasResult<RotationDirection> sheetRotation(const FormatOptions& options, SettingWording wording) {
    const bool window = wording == SettingWording::Window;
    const std::string rotate = settingName(*findAtlasSetting("rotate"), wording);
    // A template turns sprites clockwise, as free-tex-packer's templates expect.
    std::vector<AtlasFormat> templates;
    for (const TemplateChoice& choice : options.templates) {
        AtlasFormat& format = templates.emplace_back();
        format.name = choice.path;
        format.rotation = RotationDirection::Clockwise;
    }
    std::vector<const AtlasFormat*> all = options.formats;
    for (const AtlasFormat& format : templates) all.push_back(&format);
    // Nothing is written that reads the turn.
    if (all.empty()) return RotationDirection::Clockwise;
    const AtlasFormat* first = all.front();
    for (const AtlasFormat* format : all) {
        if (!format->canRotate) {
            return failureOf(AtlasFailureKind::Refused,
                             "the " + std::string(format->name) + " format " +
                                 std::string(format->whyNoRotation) +
                                 (window ? "; untick " : "; leave out ") + rotate);
        }
        if (format->rotation != first->rotation) {
            const std::string both = quoted(first->name) + " and " + quoted(format->name);
            return failureOf(AtlasFailureKind::Refused,
                             rotate + " cannot serve " + both +
                                 " at once: they turn sprites opposite ways; " +
                                 (window ? "untick " + rotate + " or one of " + both
                                         : "write them in two runs"));
        }
    }
    return first->rotation;
}

std::string_view dataFileKind(const AtlasDataFile& file) {
    return file.format == &atlasFormats().front() ? "atlas XML" : "atlas data";
}

FormatOptions defaultFormatOptions() {
    FormatOptions options;
    options.formats.push_back(&atlasFormats().front());
    return options;
}

}  // namespace vorlim
