// The command processor: /bin/sh -c, waiting for the exit status.
#include "platform/os/command.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a shell command in a child process and folds its outcome into one number.
extern char **environ;

int RunCommandLine(const char *line) {
    const char *argv[] = {"sh", "-c", line, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return 127;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    // Killed by SIGKILL (9), a command gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
