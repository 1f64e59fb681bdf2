// What the card checker prints: the selector's message boxes and fatal
// stops, and the checker's own warnings, each after the file, line and
// column it is about. Warnings are printed in file order, then line order,
// so that a listing reads like a compiler's; the boxes and stops in those
// places are printed in the order the selector shows them.
#ifndef GAMESIFTER_CHECK_OUTPUT_H
#define GAMESIFTER_CHECK_OUTPUT_H

#include "report/report.h"

#include <stdio.h>

// A line and column of a file, 0 where not known.
struct CheckPlace {
    int line;
    int column;
};

struct CheckOutputRecord {
    // Where the report goes: the console as it was before the selector's
    // own console lines were silenced.
    FILE* out;
    // The file being read, as a path inside the card folder, and whether
    // its places have columns (the line-by-line files have none).
    const char* fileName;
    int columns;
    // The place of reports made while no text is being read.
    CheckPlace place;
    // Boxes and stops the selector would show; those that come after its
    // first stop are listed as never reached and not counted.
    int boxes;
    int stops;
    int stopped;
    int warnings;
};

extern CheckOutputRecord CheckOutput;

// Sends the selector's console to /dev/null and its boxes and stops here.
// `fatalStop` is called after a stop is recorded and must not return.
void StartCheckOutput(void (*fatalStop)());

// Reports from now on are about `fileName` (a path inside the card).
void CheckFile(const char* fileName, int columns);

// The place in the file being read that a report made now is about.
CheckPlace CurrentPlace();

void Warn(const char* fileName, CheckPlace place, const char* format, ...) GAMESIFTER_PRINTF(3, 4);
// A warning about the file being read, at the current place.
void WarnHere(const char* format, ...) GAMESIFTER_PRINTF(1, 2);

// Prints every collected line in order, then the summary; returns the exit
// status: 2 for boxes or stops, 1 for warnings alone, else 0.
int FinishCheckOutput();

#endif
