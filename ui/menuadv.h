// The six commands of the menu's Adv column and their texts, which show
// the switches as they stand.
#ifndef GAMESIFTER_MENUADV_H
#define GAMESIFTER_MENUADV_H

const int AdvItemCount = 6;
const int AdvItemSize = 100;

enum AdvItem {
    AdvQuickFilter = 0,
    AdvDriver = 1,
    AdvOptimalDriver = 2,
    AdvFilterMissingGames = 3,
    AdvRescanMissingGames = 4,
    AdvToggleFavorite = 5
};

// Writes the six texts as they read now.
void BuildAdvItems(char items[AdvItemCount][AdvItemSize]);

// Runs command `item`; 1 when the menu closes after it, 0 when it stays.
int RunAdvCommand(int item);

#endif
