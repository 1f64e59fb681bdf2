// Temporary files that the selector's saves left on the card when a power
// cut or a kill stopped them.
#ifndef GAMESIFTER_CHECK_TEMPORARIES_H
#define GAMESIFTER_CHECK_TEMPORARIES_H

// One warning for each temporary beside the favorites and the
// missing-games list, in name order, then one for each other file named
// after one of them with a dot and more (a backup of the user's own).
void WarnAboutTemporaries();

#endif
