// Leaving the selector: for the emulator with the highlighted game, or for
// the RUN-ON-EXIT program (or the console's own menu) when the user quits.
#ifndef GAMESIFTER_LAUNCH_H
#define GAMESIFTER_LAUNCH_H

// Replaces the process with the emulator; returns only when that failed,
// with the video open again.
void LaunchGame();

// Replaces the process with the RUN-ON-EXIT program or the console's menu,
// or ends it with status 0. Does not return.
void RunOnExit();

// Reads one blank-separated or double-quoted word of `text` from
// `position` into `word` (`size` bytes); empty at the end of the text.
void ReadWord(const char* text, int& position, char* word, int size);

#endif
