#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/huge_page_arena.h"
#include "cli/cli.h"
#include "io/interrupt_cleanup.h"

int main(int argc, char** argv) {
    // First, before any worker thread starts, so that all of them leave the signals to it.
    vorlim::removeTemporariesOnInterrupt();
    // A run ends, and everything it made goes with it.
    vorlim::useHugePageArena(true);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return vorlim::cli::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
