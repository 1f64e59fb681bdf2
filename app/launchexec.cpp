/*
 * Clears the signal state that an exec would pass on, runs PlatformExec, and undoes the clearing
 * if that comes back. The two arrays, indexed by signal number, carry what has to be undone from
 * the first loop to the last.
 */
#include "app/launchexec.h"

#include "platform/platform.h"

#include <signal.h>
#include <string.h>

int ExecProgram(const char* path, char* const argv[])
{
    // Caught signals fall back to their default by themselves at the exec;
    // ignored ones must be set back here.
    struct sigaction ignored[NSIG];
    int wasIgnored[NSIG];
    struct sigaction byDefault;
    memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int number = 1; number < NSIG; number++) {
        wasIgnored[number] = 0;
        // Numbers that sigaction refuses are skipped, so the loop can run over the whole range.
        if (sigaction(number, NULL, &ignored[number]) != 0 || ignored[number].sa_handler != SIG_IGN)
            continue;
        wasIgnored[number] = sigaction(number, &byDefault, NULL) == 0;
    }
    sigset_t none, blocked;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, &blocked);

    int result = PlatformExec(path, argv);

    sigprocmask(SIG_SETMASK, &blocked, NULL);
    for (int number = 1; number < NSIG; number++) {
        if (wasIgnored[number])
            sigaction(number, &ignored[number], NULL);
    }
    return result;
}
