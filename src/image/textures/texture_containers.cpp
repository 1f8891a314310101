#include "image/textures/texture_containers.h"

namespace vorlim {

std::optional<TextureContainer> textureContainerNamed(std::string_view name) {
    if (name == "ktx") return TextureContainer::Ktx;
    if (name == "ktx2") return TextureContainer::Ktx2;
    if (name == "dds") return TextureContainer::Dds;
    return std::nullopt;
}

std::string_view textureContainerName(TextureContainer container) {
    switch (container) {
        case TextureContainer::Ktx:
            return "ktx";
        case TextureContainer::Ktx2:
            return "ktx2";
        case TextureContainer::Dds:
            return "dds";
    }
    return "ktx2";
}

TextureFileResult textureFileBytes(TextureContainer container, const TextureFile& file) {
    if (file.levels.empty()) return {{}, "the page has no image"};
    switch (container) {
        case TextureContainer::Ktx:
            return ktxFileBytes(file);
        case TextureContainer::Ktx2:
            return ktx2FileBytes(file);
        case TextureContainer::Dds:
            return ddsFileBytes(file);
    }
    return {{}, "unknown container"};
}

}  // namespace vorlim
