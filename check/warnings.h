// What the checker finds wrong with a card beyond what the selector says:
// roms, pictures, catalogue, groups and filters, drivers and the exit
// program. Runs after ReadCard.
#ifndef GAMESIFTER_CHECK_WARNINGS_H
#define GAMESIFTER_CHECK_WARNINGS_H

// `verbose`: list every game without a rom or a preview, not only the count.
void WarnAboutCard(int verbose);

#endif
