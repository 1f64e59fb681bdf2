/*
 * Loads the skin by a path relative to the working directory, raw or screen-ready, and shows SDL's
 * error text on failure.
 */
#include "ui/skin.h"

#include "gfx/picture.h"
#include "gfx/picturefile.h"
#include "report/report.h"

#include <stdio.h>

namespace {

void MakeSkinPath(char* path, size_t size) { snprintf(path, size, "%sgp2xmenu.bmp", "./skins/"); }

}

SDL_Surface* LoadSkinFile()
{
    char path[256];
    MakeSkinPath(path, sizeof path);
    SDL_Surface* loaded = LoadPictureFile(path);
    if (loaded == NULL)
        MessageBox("%s", SDL_GetError());
    return loaded;
}

SDL_Surface* LoadSkinImage()
{
    char path[256];
    MakeSkinPath(path, sizeof path);
    // Filled by the call but not read here: a NULL gets the same message whatever its cause.
    int absent = 0;
    SDL_Surface* skin = LoadScreenPicture(path, absent);
    if (skin == NULL)
        MessageBox("%s", SDL_GetError());
    return skin;
}
