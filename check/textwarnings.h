// The warnings about what a card's writer meets when the texts are not
// what the selector reads: encodings, letters beyond ASCII, values cut,
// lines with too many fields, previews' pixels and names, and what the
// first rescan cannot record. Runs after WarnAboutCard.
#ifndef GAMESIFTER_CHECK_TEXTWARNINGS_H
#define GAMESIFTER_CHECK_TEXTWARNINGS_H

// `verbose`: list every preview or game a count is about.
void WarnAboutTextsAndPreviews(int verbose);

#endif
