// Start-up of the program: its own path and directory, and the stage sequence.
#ifndef GAMESIFTER_STARTUP_H
#define GAMESIFTER_STARTUP_H

// argv[0] (on a desktop the program file itself), made absolute before the
// directory change: the emulator starts this again, from the selector's
// own folder.
extern const char* ProgramPath;

// Makes the directory part of `path` (cut at 255 characters) the current
// directory. A path without "/" has none: the current directory stays.
void ChangeToProgramDirectory(const char* path);

// The whole run, from the directory change to "Exiting"; returns the status.
int RunProgram(int argc, char** argv);

#endif
