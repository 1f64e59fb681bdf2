// Catalogue lines with more than the seven fields of a game: most often a
// comma in a description written without its double quotes, which moves
// every field after it one place on.
#ifndef GAMESIFTER_CHECK_CATALOGUEFIELDS_H
#define GAMESIFTER_CHECK_CATALOGUEFIELDS_H

// At a catalogue line just stored as a game, with its count of fields.
void NoteCatalogueLineFields(int fields);

#endif
