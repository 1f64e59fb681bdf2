#include "platform/desktop_keys.h"

#include "platform/platform.h"

#include <SDL_syswm.h>
#include <stdio.h>
#include <sys/select.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

signed char ButtonOfKey[SDLK_LAST];

namespace {

// The X server's connection, or -1.
int ServerConnection = -1;

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's display. The program starts no thread of SDL's that would share
// it, so it is used without SDL's lock, whose release waits for the server.
Display* ServerDisplay = NULL;
#endif

// The face buttons as the screens name them: 13 A, 12 B, 15 X, 14 Y.
const SDLKey DefaultKeyOfButton[DesktopButtonCount] = {
    SDLK_UP, SDLK_KP7, SDLK_LEFT, SDLK_KP1, SDLK_DOWN, SDLK_KP3, SDLK_RIGHT, SDLK_KP9,
    SDLK_RETURN, SDLK_SPACE, SDLK_q, SDLK_w, SDLK_b, SDLK_a, SDLK_y, SDLK_x,
    SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP5
};

// Num Lock to Compose: the locks, Shift, Ctrl, Alt, Meta, Super, Alt Gr.
int IsModifier(SDLKey key) { return key >= SDLK_NUMLOCK && key <= SDLK_COMPOSE; }

// Whether one of `modifiers` is held and not a button of the user's own.
int ModifierHeld(const Uint8* keys, const SDLKey* modifiers, int count)
{
    for (int i = 0; i < count; i++)
        if (keys[modifiers[i]] && ButtonOfKey[modifiers[i]] < 0)
            return 1;
    return 0;
}

int CtrlHeld(const Uint8* keys)
{
    static const SDLKey ctrl[] = { SDLK_LCTRL, SDLK_RCTRL };
    return ModifierHeld(keys, ctrl, 2);
}

// Alt, Meta, Super and Alt Gr: combinations for the window or its manager.
int CombinationHeld(const Uint8* keys)
{
    static const SDLKey held[] = { SDLK_LALT, SDLK_RALT, SDLK_LMETA, SDLK_RMETA, SDLK_LSUPER, SDLK_RSUPER, SDLK_MODE };
    return ModifierHeld(keys, held, sizeof held / sizeof held[0]);
}

}

void SetDefaultKeys()
{
    for (int key = 0; key < SDLK_LAST; key++)
        ButtonOfKey[key] = -1;
    for (int b = 0; b < DesktopButtonCount; b++)
        ButtonOfKey[DefaultKeyOfButton[b]] = (signed char)b;
}

int TakenKeyOf(SDLKey key, const Uint8* keys, int taken)
{
    if (taken == TakeNoKeys || CtrlHeld(keys) || CombinationHeld(keys))
        return 0;
    if (key == SDLK_ESCAPE)
        return 27;
    if (taken != TakeTyping)
        return 0;
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return key;
    if (key == SDLK_SPACE)
        return ' ';
    if (key == SDLK_BACKSPACE)
        return '\b';
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        return '\r';
    return 0;
}

int ButtonOfHeldKey(SDLKey key, const Uint8* keys, int taken)
{
    if (key <= SDLK_UNKNOWN || key >= SDLK_LAST || ButtonOfKey[key] < 0)
        return -1;
    if (IsModifier(key))
        return ButtonOfKey[key];
    if (CombinationHeld(keys) || TakenKeyOf(key, keys, taken) != 0)
        return -1;
    return ButtonOfKey[key];
}

const KeyHelpLine KeyHelp[] = {
    { "arrow up, down, left, right", "0 up, 4 down, 2 left, 6 right" },
    { "keypad 7, 9, 1, 3", "1 up-left, 7 up-right, 3 down-left, 5 down-right" },
    { "Enter", "8 START" },
    { "Space", "9 SELECT" },
    { "Q, W", "10 L, 11 R" },
    { "A, B, X, Y", "13 A, 12 B, 15 X, 14 Y" },
    { "keypad +, keypad -", "16 volume up, 17 volume down" },
    { "keypad 5", "18 stick press" },
    { "Escape", "closes the menu bar and the quick-filter keyboard" },
    { "letters, digits, Space", "on the quick-filter keyboard: type, the highlight on the key" },
    { "BackSpace, Enter", "on the quick-filter keyboard: delete, apply the filter" },
    { "Ctrl+A, B, X, Y, Q, W", "on the quick-filter keyboard: the buttons A, B, X, Y, L, R" },
    { "Q and W together", "on the list: leave, as L with R on the console" },
    { "the window's close button", "leave at once, from any screen" },
    { "F11, Alt+Enter", "full screen and back" },
    { "F12", "saves the 320x240 screen as gamesifter-screen-N.bmp in the card's folder" },
};
const int KeyHelpCount = sizeof KeyHelp / sizeof KeyHelp[0];

void KeepKeysDownWhileHeld()
{
    ServerConnection = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    ServerDisplay = NULL;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return;
    Bool supported = False;
    info.info.x11.lock_func();
    XkbSetDetectableAutoRepeat(info.info.x11.display, True, &supported);
    ServerConnection = ConnectionNumber(info.info.x11.display);
    info.info.x11.unlock_func();
    ServerDisplay = info.info.x11.display;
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
#if defined(SDL_VIDEO_DRIVER_X11)
    // Xlib may have read events off the connection on its own (while it
    // waited for a reply): those are waiting already.
    if (XEventsQueued(ServerDisplay, QueuedAlready) > 0)
        return;
#endif
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ServerConnection, &readable);
    struct timeval wait;
    wait.tv_sec = 0;
    wait.tv_usec = (long)milliseconds * 1000;
    select(ServerConnection + 1, &readable, NULL, NULL, &wait);
}

int KeyDownOnServer(SDLKey key)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ServerConnection < 0 || ServerDisplay == NULL || !SDL_WasInit(SDL_INIT_VIDEO))
        return -1;
    KeySym symbol = key == SDLK_F11 ? XK_F11 : key == SDLK_RETURN ? XK_Return : NoSymbol;
    if (symbol == NoSymbol)
        return -1;
    KeyCode code = XKeysymToKeycode(ServerDisplay, symbol);
    char down[32];
    if (code == 0 || !XQueryKeymap(ServerDisplay, down))
        return -1;
    return ((unsigned char)down[code / 8] >> (code % 8)) & 1;
#else
    (void)key;
    return -1;
#endif
}
