#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/editor.h"

namespace vorlim {

// The file name without its folder and extension: "hero.run.png" -> "hero.run", ".png" -> ".png".
std::string fileNameWithoutExtension(std::string_view path);
// The same of systemFileNameOf(path): a backslash is part of the name.
std::string systemFileNameWithoutExtension(std::string_view path);

// Appends a selected sprite at the image's natural size; false (nothing changes) when the path
// is empty or does not decode.
bool addSpriteFromFile(Editor& editor, const std::string& path);

// A 9-patch image that an Add left out: its path and why its markers do not read.
struct RefusedNinePatch {
    std::string path;
    std::string reason;
    friend bool operator==(const RefusedNinePatch&, const RefusedNinePatch&) = default;
};

// addSpriteFromFile for each path in order; true when at least one sprite was added. Paths that
// did not decode are appended to `skipped` when it is given. The caller arranges afterwards.
// The files not yet cached, and every 9-patch image (for its markers), are decoded together
// first, through the editor's long work: a cancel there adds nothing and returns false.
// Those of them that did not decode because memory ran out go to `outOfMemory` instead when it is
// given. A 9-patch image's sprite is named without its ".9" and gets the borders and padding its
// markers give; one whose markers do not read is not added, and goes to `refused` (once) when it
// is given.
bool addImageFiles(Editor& editor, const std::vector<std::string>& paths,
                   std::vector<std::string>* skipped = nullptr,
                   std::vector<std::string>* outOfMemory = nullptr,
                   std::vector<RefusedNinePatch>* refused = nullptr);

}  // namespace vorlim
