// Whether each game of the catalogue is missing, remembered per game: an
// apply asks it for every game, and the short names and the missing list
// stay as read until the next read or load (a text is replaced by another,
// never written over).
#ifndef GAMESIFTER_MISSINGMARKS_H
#define GAMESIFTER_MISSINGMARKS_H

// IsMissing of the short name of GameCatalogue.entries[index] (an empty
// text for none); 0 for an index outside the catalogue's capacity.
int IsGameMissing(int index);

// Non-zero: the marks cannot be allocated, as when memory has run out, so
// that every answer is IsMissing's own. Taken up at the next read of the
// catalogue or load of the missing list.
extern int MissingMarksRefused;

#endif
