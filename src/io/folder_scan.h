#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlim {

// Which files of a folder a scan keeps, by their path relative to it ("ui/ok.png").
struct FolderFilter {
    std::vector<std::string> include;  // globMatches patterns; none: every file
    std::vector<std::string> exclude;  // a file matching one is left out, included or not
    // The file name's own test (an image's extension, say); none: every file
    std::function<bool(std::string_view name)> accepts;
};

struct FolderEntry {
    std::string path;      // the folder's path joined with `relative`
    std::string relative;  // '/' between its parts
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

struct FolderScan {
    std::vector<FolderEntry> files;    // naturalLess by `relative`
    std::vector<std::string> folders;  // the folder and every subfolder read, for a watch
    // Entries that could not be read (a folder without permission, a link to nothing), each
    // once; the scan goes on past them.
    std::vector<std::string> unreadable;
    bool tooMany = false;  // it stopped at kMostScannedEntries
};

// A scan looks at no more entries than this, so that a folder of the whole disk ends.
inline constexpr std::size_t kMostScannedEntries = 1'000'000;

// Every file below `folder`, subfolders included, that passes `filter`. Links are followed; a
// folder reached a second time (through a link, or a link back up) is not read again, so the
// scan ends. Hidden entries (".git") are left out. A missing or unreadable `folder` gives an
// empty scan with it in `unreadable`.
FolderScan scanFolder(const std::string& folder, const FolderFilter& filter);

}  // namespace vorlim
