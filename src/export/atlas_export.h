#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace vorlim {

struct ExportPaths {
    std::string png;
    std::string xml;
};

// ".png" appended unless the path already has the extension png (any case); the XML beside it.
ExportPaths exportPathsFor(const std::string& chosenPath);

// The five entity replacements, then TAB/LF/CR as character references and the characters
// XML 1.0 forbids as U+FFFD.
std::string xmlEscape(std::string_view text);

// The whole TextureAtlas XML, CR LF line ends.
std::string textureAtlasXml(const ElementList& elements, const std::string& pngPath);

enum class ExportResult {
    Success,
    NothingToExport,
    CouldNotCreateImage,
    CouldNotDraw,
    PngWriteFailed,
    XmlWriteFailed,
};

// Composes every sprite at full size onto a transparent canvas-size image and writes the PNG,
// then the XML, each safely. Sprites whose file does not decode are skipped.
ExportResult exportAtlas(const Document& doc, const ExportPaths& paths);

}  // namespace vorlim
