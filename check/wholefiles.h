// Card files that the selector cannot read whole: a NUL byte ends a text
// for its readers, and a file that is there but not read whole is one the
// selector never writes over.
#ifndef GAMESIFTER_CHECK_WHOLEFILES_H
#define GAMESIFTER_CHECK_WHOLEFILES_H

// A warning at the line of the first NUL of the catalogue, the main file
// and the favorites, and one for a favorites or missing-games file that is
// there but cannot be read whole. After ReadCard.
void WarnAboutFilesNotReadWhole();

#endif
