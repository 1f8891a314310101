#include "io/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/parallel_work.h"
#include "io/write_paths.h"

namespace vorlim {

namespace {

// Where writing `path` would put the file.
std::filesystem::path placeOf(const std::string& path) {
    const std::string followed = write_detail::followLinks(path).value_or(path);
    std::error_code error;
    std::filesystem::path place =
        std::filesystem::weakly_canonical(std::filesystem::absolute(followed, error), error);
    return error ? std::filesystem::path(followed).lexically_normal() : place;
}

std::optional<std::string> inodeKey(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return "i" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Equal for two paths exactly when namesSameFile says they are one file: a file that exists is
// known by its inode, one that does not yet by its place, and the two kinds never meet.
std::string identityKey(const std::string& path) {
    if (std::optional<std::string> inode = inodeKey(path)) return *inode;
    return "p" + placeOf(path).string();
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
    return identityKey(a) == identityKey(b);
}

bool liesInside(const std::string& path, const std::string& folder) {
    const std::filesystem::path place = placeOf(path);
    const std::filesystem::path base = placeOf(folder.empty() ? "." : folder);
    const std::filesystem::path below = place.lexically_relative(base);
    return !below.empty() && *below.begin() != "..";
}

std::optional<FileClash> findFileClash(std::span<const std::string> outputs,
                                       std::span<const std::string> inputs) {
    // A pack names thousands of inputs; their lookups run on every thread.
    std::vector<std::optional<std::string>> inodes(inputs.size());
    constexpr std::size_t kInputsATask = 64;
    parallelForEachIn(inputs.size(), kInputsATask,
                      [&](std::size_t i) { inodes[i] = inodeKey(inputs[i]); });
    std::unordered_map<std::string, std::size_t> inputAt;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inodes[i]) inputAt.emplace(*inodes[i], i);
    }
    std::unordered_map<std::string, std::size_t> outputAt;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string key = identityKey(outputs[i]);
        if (const auto earlier = outputAt.find(key); earlier != outputAt.end()) {
            return FileClash{i, earlier->second, false};
        }
        if (const auto input = inputAt.find(key); input != inputAt.end()) {
            return FileClash{i, input->second, true};
        }
        outputAt.emplace(key, i);
    }
    return std::nullopt;
}

}  // namespace vorlim
