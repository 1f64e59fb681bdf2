// What the menu bar and the keyboard share: both are drawn over a frozen
// copy of the screen they were opened from.
#ifndef GAMESIFTER_OVERLAY_H
#define GAMESIFTER_OVERLAY_H

#include <SDL.h>

// A copy of the screen as it stands; when it cannot be made the user is
// told "BG is null" and the screen goes on without one (NULL).
SDL_Surface* TakeBackground();

// Draws the copy over the whole screen; nothing when there is none.
void DrawBackground(SDL_Surface* background);

// Frees the copy; the pointer becomes NULL.
void DropBackground(SDL_Surface*& background);

#endif
