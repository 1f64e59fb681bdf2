// Previews the list shows otherwise than the PC does: pixels that the
// console's 5-6-5 screen takes for its see-through grey, so that the frame
// behind the preview shows through them; and pictures in images/ that no
// game of the catalogue is named after, which the selector never shows.
#ifndef GAMESIFTER_CHECK_PREVIEWWARNINGS_H
#define GAMESIFTER_CHECK_PREVIEWWARNINGS_H

#include <SDL.h>

// One preview as it was loaded; `fileName` is its path inside the card.
void NotePreviewSeeThroughPixels(const char* fileName, SDL_Surface* picture);

// Counts the previews noted with such pixels; `verbose`: lists each with
// its count. Then the pictures that name no game, likewise.
void WarnAboutPreviewPixelsAndNames(int verbose);

#endif
