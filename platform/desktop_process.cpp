/*
 * Settles which video driver SDL gets and finds the running program's path; DriverChosenHere, set
 * only when setenv succeeded here, keeps the later hand-back and retake off a value the user gave.
 */
#include "platform/desktop_process.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int DriverChosenHere = 0;

char ProgramFile[4096];

}

void ChooseVideoDriver()
{
    const char* named = getenv("SDL_VIDEODRIVER");
    if (named != NULL && *named != '\0')
        return;
    DriverChosenHere = setenv("SDL_VIDEODRIVER", "x11", 1) == 0;
}

void HandBackVideoDriver()
{
    if (DriverChosenHere)
        unsetenv("SDL_VIDEODRIVER");
}

void TakeVideoDriverAgain()
{
    if (DriverChosenHere)
        setenv("SDL_VIDEODRIVER", "x11", 1);
}

const char* DesktopProgramFile(const char* argv0)
{
    ssize_t length = readlink("/proc/self/exe", ProgramFile, sizeof ProgramFile - 1);
    // A length that fills the buffer may be a cut path, so it counts as failure.
    if (length <= 0 || length >= (ssize_t)sizeof ProgramFile - 1)
        return argv0;
    ProgramFile[length] = '\0';
    return ProgramFile;
}
