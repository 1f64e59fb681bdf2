// The desktop's window: the program draws on a surface of the console's
// size, and the window shows it scaled by a whole factor, every console
// pixel a sharp square, as large as fits the window the user sized or the
// full screen, centred on black.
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
// Takes the screen surface as the frame to show: copied into the window,
// scaled, at once, or when the display is ready for the next frame.
int ShowDesktopScreen(SDL_Surface* screen);
// In how many ms a frame flipped but not yet shown is due; -1 for none.
int PendingFrameDueIn();
// Shows the last frame flipped, if it is due.
void ShowPendingFrame();
// Between the window and full screen, with the last picture shown again.
void ToggleFullScreen();
// The window manager gave the window a new size (SDL_VIDEORESIZE): noted
// as it comes, then followed at the next reading, outside SDL's event
// pump. The window never gets smaller than the console's screen; the size
// is kept for the next start and for the selector started after a game.
void NoteWindowResized(int width, int height);
void FollowWindowResize();
// Saves the console's screen, unscaled, as a BMP file in the card's folder
// (the program's current directory). When it cannot, the reason goes to
// standard error and, for two seconds, over the footer in the window.
void SaveConsoleScreen();
// Takes the notice down from the window once its two seconds are over.
void TakeDownNoticeWhenDue();

#endif
