#include <string_view>

#include "base/path_text.h"
#include "document/image_import.h"
#include "export/atlas_export.h"

namespace vorlim {

namespace {

bool hasPngExtension(std::string_view path) {
    const std::optional<std::string_view> extension = fileExtensionOf(path);
    return extension && equalsIgnoringAsciiCase(*extension, "png");
}

}  // namespace

ExportPaths exportPathsFor(const std::string& chosenPath) {
    ExportPaths paths;
    paths.png = hasPngExtension(chosenPath) ? chosenPath : chosenPath + ".png";
    const std::string_view png = paths.png;
    const std::string_view folder = png.substr(0, png.size() - fileNameOf(png).size());
    paths.xml = std::string(folder) + fileNameWithoutExtension(png) + ".xml";
    return paths;
}

}  // namespace vorlim
