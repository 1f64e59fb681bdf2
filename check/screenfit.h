// What the card would show cut or covered on the console's 320x240 screen,
// measured with the list screen's and the menu's own layout figures:
// descriptions past the right edge, names over the help line, columns
// that scroll, and previews over the text or with a transparency that the
// selector does not keep.
#ifndef GAMESIFTER_CHECK_SCREENFIT_H
#define GAMESIFTER_CHECK_SCREENFIT_H

#include <SDL.h>

// At a filter line just read: notes its description as the file writes it
// when the selector kept less of it (`kept`).
void NoteFilterDescriptionRead(const char* kept);

// The catalogue's descriptions and the groups' names, filters and count;
// runs after ReadCard. `verbose`: list every cut description at its line.
void WarnAboutScreenFit(int verbose);

// One preview picture as it was loaded; `fileName` is its path inside the
// card. Notes whether it covers text or shows its transparency.
void NotePreviewFit(const char* fileName, SDL_Surface* picture);

// Counts the previews noted that cover text or show their transparency;
// `verbose`: lists each at its file.
void WarnAboutPreviewsFit(int verbose);

#endif
