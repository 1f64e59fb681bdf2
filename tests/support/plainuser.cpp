/*
 * Runs a test's body in a forked child that has given up root, and turns the child's exit status
 * into a message. Failures print from the child; the parent learns only the status.
 */
#include "plainuser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {
const uid_t Nobody = 65534;
}

std::string PlainUserSkipReason()
{
    if (geteuid() != 0)
        return "not root, so the test cannot switch to a plain user (and its own user may write more than one)";
    return "";
}

std::string RunAsPlainUser(const std::function<void()>& body)
{
    // The card folder is made for root only; the child must reach it.
    chmod(".", 0777);
    // Otherwise buffered text would be copied by the fork and printed twice.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: after setuid the right to change it is gone.
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
            _exit(2);
        body();
        fflush(nullptr);
        // _exit skips the exit handlers inherited from the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the plain user's part ended abnormally";
    switch (WEXITSTATUS(status)) {
    case 0: return "";
    case 2: return "could not switch to the plain user";
    default: return "a check failed as the plain user (see above)";
    }
}
