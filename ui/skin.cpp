/*
 * Loads the skin by a path relative to the working directory, showing SDL's error text on failure.
 */
#include "ui/skin.h"

#include "gfx/picturefile.h"
#include "report/report.h"

#include <stdio.h>

SDL_Surface* LoadSkinFile()
{
    char path[256];
    snprintf(path, sizeof path, "%sgp2xmenu.bmp", "./skins/");
    SDL_Surface* loaded = LoadPictureFile(path);
    if (loaded == NULL)
        MessageBox("%s", SDL_GetError());
    return loaded;
}
