#include "io/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace vorlim {

namespace {

std::recursive_mutex& registryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<std::string>& registeredPaths() {
    static std::vector<std::string> paths;
    return paths;
}

sigset_t interruptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    // A closed terminal (SIGHUP) and Ctrl+\ (SIGQUIT) end a run as surely as Ctrl+C does.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&signals, signal);
    return signals;
}

[[noreturn]] void waitForInterrupt(sigset_t signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    // Not a signal handler: this thread may take the lock and wait for a commit to end.
    registryMutex().lock();
    for (const std::string& path : registeredPaths()) ::unlink(path.c_str());
    ::_exit(128 + signal);
}

}  // namespace

void removeTemporariesOnInterrupt() {
    const sigset_t signals = interruptSignals();
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    try {
        std::thread(waitForInterrupt, signals).detach();
    } catch (const std::system_error&) {
        // No thread to take them: the signals end the process as they would have.
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    }
}

void InterruptCleanup::add(const std::string& path) {
    const std::lock_guard lock(registryMutex());
    registeredPaths().push_back(path);
}

void InterruptCleanup::remove(const std::string& path) {
    const std::lock_guard lock(registryMutex());
    std::vector<std::string>& paths = registeredPaths();
    const auto found = std::find(paths.begin(), paths.end(), path);
    if (found != paths.end()) paths.erase(found);
}

std::unique_lock<std::recursive_mutex> InterruptCleanup::holdOff() {
    return std::unique_lock(registryMutex());
}

}  // namespace vorlim
