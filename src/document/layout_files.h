#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/editor.h"

namespace vorlim {

// Whether the file name ends in ".layout", in any letter case.
bool hasLayoutExtension(std::string_view path);

// "level1" -> "level1.layout", "level1.txt" -> "level1.txt.layout", "level1.LAYOUT" unchanged.
std::string layoutSavePath(const std::string& chosenPath);

// The largest layout file read: a million sprites, each with a path and a name of a hundred
// characters, take a quarter of it. A larger file is refused unread.
inline constexpr std::uint64_t kMaxLayoutFileBytes = std::uint64_t{256} << 20;

// The bytes of a layout file; none when it cannot be read (see readWholeFile) or is larger than
// kMaxLayoutFileBytes.
std::optional<std::vector<std::uint8_t>> readLayoutFileBytes(const std::string& path);

enum class LayoutReadResult { Loaded, NothingToRead, CouldNotRead, Cancelled };

// Opens a layout file into the editor: NothingToRead (missing, folder or empty file; nothing
// changes), CouldNotRead (the file exists but cannot be read or is too large; nothing
// changes), Cancelled (the user stopped the decoding of its images; nothing changes), or
// Loaded (the document was replaced through loadLayoutText and the undo history restarted
// from it).
LayoutReadResult readLayoutFile(Editor& editor, const std::string& path);

// Writes serializeLayout of the document to `path` safely; false when it cannot be written (any
// existing file is then left as it was).
bool writeLayoutFile(const Editor& editor, const std::string& path);

// New: empties the document and restarts the undo history (the confirmation is the caller's).
void resetToEmptyLayout(Editor& editor);

}  // namespace vorlim
