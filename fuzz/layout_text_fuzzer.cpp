#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/editor.h"
#include "document/layout_text.h"

namespace {

bool sameStrings(const vorlim::ElementList& a, const vorlim::ElementList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].tag != b[i].tag || a[i].name != b[i].name || a[i].sourcePath != b[i].sourcePath ||
            (a[i].lockAspect != 0) != (b[i].lockAspect != 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vorlim::ElementList first = vorlim::parseLayoutText(text);
    // Whatever was read must survive a write and a read: same sprites, tags and strings.
    std::string written = vorlim::serializeLayout(first);
    for (char c : written) {
        if (static_cast<unsigned char>(c) > 0x7f) __builtin_trap();
    }
    vorlim::ElementList second = vorlim::parseLayoutText(written);
    if (!sameStrings(first, second)) __builtin_trap();

    // Opening it into an editor: the paths are cleared so the fuzzer never reads files from disk,
    // so every sprite is drawn as a placeholder and nothing enters the image cache.
    for (auto& element : first) element.sourcePath.clear();
    vorlim::Editor editor;
    vorlim::loadLayoutText(editor, vorlim::serializeLayout(first));
    if (!sameStrings(editor.doc.elements, first) || !editor.doc.imageCache.empty()) {
        __builtin_trap();
    }
    return 0;
}
