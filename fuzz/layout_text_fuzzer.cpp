#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/layout_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vorlim::ElementList first = vorlim::parseLayoutText(text);
    // Whatever was read must survive a write and a read: same sprites, tags and strings.
    std::string written = vorlim::serializeLayout(first);
    for (char c : written) {
        if (static_cast<unsigned char>(c) > 0x7f) __builtin_trap();
    }
    vorlim::ElementList second = vorlim::parseLayoutText(written);
    if (first.size() != second.size()) __builtin_trap();
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].tag != second[i].tag || first[i].name != second[i].name ||
            first[i].sourcePath != second[i].sourcePath ||
            (first[i].lockAspect != 0) != (second[i].lockAspect != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
