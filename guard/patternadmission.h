// What the configuration's patterns have taken so far: the memory they
// hold, charged as each is admitted, and the start-up's time for trials.
#ifndef GAMESIFTER_PATTERNADMISSION_H
#define GAMESIFTER_PATTERNADMISSION_H

// What the admitted patterns hold, on the console's scale: a tried one its
// trial's peak, a cheap one what compiling it held in the selector.
extern double PatternBytesHeld;
// The CPU time of this machine the trials of this reading have cost.
extern double TrialSecondsSpent;
// The console seconds a reading may spend on trials: StartUpTrialBudget
// unless a test gives its trials room of their own.
extern double StartUpTrialSeconds;

#endif
