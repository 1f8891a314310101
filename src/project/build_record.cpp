#include "project/build_record.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <variant>

#include "base/parallel_work.h"
#include "export/atlas_export.h"
#include "io/file_read.h"
#include "project/project_json.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;  // keys sorted, as records have always been written
using ReadJson = nlohmann::ordered_json;

constexpr std::uint64_t kLargestRecordBytes = std::uint64_t{64} << 20;

std::string hex(const XXH128_hash_t& hash) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                  static_cast<unsigned long long>(hash.low64));
    return text;
}

std::string absolutePath(const std::string& path) {
    return fs::absolute(path.empty() ? "." : path).lexically_normal().generic_string();
}

// Both made absolute first, so that an output spelled "d/../../x" is found where it was written.
std::string relativePath(const std::string& path, const std::string& folder) {
    return fs::path(absolutePath(path)).lexically_relative(absolutePath(folder)).generic_string();
}

Json stampJson(const std::string& path, const std::string& folder) {
    const std::optional<FileStamp> stamp = fileStamp(path);
    Json entry = {{"path", relativePath(path, folder)}};
    if (stamp) {
        entry["size"] = stamp->size;
        entry["modified"] = stamp->modifiedNanoseconds;
    }
    return entry;
}

using StatePtr = std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)>;

StatePtr newState() {
    StatePtr state(XXH3_createState(), &XXH3_freeState);
    XXH3_128bits_reset(state.get());
    return state;
}

// The warnings of a record, when every one of them reads.
std::optional<std::vector<AtlasWarning>> warningsOf(const ReadJson& record) {
    std::vector<AtlasWarning> warnings;
    const auto list = record.find("warnings");
    if (list == record.end()) return warnings;
    if (!list->is_array()) return std::nullopt;
    for (const ReadJson& entry : *list) {
        if (!entry.is_object()) return std::nullopt;
        const auto kind = entry.find("kind");
        const auto text = entry.find("text");
        if (kind == entry.end() || text == entry.end() || !kind->is_string() ||
            !text->is_string()) {
            return std::nullopt;
        }
        warnings.push_back({kind->get<std::string>(), text->get<std::string>()});
    }
    return warnings;
}

}  // namespace

std::optional<std::string> fileContentHash(const std::string& path) {
    if (pathKind(path) != PathKind::RegularFile) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const StatePtr state = newState();
    std::vector<char> piece(std::size_t{1} << 20);
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        XXH3_128bits_update(state.get(), piece.data(), static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) return std::nullopt;
    return hex(XXH3_128bits_digest(state.get()));
}

std::string bytesHash(std::span<const std::uint8_t> bytes) {
    return hex(XXH3_128bits(bytes.data(), bytes.size()));
}

std::vector<std::optional<std::string>> inputFileHashes(const std::vector<std::string>& inputs) {
    std::vector<std::optional<std::string>> files(inputs.size());
    parallelForEach(inputs.size(), [&](std::size_t i) { files[i] = fileContentHash(inputs[i]); });
    return files;
}

std::string buildInputHash(const std::string& settings, const std::vector<std::string>& inputs,
                           const std::vector<std::optional<std::string>>& files) {
    const StatePtr state = newState();
    const auto add = [&](const std::string& text) {
        // Lengths first, so that no two lists of texts hash alike.
        const std::uint64_t size = text.size();
        XXH3_128bits_update(state.get(), &size, sizeof size);
        XXH3_128bits_update(state.get(), text.data(), text.size());
    };
    add(VORLIM_VERSION);
    add(settings);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        add(inputs[i]);
        add(files[i].value_or("missing"));
    }
    return hex(XXH3_128bits_digest(state.get()));
}

std::string buildRecordPath(const std::string& output) {
    std::string png = exportPathsFor(output).png;
    png.resize(png.size() - 4);
    return png + ".vorlim-build";
}

std::optional<BuildRecord> upToDateRecord(const std::string& recordPath,
                                          const std::string& inputHash,
                                          const std::vector<std::string>& expected) {
    const auto bytes = readWholeFile(recordPath, kLargestRecordBytes);
    if (!bytes) return std::nullopt;
    auto parsed = parseProjectJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const ReadJson* record = std::get_if<ReadJson>(&parsed);
    if (!record || !record->is_object()) return std::nullopt;
    const auto inputs = record->find("inputs");
    if (inputs == record->end() || !inputs->is_string() || *inputs != inputHash) {
        return std::nullopt;
    }
    const auto files = record->find("files");
    if (files == record->end() || !files->is_array() || files->empty()) return std::nullopt;
    const std::string folder = fs::path(recordPath).parent_path().generic_string();
    BuildRecord found{inputHash, {}, {}};
    for (const ReadJson& file : *files) {
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string()) {
            return std::nullopt;
        }
        const std::string path =
            (fs::path(folder) / file["path"].get<std::string>()).lexically_normal().string();
        if (Json::parse(file.dump()) != stampJson(path, folder)) return std::nullopt;
        found.outputs.push_back(absolutePath(path));
    }
    for (const std::string& output : expected) {
        if (std::find(found.outputs.begin(), found.outputs.end(), absolutePath(output)) ==
            found.outputs.end()) {
            return std::nullopt;
        }
    }
    auto warnings = warningsOf(*record);
    if (!warnings) return std::nullopt;
    found.warnings = std::move(*warnings);
    return found;
}

FileWriteResult writeBuildRecord(const std::string& recordPath, const BuildRecord& record) {
    const std::string folder = fs::path(recordPath).parent_path().generic_string();
    Json files = Json::array();
    for (const std::string& output : record.outputs) files.push_back(stampJson(output, folder));
    Json root{{"inputs", record.inputHash}, {"files", files}};
    if (!record.warnings.empty()) {
        Json warnings = Json::array();
        for (const AtlasWarning& w : record.warnings) {
            warnings.push_back({{"kind", w.kind}, {"text", w.text}});
        }
        root["warnings"] = std::move(warnings);
    }
    std::string text;
    try {
        text = root.dump(1) + "\n";
    } catch (const Json::type_error&) {
        // A path that is not UTF-8: without a record the next build simply builds again.
        return {};
    }
    return writeFileAtomically(recordPath, text);
}

}  // namespace vorlim
