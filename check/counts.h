// gamesifter-check --counts: how many games each filter of the card shows,
// without and with Filter-Missing-Games, counted by the selector's own
// filter engine over the catalogue as it was read.
#ifndef GAMESIFTER_CHECK_COUNTS_H
#define GAMESIFTER_CHECK_COUNTS_H

#include <stdio.h>

// After ReadCard: a heading, then one line per filter of every enabled
// group, in the order of the menus.
void PrintFilterCounts(FILE* out);

#endif
