#include "platform/desktop_window.h"

#include "platform/desktop_keys.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

DesktopViewRecord DesktopView = { 0, 0 };

namespace {

// What a window manager's frame and a desktop's panel take around a window.
const int FrameWidth = 40;
const int FrameHeight = 100;

SDL_Surface* Console = NULL;
SDL_Surface* Window = NULL;
int DesktopWidth = 0;
int DesktopHeight = 0;
int ShownScale = 1;
int ShownLeft = 0;
int ShownTop = 0;
// A copy of the console screen as last shown, and whether the window
// still shows it (not after a new mode).
Uint8* LastShown = NULL;
size_t LastShownSize = 0;
int WindowShowsLast = 0;

// The largest whole factor at which width x height fits the room, 1 at least.
int FittingScale(int width, int height, int roomWidth, int roomHeight)
{
    int scale = LargestScale;
    while (scale > 1 && (width * scale > roomWidth || height * scale > roomHeight))
        scale--;
    return scale;
}

void NameWindow()
{
    char folder[4096];
    if (getcwd(folder, sizeof folder) == NULL)
        snprintf(folder, sizeof folder, "%s", "?");
    char title[4200];
    snprintf(title, sizeof title, "gamesifter - %s", folder);
    SDL_WM_SetCaption(title, "gamesifter");
}

// Sets the window's or the display's mode for a console screen of
// width x height; returns the window surface, or null.
SDL_Surface* SetMode(int width, int height, int bitsPerPixel, int fullScreen)
{
    if (fullScreen && DesktopWidth > 0 && DesktopHeight > 0) {
        SDL_Surface* whole = SDL_SetVideoMode(DesktopWidth, DesktopHeight, bitsPerPixel, SDL_SWSURFACE | SDL_FULLSCREEN);
        if (whole != NULL) {
            ShownScale = FittingScale(width, height, DesktopWidth, DesktopHeight);
            ShownLeft = (DesktopWidth - width * ShownScale) / 2;
            ShownTop = (DesktopHeight - height * ShownScale) / 2;
            return whole;
        }
        fprintf(stderr, "gamesifter: no full screen (%s), a window instead\n", SDL_GetError());
        DesktopView.fullScreen = 0;
    }
    int scale = DesktopView.scale;
    if (scale <= 0) {
        // With the desktop's size unknown, twice the console's is a fair guess.
        scale = DesktopWidth > 0 && DesktopHeight > 0
            ? FittingScale(width, height, DesktopWidth - FrameWidth, DesktopHeight - FrameHeight)
            : 2;
    }
    ShownScale = scale;
    ShownLeft = 0;
    ShownTop = 0;
    return SDL_SetVideoMode(width * scale, height * scale, bitsPerPixel, SDL_SWSURFACE);
}

// The list redraws the same picture while it waits; sending it to the X
// server again, scaled, would be most of the waiting program's work.
int SameAsShown()
{
    size_t size = (size_t)Console->pitch * Console->h;
    if (WindowShowsLast && LastShown != NULL && size == LastShownSize && memcmp(LastShown, Console->pixels, size) == 0)
        return 1;
    if (size != LastShownSize) {
        free(LastShown);
        LastShown = (Uint8*)malloc(size);
        LastShownSize = LastShown != NULL ? size : 0;
    }
    if (LastShown != NULL)
        memcpy(LastShown, Console->pixels, size);
    WindowShowsLast = LastShown != NULL;
    return 0;
}

// Every console pixel becomes a square of ShownScale x ShownScale.
void ScaleIntoWindow()
{
    if (Window->format->BytesPerPixel != 2 || Console->format->BytesPerPixel != 2) {
        SDL_Rect at = { (Sint16)ShownLeft, (Sint16)ShownTop, 0, 0 };
        SDL_BlitSurface(Console, NULL, Window, &at);
        return;
    }
    if (SDL_MUSTLOCK(Window) && SDL_LockSurface(Window) < 0)
        return;
    int scale = ShownScale;
    size_t rowBytes = (size_t)Console->w * scale * 2;
    for (int y = 0; y < Console->h; y++) {
        const Uint16* from = (const Uint16*)((const Uint8*)Console->pixels + y * Console->pitch);
        Uint8* first = (Uint8*)Window->pixels + (ShownTop + y * scale) * Window->pitch + ShownLeft * 2;
        Uint16* to = (Uint16*)first;
        for (int x = 0; x < Console->w; x++)
            for (int k = 0; k < scale; k++)
                *to++ = from[x];
        for (int k = 1; k < scale; k++)
            memcpy(first + k * Window->pitch, first, rowBytes);
    }
    if (SDL_MUSTLOCK(Window))
        SDL_UnlockSurface(Window);
}

}

SDL_Surface* OpenDesktopScreen(int width, int height, int bitsPerPixel)
{
    // Only before the first mode does SDL report the desktop's own size.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (DesktopWidth == 0 && info != NULL && info->current_w > 0) {
        DesktopWidth = info->current_w;
        DesktopHeight = info->current_h;
    }
    Window = SetMode(width, height, bitsPerPixel, DesktopView.fullScreen);
    WindowShowsLast = 0;
    if (Window == NULL)
        return NULL;
    NameWindow();
    KeepKeysDownWhileHeld();
    if (Console != NULL && (Console->w != width || Console->h != height)) {
        SDL_FreeSurface(Console);
        Console = NULL;
    }
    // Of the window's own format, so that pictures made for the display
    // (SDL_DisplayFormat) blit onto it unchanged.
    if (Console == NULL) {
        const SDL_PixelFormat* f = Window->format;
        Console = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    }
    return Console;
}

int ShowDesktopScreen(SDL_Surface* screen)
{
    if (screen != Console || Window == NULL || SDL_GetVideoSurface() != Window)
        return SDL_Flip(screen);
    if (SameAsShown())
        return 0;
    ScaleIntoWindow();
    return SDL_Flip(Window);
}

void ToggleFullScreen()
{
    if (Console == NULL || Window == NULL || SDL_GetVideoSurface() != Window)
        return;
    DesktopView.fullScreen = !DesktopView.fullScreen;
    WindowShowsLast = 0;
    Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, DesktopView.fullScreen);
    if (Window == NULL && DesktopView.fullScreen) {
        DesktopView.fullScreen = 0;
        Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, 0);
    }
    if (Window == NULL) {
        fprintf(stderr, "gamesifter: the window is lost: %s\n", SDL_GetError());
        exit(1);
    }
    // A game started from here brings the selector back the same way.
    setenv("GAMESIFTER_FULLSCREEN", DesktopView.fullScreen ? "1" : "0", 1);
    SDL_FillRect(Window, NULL, 0);
    ShowDesktopScreen(Console);
}

void SaveConsoleScreen(const char* folder)
{
    if (Console == NULL)
        return;
    char path[4200];
    struct stat status;
    for (int n = 1; n < 10000; n++) {
        snprintf(path, sizeof path, "%s/gamesifter-screen-%d.bmp", folder, n);
        if (stat(path, &status) != 0)
            break;
    }
    if (SDL_SaveBMP(Console, path) == 0)
        printf("Saved the screen as %s\n", path);
    else
        fprintf(stderr, "gamesifter: cannot save %s: %s\n", path, SDL_GetError());
}
