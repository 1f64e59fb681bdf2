// The desktop's keyboard: which key is which console button, and what the
// help and the README say about it.
#ifndef GAMESIFTER_DESKTOP_KEYS_H
#define GAMESIFTER_DESKTOP_KEYS_H

#include <SDL.h>

const int DesktopButtonCount = 19;

// The key of each button, by button number, as the screens name them.
extern const SDLKey KeyOfButton[DesktopButtonCount];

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
