// The skin behind the game list, ./skins/gp2xmenu.bmp.
#ifndef GAMESIFTER_SKIN_H
#define GAMESIFTER_SKIN_H

#include <SDL.h>

// The skin as read from its file, not yet in the screen's format; NULL
// after a message box with the reason when it cannot be loaded.
SDL_Surface* LoadSkinFile();
// The skin in the screen's format, for the list; NULL after a message box
// with the reason when it cannot be loaded or converted.
SDL_Surface* LoadSkinImage();

#endif
