#include "cli/output_clash.h"

#include <ostream>

#include "cli/cli_messages.h"
#include "cli/quoted_text.h"
#include "document/io/file_identity.h"

namespace vorlim::cli {

bool reportOutputClash(std::span<const NamedOutput> outputs, std::span<const NamedOutput> inputs,
                       std::ostream& err) {
    std::vector<std::string> outputPaths, inputPaths;
    for (const NamedOutput& output : outputs) outputPaths.push_back(output.path);
    for (const NamedOutput& input : inputs) inputPaths.push_back(input.path);
    const std::optional<FileClash> clash = findFileClash(outputPaths, inputPaths);
    if (!clash) return false;
    const NamedOutput& output = outputs[clash->output];
    const NamedOutput& other = clash->otherIsInput ? inputs[clash->other] : outputs[clash->other];
    error(err) << "the " << output.what << " " << quoted(output.path);
    if (clash->otherIsInput) {
        err << " would overwrite the " << other.what << " " << quoted(other.path)
            << ", which the run reads";
    } else {
        err << " and the " << other.what << " " << quoted(other.path) << " are one file";
    }
    err << "; nothing was written\n";
    return true;
}

}  // namespace vorlim::cli
