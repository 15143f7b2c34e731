/*
 * Looks up programs on the PATH and runs them without a shell. runProgram forks a child whose
 * stderr goes into a pipe; the parent reads that pipe to its end, then collects the exit status,
 * and on failure joins the two into one error message.
 */
#include "tools/assetgen/sounds/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sndgen {

bool programExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        const std::string dir = dirs.substr(start, colon - start);
        // An empty PATH entry means the current directory.
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st{};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return true;
        start = colon + 1;
    }
    return false;
}

bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "nothing to run";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the list by this null pointer.
    args.push_back(nullptr);

    int errPipe[2];
    if (pipe(errPipe) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(errPipe[0]);
        close(errPipe[1]);
        return false;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        dup2(errPipe[1], STDERR_FILENO);
        close(errPipe[0]);
        close(errPipe[1]);
        execvp(args[0], args.data());
        // Reached only if execvp failed. write and _exit may be used in a forked child and don't
        // flush stdio buffers copied from the parent.
        const char msg[] = "cannot start the program\n";
        ssize_t ignored = write(STDERR_FILENO, msg, sizeof msg - 1);
        (void)ignored;
        _exit(127);
    }
    // While the parent holds a write end open, read would never see the end of the data.
    close(errPipe[1]);
    std::string text;
    char buf[512];
    // Reading comes before waiting: a child that filled the pipe would block, and waitpid would
    // never return.
    for (;;) {
        const ssize_t n = read(errPipe[0], buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > 8192) text.erase(0, text.size() - 4096);  // keep the end
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(errPipe[0]);
    int status = 0;
    // A signal can interrupt the wait, so it is tried again until the child is collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() > 300) text = "..." + text.substr(text.size() - 300);
    error = argv[0] + (WIFEXITED(status) ? " exited with " + std::to_string(WEXITSTATUS(status))
                                         : std::string(" was killed")) +
            (text.empty() ? "" : ": " + text);
    return false;
}

}  // namespace sndgen
