// Which games pass the current filter, and where the cursor is.
#ifndef GAMESIFTER_ENGINE_H
#define GAMESIFTER_ENGINE_H

#include "config/groups.h"
#include "data/catalogue.h"

FilterGroup* GetCurrentGroup();
// The quick filter while it is active, else the current group's filter.
Filter* CurrentFilter();
bool MatchesFilter(const GameEntry& game);
void ApplyFilter();
void CursorDown();
void CursorUp();
void NextFilter();
void PreviousFilter();
void NextGroup();
void PreviousGroup();
void SelectGroupByName(const char* name);
void SelectFilterByName(const char* name);

#endif
