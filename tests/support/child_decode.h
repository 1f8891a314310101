#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <span>

#include "document/codecs/image_codecs.h"

namespace vorlim::test {

struct ChildDecode {
    bool decoded = true;  // for runInChild: what the work returned
    int width = 0, height = 0;
    long peakGrowthKb = -1;  // -1: the child did not report
};

// Runs `work` in a child process, so that its peak memory is its own. `work` returns a
// ChildDecode whose peakGrowthKb is filled in here.
template <typename Work>
ChildDecode runInChild(const Work& work) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        ChildDecode outcome = work();
        getrusage(RUSAGE_SELF, &after);
        outcome.peakGrowthKb = after.ru_maxrss - before.ru_maxrss;
        const ssize_t written = write(channel[1], &outcome, sizeof outcome);
        _exit(written == sizeof outcome ? 0 : 1);
    }
    close(channel[1]);
    ChildDecode outcome;
    if (read(channel[0], &outcome, sizeof outcome) != sizeof outcome) outcome = {};
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return outcome;
}

inline ChildDecode outcomeOf(const std::optional<Image>& image) {
    return {image.has_value(), image ? image->width : 0, image ? image->height : 0, -1};
}

inline ChildDecode decodeInChild(std::span<const std::uint8_t> bytes) {
    return runInChild([bytes] { return outcomeOf(decodeImage(bytes)); });
}

}  // namespace vorlim::test
