// The on-screen keyboard on which the quick filter's text is typed: 36
// letters and digits and the keys bk, clr and ok, over a frozen copy of
// the screen it was opened from.
#ifndef GAMESIFTER_KEYBOARD_H
#define GAMESIFTER_KEYBOARD_H

#include <SDL.h>

const int KeyboardKeyCount = 39;
const int KeyBackspace = 36;
const int KeyClear = 37;
const int KeyOk = 38;

// The highlighted key, 0..38 in reading order; meaningful while open.
extern int KeyboardSelection;
extern SDL_Surface* KeyboardBackground;

// Runs the keyboard until it closes, then applies the filter.
void OpenQuickFilterKeyboard();
void DrawQuickFilterKeyboard();
// 1 closes the keyboard, 0 keeps it open.
int KeyboardKeyHandler(int button, const Uint8* state);

#endif
