#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/editor.h"

namespace vorlim {

// The LayoutText of the elements: one CR LF-terminated line per element, plain ASCII.
std::string serializeLayout(const ElementList& elements);

// The text of a layout file's bytes: everything before the first zero byte, as the editor reads it.
std::string_view layoutTextOf(const std::vector<std::uint8_t>& fileBytes);

// Parses a LayoutText into elements without touching any document (used by the reader and by
// headless tools). Never fails: odd lines give zero-valued fields.
ElementList parseLayoutText(std::string_view text);

// Replaces the document's elements and image cache with what `text` describes, then refreshes
// the views (sprite list, property panel hidden, canvas, Delete disabled). Records no snapshot.
// The images are decoded first, through the editor's long work; a cancel there leaves the
// document as it was and returns false.
bool loadLayoutText(Editor& editor, std::string_view text);

// Number and string field forms, exposed for tests and other writers.
std::string formatLayoutNumber(float value);
float parseLayoutDecimal(std::string_view field);
std::string encodeLayoutString(std::string_view utf8);
// The field's bytes up to the first zero byte, as they are (a path's bytes need not be UTF-8).
std::string decodeLayoutBytes(std::string_view field);
// The same bytes made valid UTF-8: each maximal ill-formed subpart becomes U+FFFD.
std::string decodeLayoutString(std::string_view field);

}  // namespace vorlim
