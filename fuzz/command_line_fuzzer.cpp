// The input is the argument list, one argument per NUL-separated chunk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    auto parsed = vorlim::cli::parseCommandLine(args);
    if (auto* error = std::get_if<vorlim::cli::UsageError>(&parsed)) {
        // Usage errors are one line on stderr.
        if (error->message.empty() || error->message.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
