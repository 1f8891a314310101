#include <string_view>

#include "document/image_import.h"
#include "export/atlas_export.h"

namespace vorlim {

namespace {

std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool hasPngExtension(std::string_view path) {
    const std::string_view fileName = path.substr(fileNameStart(path));
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.find(' ') != std::string_view::npos) return false;
    if (extension.size() != 3) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(extension[0]) == 'p' && lower(extension[1]) == 'n' && lower(extension[2]) == 'g';
}

}  // namespace

ExportPaths exportPathsFor(const std::string& chosenPath) {
    ExportPaths paths;
    paths.png = hasPngExtension(chosenPath) ? chosenPath : chosenPath + ".png";
    const std::string_view png = paths.png;
    paths.xml =
        std::string(png.substr(0, fileNameStart(png))) + fileNameWithoutExtension(png) + ".xml";
    return paths;
}

}  // namespace vorlim
