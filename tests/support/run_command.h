#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vorlim::test {

struct CommandRun {
    int status = -1;     // the exit status; -1 when it did not run or did not exit
    std::string output;  // what it wrote on stdout
};

// Runs `command` with the shell, as a user would type it.
inline CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace vorlim::test
