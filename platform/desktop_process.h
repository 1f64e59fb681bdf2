// What the desktop program sets up as a process, before SDL starts: the
// display it draws on and the file it runs from.
#ifndef GAMESIFTER_DESKTOP_PROCESS_H
#define GAMESIFTER_DESKTOP_PROCESS_H

// SDL's X11 driver unless the user names another in SDL_VIDEODRIVER:
// without a display, SDL would fall back to drawing the screen as text
// art in the terminal, which only Ctrl-C ends.
void ChooseVideoDriver();
// Gives SDL_VIDEODRIVER back as the user had it, for a program about to
// be started (the emulator chooses its own), and takes it again after.
void HandBackVideoDriver();
void TakeVideoDriverAgain();

// The program file itself (/proc/self/exe), wherever a symlink or PATH
// led; `argv0` when the system cannot say.
const char* DesktopProgramFile(const char* argv0);

#endif
