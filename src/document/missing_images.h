#pragma once

#include <string>
#include <vector>

#include "document/editor.h"

namespace vorlim {

// A source file that no sprite's picture came from: gone, moved or unreadable.
struct MissingImage {
    std::string path;
    std::vector<int> sprites;  // the elements that use it, in list order
};

// Every non-empty source path without an ImageCache entry, in order of first use.
std::vector<MissingImage> missingImages(const Document& doc);

// A source path pointed at another file.
struct Relink {
    std::string from;
    std::string to;
};

// For each missing image, the file of its name in `folder`, where there is a regular file of
// that name (after links); the others are left out.
std::vector<Relink> relinksInFolder(const std::vector<MissingImage>& missing,
                                    const std::string& folder);

// Points every sprite of each `from` at its `to`, whose file is decoded anew even when the
// cache holds it, and records one undo step for all of them; the sprites keep their place and
// size. A relink whose new file does not decode changes nothing and is left out of the result.
std::vector<Relink> relinkImages(Editor& editor, const std::vector<Relink>& relinks);

}  // namespace vorlim
