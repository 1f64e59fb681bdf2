// The quick filter typed on the keyboard, and the selection state that
// travels through the emulator and back.
#ifndef GAMESIFTER_QUICKFILTER_H
#define GAMESIFTER_QUICKFILTER_H

#include "config/groups.h"

extern Filter* QuickFilter;
extern char QuickFilterText[25];

bool IsQuickFilterActive();
void CreateQuickFilter();
void SetQuickFilter(const char* text, int cursor);
// Writes "group,filter,row,\"text\",row" into `state` (`size` bytes), and
// ",driver,optimal,missing" after it while the Adv menu's switches differ
// from what the file set, so that they survive the game.
char* MakeSelectionState(char* state, int size);
// Sets the switches when all three are there and valid; the selection is
// stored but not applied.
void RestoreSelectionState(const char* state);
void SetInitialFilterState(int argc, char** argv);

#endif
