// SIGTERM, SIGINT, SIGHUP and SIGQUIT, in every build: the program ends at
// its next look at the buttons, with status 0 and its console lines written
// out. SIGPIPE is ignored: a console that went away ends nothing.
#ifndef GAMESIFTER_STOPSIGNALS_H
#define GAMESIFTER_STOPSIGNALS_H

// Before SDL starts: SDL keeps a handler that is already there instead of
// turning the signals into a quit event that nothing reads.
void CatchStopSignals();

// Ends the program when a stop signal has come; called wherever the
// program waits for the buttons.
void EndIfStopSignalled();

// Whether a stop signal has come, for long work that must first put its
// files in order before EndIfStopSignalled.
int StopSignalled();

#endif
