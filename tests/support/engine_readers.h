#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Runs tests/readers/read-atlas.mjs, the engines' own parsers under Node, on atlas data files.
namespace vorlim::test {

// Why the readers cannot run here (no Node, or not installed); empty when they can.
inline std::string engineReadersMissing(const std::filesystem::path& readersDir) {
    if (std::system("node --version >/dev/null 2>&1") != 0) {
        return "Node.js is not installed; the engine readers were not run";
    }
    if (!std::filesystem::is_directory(readersDir / "node_modules")) {
        return "the engine readers are not installed (npm ci in tests/readers); they were not run";
    }
    return {};
}

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What `reader` printed (its JSON, or its errors), reading `files` in order.
inline std::string readAtlasWith(const std::filesystem::path& readersDir, const std::string& reader,
                                 const std::vector<std::string>& files) {
    std::string command =
        "node " + shellQuoted((readersDir / "read-atlas.mjs").string()) + " " + reader;
    for (const std::string& file : files) command += " " + shellQuoted(file);
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

}  // namespace vorlim::test
