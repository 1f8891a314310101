#pragma once

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <csignal>
#include <cstdint>
#include <new>
#include <span>

#include "image/codecs/image_codecs.h"

namespace vorlim::test {

struct ChildDecode {
    bool decoded = true;  // for runInChild: what the work returned
    int width = 0, height = 0;
    long peakGrowthKb = -1;  // -1: the child did not report
};

// A child that has not answered by then is taken to hang and is killed.
inline constexpr int kChildTimeoutMs = 240'000;

// Runs `work` in a child process, so that its peak memory is its own. `work` returns a
// ChildDecode whose peakGrowthKb is filled in here; -1 there means the child failed or hung.
template <typename Work>
ChildDecode runInChild(const Work& work) {
    // A thread alive at the fork may hold a lock (the sanitizers' allocator's among them) that
    // nobody in the child will ever release; the worker threads are ended first and come back
    // when next needed.
    tbb::task_scheduler_handle workers{tbb::attach{}};
    if (!tbb::finalize(workers, std::nothrow)) return {};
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
    pollfd answer{channel[0], POLLIN, 0};
    if (poll(&answer, 1, kChildTimeoutMs) != 1 ||
        read(channel[0], &outcome, sizeof outcome) != sizeof outcome) {
        kill(child, SIGKILL);
        outcome = {};
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return outcome;
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// AddressSanitizer writes the shadow of every large allocation, an eighth of its size, even
// where the program never touches it: what reserving `bytes` of address space costs in a
// sanitizer build alone.
inline long sanitizerShadowKb(std::uint64_t bytes) {
    return kAddressSanitizer ? static_cast<long>(bytes / 8 / 1024) : 0;
}

inline ChildDecode outcomeOf(const std::optional<Image>& image) {
    return {image.has_value(), image ? image->width : 0, image ? image->height : 0, -1};
}

inline ChildDecode decodeInChild(std::span<const std::uint8_t> bytes) {
    return runInChild([bytes] { return outcomeOf(decodeImage(bytes)); });
}

}  // namespace vorlim::test
