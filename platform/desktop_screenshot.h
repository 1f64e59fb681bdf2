// F12's picture of the console's screen: gamesifter-screen-N.bmp in the
// card's folder (the current directory), never over a file already there.
#ifndef GAMESIFTER_DESKTOP_SCREENSHOT_H
#define GAMESIFTER_DESKTOP_SCREENSHOT_H

#include <SDL.h>
#include <stddef.h>

const int LastScreenNumber = 9999;

// Saves `frame` under the first number from 1 to LastScreenNumber that is
// free. The picture is written whole to a temporary file first and then
// renamed into place, without replacing a file that took the name
// meanwhile; a failure removes the temporary. Returns 1 with the name in
// `saved`, or 0 with the reason, a short line, in `reason`. The temporary
// is gamesifter-screen.bmp.gamesifter-tmp-XXXXXX, and what a kill left of
// one is removed as the card files' leftovers are (see staletemporaries.h).
int SaveScreenPicture(SDL_Surface* frame, char* saved, size_t savedSize, char* reason, size_t reasonSize);

// Removes the stale temporaries of earlier saves from the current folder:
// at start-up, so that they do not wait for the next F12.
void RemoveScreenLeftovers();

#endif
