// Runs a program (the game's own executable, for tests and benchmarks that meet it as a user
// does) as a child process, its standard output dropped and its standard error dropped or
// kept in a file, and waits for it: exit status, wall time, peak resident set.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildRun {
    bool started = false;
    int status = 0;
    double seconds = 0;  // from the start to the end of the wait
    long peakKiB = 0;    // the child's peak resident set
    bool exitedCleanly() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline ChildRun runChild(const std::vector<std::string>& args, const std::string& stderrPath = "/dev/null") {
    ChildRun run;
    if (args.empty()) return run;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0) {
        run.started = true;
        rusage usage{};
        ::wait4(pid, &run.status, 0, &usage);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakKiB = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&io);
    return run;
}

}  // namespace testsupport
