// What a REGEXP or EXCLUDE pattern costs, measured before the filter takes
// it: a pattern that is not cheap by construction is compiled and matched
// against its field's text of every catalogue game in a worker process,
// under limits, and refused when it takes more than a filter may.
#ifndef GAMESIFTER_PATTERNTRIAL_H
#define GAMESIFTER_PATTERNTRIAL_H

#include "config/groups.h"

// What one pattern may take on the console, compiled and matched against
// the whole catalogue; and what all patterns of the configuration may hold
// together, so that the console keeps room to run.
const double PatternMemoryBudget = 14e6;
const double PatternTimeBudget = 3;
const double PatternsMemoryBudget = 24e6;
// What a pattern cheap by construction is counted toward that total: the
// most any of bench/pattern_trial's random ones held, with room to spare.
const double CheapPatternCharge = 200e3;

enum PatternVerdict {
    PatternCheap,
    PatternPassed,
    PatternTooLarge,
    PatternTooSlow,
    PatternOverTotal,
    PatternTrialDied
};

struct PatternTrialRecord {
    PatternVerdict verdict;
    // What the trial measured on this machine: the memory the compiled
    // pattern held after matching, and the CPU time of both.
    double bytes;
    double seconds;
    // The trial stopped once past a budget: the figures are where it was.
    int stoppedEarly;
    // The C library could not get the memory it asked for.
    int outOfMemory;
    // The signal that ended a trial that died.
    int signal;
    // What the configuration's patterns held before this one.
    double heldBefore;
};

// The last pattern admitted or refused, for the log and the card checker.
extern PatternTrialRecord LastPatternTrial;
// What the patterns of the configuration hold, admitted ones only.
extern double PatternBytesHeld;

// 1 when `pattern` (upper-cased as it will be compiled) may be compiled for
// a filter on `field`, and counts it toward the total; 0 when it costs too
// much. LastPatternTrial has the figures either way.
int AdmitPattern(const char* pattern, FilterField field);

// The trial alone, cheap or not: the figures and PatternPassed,
// PatternTooLarge, PatternTooSlow or PatternTrialDied.
void TryPattern(const char* pattern, FilterField field, PatternTrialRecord& trial);

// The configuration's patterns are all released: the total starts again.
void ForgetPatternCharges();

// LastPatternTrial in words, after "it": e.g. "took 12.1 MB and 273 ms here, about
// 41 s on the console; a filter may take 14 MB and 3 s".
void DescribePatternTrial(char* text, int size);

// The CPU seconds of this process a pattern may take: the console's
// budget at this machine's speed.
double PatternTimeLimitHere();

// Ends the worker; the next trial starts a new one.
void StopPatternWorker();

#endif
