// Which games pass the current filter, and where the cursor is.
#ifndef GAMESIFTER_ENGINE_H
#define GAMESIFTER_ENGINE_H

#include "config/groups.h"
#include "data/catalogue.h"

FilterGroup* GetCurrentGroup();
// The quick filter while it is active, else the current group's filter.
Filter* CurrentFilter();
bool MatchesFilter(const GameEntry& game);
// The upper-cased text a filter on `field` compares for `game`, cut to
// `size` bytes with its NUL.
void BuildFieldText(FilterField field, const GameEntry& game, char* text, int size);
// Room enough for any compared text.
const int FieldTextSize = 1024;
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
