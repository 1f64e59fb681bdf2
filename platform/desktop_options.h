// The desktop build's own options: the window's size and full screen.
#ifndef GAMESIFTER_DESKTOP_OPTIONS_H
#define GAMESIFTER_DESKTOP_OPTIONS_H

// Reads GAMESIFTER_SCALE and GAMESIFTER_FULLSCREEN, then --scale N,
// --fullscreen and --help, up to the first -state: from there on the
// arguments are the selector's, as the emulator passes them back. argv is
// left as it came, so that the selector echoes every argument. The choices
// go into the environment too, so that the selector started again by the
// emulator after a game opens the same way. Ends the program after --help
// (0) or an unknown option or a wrong value (2, with the usage line).
void ReadDesktopOptions(int argc, char** argv);

#endif
