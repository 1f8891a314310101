#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto project = vorlim::parseProjectText(text, "proj");
    if (const auto* read = std::get_if<vorlim::Project>(&project)) {
        // Whatever was read is written as a file that reads back.
        if (const auto written = vorlim::projectFileText(*read, "proj")) {
            if (!std::holds_alternative<vorlim::Project>(
                    vorlim::parseProjectText(*written, "proj"))) {
                __builtin_trap();
            }
        }
    } else if (std::get<std::string>(project).empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
