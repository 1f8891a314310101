#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorlim::cli {

inline constexpr int kDefaultCanvasSide = 1024;

struct ShowHelp {};
struct ShowVersion {};

struct ExportCommand {
    std::string layoutPath;
    std::string output;
    int canvasSide = kDefaultCanvasSide;
};

struct PackCommand {
    std::vector<std::string> imagePaths;
    std::string output;
    std::optional<std::string> layoutPath;
    int canvasSide = kDefaultCanvasSide;
};

using Options = std::variant<ShowHelp, ShowVersion, ExportCommand, PackCommand>;

struct UsageError {
    std::string message;  // one line, without the program name
};

// Reads the arguments after the program name. Does no work and touches no file.
std::variant<Options, UsageError> parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

}  // namespace vorlim::cli
