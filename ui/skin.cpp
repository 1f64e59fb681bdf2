#include "ui/skin.h"

#include "report/report.h"

#include <SDL_image.h>
#include <stdio.h>

SDL_Surface* LoadSkinFile()
{
    char path[256];
    snprintf(path, sizeof path, "%sgp2xmenu.bmp", "./skins/");
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == NULL)
        MessageBox("%s", SDL_GetError());
    return loaded;
}
