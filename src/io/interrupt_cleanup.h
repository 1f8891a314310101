#pragma once

#include <mutex>
#include <string>

namespace vorlim {

// Makes SIGHUP, SIGINT, SIGQUIT and SIGTERM remove the temporary and lock files of the writes in
// progress and end the process with status 128 + the signal's number. A set of files whose renames
// have begun is finished first, so that no pair on disk is left half replaced.
//
// Call it once, early in main() and before any other thread starts: it blocks the four signals in
// the calling thread, which every later thread inherits, and starts one thread that waits for
// them (sigwait), so nothing runs in a signal handler.
void removeTemporariesOnInterrupt();

// The files that an interrupted process must remove, kept by the file writer.
class InterruptCleanup {
  public:
    static void add(const std::string& path);
    static void remove(const std::string& path);
    // While it lives, an interruption waits: held around a file's creation and its registration,
    // and around the renames of a set.
    static std::unique_lock<std::recursive_mutex> holdOff();
};

}  // namespace vorlim
