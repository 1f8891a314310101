#include "atlas/output_clash.h"

#include <vector>

#include "base/quoted_text.h"
#include "io/file_identity.h"

namespace vorlim {

AtlasResult<void> checkOutputsApart(std::span<const NamedFile> outputs,
                                    std::span<const NamedFile> inputs) {
    std::vector<std::string> outputPaths, inputPaths;
    for (const NamedFile& output : outputs) outputPaths.push_back(output.path);
    for (const NamedFile& input : inputs) inputPaths.push_back(input.path);
    const std::optional<FileClash> clash = findFileClash(outputPaths, inputPaths);
    if (!clash) return {};
    const NamedFile& output = outputs[clash->output];
    const NamedFile& other = clash->otherIsInput ? inputs[clash->other] : outputs[clash->other];
    std::string message = "the " + output.what + " " + quoted(output.path);
    if (clash->otherIsInput) {
        message += " would overwrite the " + other.what + " " + quoted(other.path) +
                   ", which the run reads";
    } else {
        message += " and the " + other.what + " " + quoted(other.path) + " are one file";
    }
    return failureOf(AtlasFailureKind::Refused, message + "; nothing was written");
}

}  // namespace vorlim
