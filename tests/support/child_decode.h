#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <span>

#include "document/codecs/image_codecs.h"

namespace vorlim::test {

struct ChildDecode {
    bool decoded = true;
    int width = 0, height = 0;
    long peakGrowthKb = -1;  // -1: the child did not report
};

// Decodes in a child process so that its peak memory is its own.
inline ChildDecode decodeInChild(std::span<const std::uint8_t> bytes) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const std::optional<Image> image = decodeImage(bytes);
        getrusage(RUSAGE_SELF, &after);
        const ChildDecode outcome{image.has_value(), image ? image->width : 0,
                                  image ? image->height : 0, after.ru_maxrss - before.ru_maxrss};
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

}  // namespace vorlim::test
