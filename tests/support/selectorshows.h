// What the real selector shows, read from a whole run of its binary: the
// number of games a filter lists, and the game it starts, as the stand-in
// emulator it starts is told them.
#ifndef GAMESIFTER_TEST_SELECTORSHOWS_H
#define GAMESIFTER_TEST_SELECTORSHOWS_H

#include <string>
#include <vector>

// One filter of the card, with Filter-Missing-Games on (1) or off (0).
struct FilterRun {
    int group;
    int filter;
    int filterMissing;
};

// Installs the program binary as <card>/gamesifter and makes the card's
// emulators (romrunner.gpe and romrunner-fast.gpe) print the state and the
// game they are started with.
void InstallSelectorWithStandIn(const std::string& card);

// The number of games each filter lists: each run starts on the filter at
// a row past any list, one press down puts the cursor on its last game, B
// starts that game, and the row in the state the emulator is given is the
// count less one. An empty list starts nothing (0); a run that ends any
// other way gives -1. The card must leave by RUN-ON-EXIT "EXIT".
std::vector<int> SelectorCounts(const std::string& card, const std::vector<FilterRun>& runs);

// The short name of the game that the selector starts from row `row` of
// the card's default filter; "" when it starts none.
std::string GameStartedFromRow(const std::string& card, int row);

#endif
