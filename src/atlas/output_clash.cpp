#include "atlas/output_clash.h"

#include <algorithm>
#include <vector>

#include "atlas/atlas_options.h"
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

AtlasResult<void> outsideBounds(std::span<const NamedFile> outputs,
                                std::span<const NamedFile> inputs, const FileBounds& bounds,
                                SettingWording wording) {
    const bool window = wording == SettingWording::Window;
    const auto outside = [](std::span<const NamedFile> files, const std::string& folder) {
        return std::find_if(files.begin(), files.end(),
                            [&](const NamedFile& file) { return !liesInside(file.path, folder); });
    };
    const auto folderText = [](const std::string& folder) {
        return quoted(folder.empty() ? "." : folder);
    };
    if (bounds.outputsIn) {
        if (const auto file = outside(outputs, *bounds.outputsIn); file != outputs.end()) {
            return failureOf(
                AtlasFailureKind::Refused,
                "the " + file->what + " " + quoted(file->path) +
                    " would be written outside the project's folder " +
                    folderText(*bounds.outputsIn) + " (after links); " +
                    (window ? "choose an " + atlasOptionName("output", wording) + " inside it"
                            : "-o or --allow-outside writes there") +
                    "; nothing was written");
        }
    }
    if (bounds.inputsIn) {
        if (const auto file = outside(inputs, *bounds.inputsIn); file != inputs.end()) {
            return failureOf(AtlasFailureKind::Refused,
                             "the " + file->what + " " + quoted(file->path) +
                                 " lies outside the project's folder " +
                                 folderText(*bounds.inputsIn) + " (after links), which " +
                                 (window ? "the build" : "--inputs-inside") +
                                 " refuses; nothing was written");
        }
    }
    return {};
}

}  // namespace vorlim
