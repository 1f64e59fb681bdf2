// The desktop's window: the program draws on a surface of the console's
// size, and the window shows it scaled by a whole factor, every console
// pixel a sharp square, or full screen, scaled as large as fits.
#ifndef GAMESIFTER_DESKTOP_WINDOW_H
#define GAMESIFTER_DESKTOP_WINDOW_H

#include <SDL.h>

const int LargestScale = 8;

struct DesktopViewRecord {
    int scale;      // 1..LargestScale, or 0 for the largest that fits
    int fullScreen; // non-zero: the whole display, centred on black
};
extern DesktopViewRecord DesktopView;

// The console's screen surface; the window opens around it.
SDL_Surface* OpenDesktopScreen(int width, int height, int bitsPerPixel);
// Copies the screen surface into the window, scaled, and shows it.
int ShowDesktopScreen(SDL_Surface* screen);
// Between the window and full screen, with the last picture shown again.
void ToggleFullScreen();
// Saves the console's screen, unscaled, as a BMP file in `folder`.
void SaveConsoleScreen(const char* folder);

#endif
