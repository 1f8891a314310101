#include "document/sprite_extras.h"

#include "base/path_text.h"
#include "document/nine_patch.h"
#include "image/codecs/image_codecs.h"

namespace vorlim {

bool isNinePatchPath(std::string_view path) {
    constexpr std::string_view kSuffix = ".9.png";
    const std::string_view name = fileNameOf(path);
    if (name.size() <= kSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        const char c =
            end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != kSuffix[i]) return false;
    }
    return true;
}

std::optional<Image> loadSpritePicture(const std::string& path) {
    std::optional<Image> decoded = loadImageFile(path);
    if (!decoded || !isNinePatchPath(path)) return decoded;
    return withoutMarkerBorder(*decoded);
}

}  // namespace vorlim
