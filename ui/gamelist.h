// The main screen: eleven rows of the games that pass the current filter
// over the skin, the header and help lines, and the highlighted game's
// preview, loaded once the buttons have been left alone for a while.
#ifndef GAMESIFTER_GAMELIST_H
#define GAMESIFTER_GAMELIST_H

#include <SDL.h>

extern SDL_Surface* SkinImage;
extern SDL_Surface* PreviewImage;
// Catalogue index of the game shown in PreviewImage; -1 for none.
extern int SelectedGameIDImage;
// Time of the last button event or idle update.
extern Uint32 LastKeyTime;
// Catalogue index of the highlighted game whose preview failed for some
// reason other than there being no file (cut, refused, unconvertible):
// it is not tried again until another game is highlighted, as one such
// load can cost the presses made meanwhile. -1 for none.
extern int FailedPreviewEntry;

// Loads the skin, draws the list and runs its event loop.
void RunGameSelector();
void DrawGameList();
int GameListKeyHandler(int button, const Uint8* state);
int GameListIdle();
void LoadPreviewImage();
void DropPreviewImage();

#endif
