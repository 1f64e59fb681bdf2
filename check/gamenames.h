// The catalogue's games found by short name through one index made when the
// catalogue has been read, instead of a walk of the catalogue per name.
#ifndef GAMESIFTER_CHECK_GAMENAMES_H
#define GAMESIFTER_CHECK_GAMENAMES_H

// Indexes the short names of GameCatalogue as it is now.
void IndexGameNames();

// The first game whose short name is `name`, ignoring case; -1 for none.
int GameNamed(const char* name);

#endif
