#include "io/folder_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "base/name_patterns.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;

using FolderIdentity = std::pair<dev_t, ino_t>;

bool matchesAny(const std::vector<std::string>& patterns, std::string_view relative) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return globMatches(p, relative); });
}

class Scan {
  public:
    Scan(const FolderFilter& filter, FolderScan& result) : filter_(filter), result_(result) {}

    void folder(const fs::path& path, const std::string& relative) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            result_.unreadable.push_back(path.string());
            return;
        }
        if (!visited_.insert({info.st_dev, info.st_ino}).second) return;
        std::error_code error;
        fs::directory_iterator entries(path, error);
        if (error) {
            result_.unreadable.push_back(path.string());
            return;
        }
        result_.folders.push_back(path.string());
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            if (++seen_ > kMostScannedEntries) {
                result_.tooMany = true;
                return;
            }
            entry(*entries, relative);
        }
        if (error) result_.unreadable.push_back(path.string());
    }

  private:
    void entry(const fs::directory_entry& entry, const std::string& folderRelative) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') return;
        const std::string relative = folderRelative.empty() ? name : folderRelative + "/" + name;
        std::error_code error;
        // Follows links: a link to nothing is neither.
        const fs::file_status status = entry.status(error);
        if (error || status.type() == fs::file_type::not_found) {
            result_.unreadable.push_back(entry.path().string());
        } else if (fs::is_directory(status)) {
            folder(entry.path(), relative);
        } else if (fs::is_regular_file(status) && kept(name, relative)) {
            result_.files.push_back({entry.path().string(), relative});
        }
    }

    bool kept(std::string_view name, std::string_view relative) const {
        if (filter_.accepts && !filter_.accepts(name)) return false;
        if (!filter_.include.empty() && !matchesAny(filter_.include, relative)) return false;
        return !matchesAny(filter_.exclude, relative);
    }

    const FolderFilter& filter_;
    FolderScan& result_;
    std::set<FolderIdentity> visited_;
    std::size_t seen_ = 0;
};

}  // namespace

FolderScan scanFolder(const std::string& folder, const FolderFilter& filter) {
    FolderScan result;
    Scan(filter, result).folder(fs::path(folder), "");
    std::sort(result.files.begin(), result.files.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  return naturalLess(a.relative, b.relative);
              });
    return result;
}

}  // namespace vorlim
