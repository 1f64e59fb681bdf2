// What the start-up's first rescan cannot do: with Filter-Missing-Games on
// and no missing-games list yet, the selector probes every rom and writes
// the list, but a short name longer than a record holds is never written,
// so that game is shown however its rom is.
#ifndef GAMESIFTER_CHECK_FIRSTRESCAN_H
#define GAMESIFTER_CHECK_FIRSTRESCAN_H

// `verbose`: list each such game at its line of the catalogue.
void WarnAboutFirstRescan(int verbose);

#endif
