#include "project/build_record.h"

#include <xxhash.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

#include "base/parallel_work.h"
#include "export/atlas_export.h"
#include "io/file_read.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uint64_t kLargestRecordBytes = std::uint64_t{64} << 20;

std::string hex(const XXH128_hash_t& hash) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                  static_cast<unsigned long long>(hash.low64));
    return text;
}

Json stampJson(const std::string& path, const std::string& folder) {
    const std::optional<FileStamp> stamp = fileStamp(path);
    Json entry = {
        {"path",
         fs::path(path).lexically_relative(folder.empty() ? "." : folder).generic_string()}};
    if (stamp) {
        entry["size"] = stamp->size;
        entry["modified"] = stamp->modifiedNanoseconds;
    }
    return entry;
}

}  // namespace

std::string buildInputHash(const std::string& settings, const std::vector<std::string>& inputs) {
    std::vector<std::optional<XXH128_hash_t>> files(inputs.size());
    parallelForEach(inputs.size(), [&](std::size_t i) {
        if (const auto bytes = readWholeFile(inputs[i])) {
            files[i] = XXH3_128bits(bytes->data(), bytes->size());
        }
    });
    XXH3_state_t* state = XXH3_createState();
    XXH3_128bits_reset(state);
    const auto add = [&](const std::string& text) {
        // Lengths first, so that no two lists of texts hash alike.
        const std::uint64_t size = text.size();
        XXH3_128bits_update(state, &size, sizeof size);
        XXH3_128bits_update(state, text.data(), text.size());
    };
    add(VORLIM_VERSION);
    add(settings);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        add(inputs[i]);
        add(files[i] ? hex(*files[i]) : "missing");
    }
    const std::string hash = hex(XXH3_128bits_digest(state));
    XXH3_freeState(state);
    return hash;
}

std::string buildRecordPath(const std::string& output) {
    std::string png = exportPathsFor(output).png;
    png.resize(png.size() - 4);
    return png + ".vorlim-build";
}

bool isUpToDate(const std::string& recordPath, const std::string& inputHash) {
    const auto bytes = readWholeFile(recordPath, kLargestRecordBytes);
    if (!bytes) return false;
    const Json record = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!record.is_object() || record.value("inputs", "") != inputHash) return false;
    const auto files = record.find("files");
    if (files == record.end() || !files->is_array() || files->empty()) return false;
    const std::string folder = fs::path(recordPath).parent_path().generic_string();
    for (const Json& file : *files) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string()) return false;
        const std::string path =
            (fs::path(folder) / file["path"].get<std::string>()).lexically_normal().string();
        if (stampJson(path, folder) != file) return false;
    }
    return true;
}

FileWriteResult writeBuildRecord(const std::string& recordPath, const BuildRecord& record) {
    const std::string folder = fs::path(recordPath).parent_path().generic_string();
    Json files = Json::array();
    for (const std::string& output : record.outputs) files.push_back(stampJson(output, folder));
    std::string text;
    try {
        text = Json{{"inputs", record.inputHash}, {"files", files}}.dump(1) + "\n";
    } catch (const Json::type_error&) {
        // A path that is not UTF-8: without a record the next build simply builds again.
        return {};
    }
    return writeFileAtomically(recordPath, text);
}

}  // namespace vorlim
