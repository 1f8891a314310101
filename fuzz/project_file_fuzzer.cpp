#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto project = vorlim::parseProjectText(text, "proj");
    if (project) {
        // Whatever was read is written as a file that reads back.
        if (const auto written = vorlim::projectFileText(*project, "proj")) {
            if (!vorlim::parseProjectText(*written, "proj")) {
                __builtin_trap();
            }
        }
    } else if (project.failure().message.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
