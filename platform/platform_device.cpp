// The console: joystick 0 is the button pad, the screen is full screen.
#include "platform/platform.h"

#include <stdlib.h>
#include <unistd.h>

void PlatformUpdateButtons() { SDL_JoystickUpdate(); }

int PlatformButton(SDL_Joystick* joystick, int button)
{
    return SDL_JoystickGetButton(joystick, button);
}

Uint32 PlatformTicks() { return SDL_GetTicks(); }

void PlatformDelay(Uint32 milliseconds) { SDL_Delay(milliseconds); }

Uint32 PlatformVideoFlags() { return SDL_FULLSCREEN; }

int PlatformExec(const char* path, char* const argv[]) { return execv(path, argv); }

void PlatformExit(int status) { exit(status); }

double PlatformConsoleSlowdown() { return 1; }
