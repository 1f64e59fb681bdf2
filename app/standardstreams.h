// Standard input, output and error that the program was started without (a
// launcher that closed them, `gamesifter >&-`): the first files opened
// would take their numbers, and the console lines would be written into
// them, a save's temporary among them, and so onto the card.
#ifndef GAMESIFTER_STANDARDSTREAMS_H
#define GAMESIFTER_STANDARDSTREAMS_H

// Opens /dev/null on each of the three that is closed; before anything
// else opens a file.
void OpenClosedStandardStreams();

#endif
