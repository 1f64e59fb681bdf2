#include "platform/desktop_keys.h"

#include <SDL_syswm.h>
#include <stdio.h>
#include <sys/select.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#endif

namespace {

// The X server's connection, or -1.
int ServerConnection = -1;

}

// The face buttons as the screens name them: 13 A, 12 B, 15 X, 14 Y.
const SDLKey KeyOfButton[DesktopButtonCount] = {
    SDLK_UP, SDLK_KP7, SDLK_LEFT, SDLK_KP1, SDLK_DOWN, SDLK_KP3, SDLK_RIGHT, SDLK_KP9,
    SDLK_RETURN, SDLK_SPACE, SDLK_q, SDLK_w, SDLK_b, SDLK_a, SDLK_y, SDLK_x,
    SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP5
};

const KeyHelpLine KeyHelp[] = {
    { "arrow up, down, left, right", "0 up, 4 down, 2 left, 6 right" },
    { "keypad 7, 9, 1, 3", "1 up-left, 7 up-right, 3 down-left, 5 down-right" },
    { "Enter", "8 START" },
    { "Space", "9 SELECT" },
    { "Q, W", "10 L, 11 R" },
    { "A, B, X, Y", "13 A, 12 B, 15 X, 14 Y" },
    { "keypad +, keypad -", "16 volume up, 17 volume down" },
    { "keypad 5", "18 stick press" },
    { "F11, Alt+Enter", "full screen and back" },
    { "F12", "saves the 320x240 screen as gamesifter-screen-N.bmp where the program was started" },
};
const int KeyHelpCount = sizeof KeyHelp / sizeof KeyHelp[0];

void KeepKeysDownWhileHeld()
{
    ServerConnection = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return;
    Bool supported = False;
    info.info.x11.lock_func();
    XkbSetDetectableAutoRepeat(info.info.x11.display, True, &supported);
    ServerConnection = ConnectionNumber(info.info.x11.display);
    info.info.x11.unlock_func();
    if (!supported)
        fprintf(stderr, "gamesifter: the X server cannot hold back repeated key releases; a held key may stop repeating\n");
#endif
}

void WaitForInput(Uint32 milliseconds)
{
    // SDL has read everything that had come in when it last pumped, so
    // what makes the connection readable is new.
    if (ServerConnection < 0 || !SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Delay(milliseconds);
        return;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ServerConnection, &readable);
    struct timeval wait;
    wait.tv_sec = 0;
    wait.tv_usec = (long)milliseconds * 1000;
    select(ServerConnection + 1, &readable, NULL, NULL, &wait);
}
