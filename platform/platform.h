// The few things that differ between the console, a desktop PC and the test
// harness. Everything above this layer is the same code in every build.
#ifndef GAMESIFTER_PLATFORM_H
#define GAMESIFTER_PLATFORM_H

#include <SDL.h>

// Reads the buttons anew (SDL_JoystickUpdate on the console).
void PlatformUpdateButtons();
// The event loop's held button repeats at `ticks`: until then the next
// reading may wait for input (on a desktop; the console reads at once).
void PlatformRepeatDueAt(Uint32 ticks);
// State of button 0..18 as of the last update: non-zero while held.
int PlatformButton(SDL_Joystick* joystick, int button);

// Keys of a PC's keyboard that the screen now open takes for its own; the
// console has none. The menu bar takes Escape; the quick-filter keyboard
// takes the keys that type (letters, digits, Space, BackSpace, Enter and
// Escape), which are then no buttons.
enum PlatformKeysTaken { TakeNoKeys = 0, TakeEscape = 1, TakeTyping = 2 };
// Sets which keys are taken from now on and forgets any not yet read;
// gives the setting it replaces.
int PlatformTakeKeys(int which);
// The next key taken, in the order pressed: an upper-case letter, a digit,
// a space, '\b' (BackSpace), '\r' (Enter) or 27 (Escape); 0 when none waits.
int PlatformTakenKey();

Uint32 PlatformTicks();
void PlatformDelay(Uint32 milliseconds);

// Reads the options of this build from the command line, before the
// program reads it (the desktop's window size; nothing on the console).
void PlatformStart(int& argc, char** argv);

// The path of the program file, whose folder is the card: argv[0] on the
// console; on a desktop the file itself, wherever a symlink or PATH led.
const char* PlatformProgramFile(const char* argv0);

// Opens the screen: SDL_SetVideoMode, full screen on the console. On a
// desktop the surface is the console's own size and PlatformFlip shows it
// in a larger window.
SDL_Surface* PlatformSetVideoMode(int width, int height, int bitsPerPixel);
// Puts the screen on the display: SDL_Flip where nothing is scaled.
int PlatformFlip(SDL_Surface* screen);

// Replaces the process with another program; returns only when that fails.
int PlatformExec(const char* path, char* const argv[]);
// Ends the process with the given status.
void PlatformExit(int status);

// How many times longer the console takes for the work this machine does
// in a given CPU time: 1 on the console itself.
double PlatformConsoleSlowdown();

#endif
