// The verdicts of the last start, kept for the next while the card's main
// file and catalogue are unchanged: the return from a game runs no trial
// and shows the same boxes. They live in the system's temporary folder,
// never on the card, so that a card copied from another machine brings
// none with it, and a power-off forgets them.
#ifndef GAMESIFTER_VERDICTSTORE_H
#define GAMESIFTER_VERDICTSTORE_H

#include "config/groups.h"
#include "guard/patterntrial.h"

// Where they are kept: the temporary folder, one file per user; in the
// test build, the current folder (the card's), so that each test has its own.
void VerdictStorePath(char* path, int size);

// From here on, trials may take the verdicts kept for this card.
void OpenVerdictStore();

// 1 with the verdict of the last start for this trial, the next one it
// made, when the store is open and it is for the same pattern; 0 otherwise,
// and no later trial is taken from the store.
int ReusedVerdict(const char* pattern, const char* include, FilterField field, PatternTrialRecord& trial);

// A trial this start made.
void KeepVerdict(const char* pattern, const char* include, FilterField field, const PatternTrialRecord& trial);

// Writes this start's verdicts for the next one, unless they were all
// taken from the store or one of them was not a measurement (a worker that
// could not be started or did not answer is not the pattern's doing); then
// closes the store.
void CloseVerdictStore();

#endif
