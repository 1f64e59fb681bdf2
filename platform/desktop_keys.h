// The desktop's keyboard: which key is which console button, which keys a
// screen takes for its own, and what the help and the README say of them.
#ifndef GAMESIFTER_DESKTOP_KEYS_H
#define GAMESIFTER_DESKTOP_KEYS_H

#include <SDL.h>

const int DesktopButtonCount = 19;

// The console button each key gives, -1 for none: the defaults, then the
// lines of the user's key file.
extern signed char ButtonOfKey[SDLK_LAST];
// Puts the default keys back, every other key none.
void SetDefaultKeys();

// What key `key` is taken as on a screen that takes `taken` keys
// (PlatformTakeKeys), with the keys held as in `keys` (SDL_GetKeyState):
// its character for PlatformTakenKey, or 0. With Ctrl held no key is taken,
// so that the keys that type reach their buttons.
int TakenKeyOf(SDLKey key, const Uint8* keys, int taken);

// The console button that key `key` gives now, or -1: only a key the map
// names, not taken by the screen, and not with Alt or Super held (the
// window's and the window manager's combinations). A modifier alone gives
// none, unless the user's file names it.
int ButtonOfHeldKey(SDLKey key, const Uint8* keys, int taken);

// The keys as --help lists them: which keys, and what they do.
struct KeyHelpLine {
    const char* keys;
    const char* does;
};
extern const KeyHelpLine KeyHelp[];
extern const int KeyHelpCount;

// An X server repeats a held key as a release and a press; a reading
// between the two would see the key up and the bounce window would then
// drop the press. Asks the server to send only the presses.
// Also notes the X server's connection for WaitForInput.
void KeepKeysDownWhileHeld();

// Returns when the X server sends something (a key, an expose) or after
// `milliseconds`, whichever comes first; without an X server it sleeps.
void WaitForInput(Uint32 milliseconds);

// Whether the X server has `key` down now, whatever SDL last heard:
// 1 or 0, or -1 where there is no X server to ask (or no such key on it).
int KeyDownOnServer(SDLKey key);

#endif
