// The desktop build's own options: the window's size and full screen.
#ifndef GAMESIFTER_DESKTOP_OPTIONS_H
#define GAMESIFTER_DESKTOP_OPTIONS_H

// Where F12 saves the screen: the folder the program was started from.
extern char StartFolder[4096];

// Reads GAMESIFTER_SCALE and GAMESIFTER_FULLSCREEN, then --scale N,
// --fullscreen and --help, and takes those out of argv. The choices go into
// the environment too, so that the selector started again by the emulator
// after a game opens the same way. Ends the program after --help (0) or a
// wrong option (2).
void ReadDesktopOptions(int& argc, char** argv);

#endif
