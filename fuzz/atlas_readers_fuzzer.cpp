#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "export/data_template.h"
#include "export/template_data.h"
#include "import/atlas_format_readers.h"
#include "import/atlas_readers.h"

// The first byte picks the reader a name would pick; the rest is the file, also read as one of
// Godot's resources. Whatever a reader accepts must hold numbers in their bounds, and be
// rendered by a template without harm.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::string_view kNames[] = {"a.json", "a.xml", "a.atlas", "a.tpsheet"};
    const std::string_view name = kNames[data[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto parsed = vorlim::parseAtlasText(text, name);
    if (auto* atlas = std::get_if<vorlim::AtlasData>(&parsed)) {
        for (const vorlim::AtlasFrame& frame : atlas->frames) {
            if (frame.width < 0 || frame.height < 0 || frame.sheet >= atlas->sheets.size() ||
                frame.x > vorlim::kLargestAtlasCoordinate ||
                frame.x < -vorlim::kLargestAtlasCoordinate) {
                __builtin_trap();
            }
        }
        (void)vorlim::frameOutsideSheet(*atlas);
        if (!atlas->sheets.empty()) (void)vorlim::templateData(*atlas, 0, ".json");
    }
    auto resource = vorlim::parseGodotResource(text, "a");
    if (auto* read = std::get_if<std::optional<vorlim::GodotResource>>(&resource); read && *read) {
        const vorlim::AtlasFrame& frame = (*read)->frame;
        if (frame.width < 0 || frame.height < 0 || frame.sourceWidth < frame.width ||
            frame.sourceHeight < frame.height) {
            __builtin_trap();
        }
    }
    // The same bytes as a template.
    auto parsedTemplate = vorlim::DataTemplate::parse(text, vorlim::templateSchema());
    if (auto* compiled = std::get_if<vorlim::DataTemplate>(&parsedTemplate)) {
        (void)compiled->render(vorlim::templateSchema());
    }
    return 0;
}
