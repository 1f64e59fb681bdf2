// The window's size the user chose, kept for the next start in the user's
// settings folder as window.cfg: one line, WIDTHxHEIGHT ("1300x980").
#ifndef GAMESIFTER_DESKTOP_WINDOWSIZE_H
#define GAMESIFTER_DESKTOP_WINDOWSIZE_H

// Sizes a kept size may have: from the console's screen to far past any
// display.
const int LeastWindowWidth = 320;
const int LeastWindowHeight = 240;
const int LargestWindowSide = 16384;

// The kept size; 0 when none is kept. A file that holds no such size, or
// one larger than the desktop of `desktopWidth` x `desktopHeight` (0 when
// not known), is reported on the console and taken as none.
int ReadKeptWindowSize(int& width, int& height, int desktopWidth, int desktopHeight);

// Keeps `width` x `height`: written beside the old file, then renamed over
// it. A failure is reported on the console, once a run.
void KeepWindowSize(int width, int height);

#endif
