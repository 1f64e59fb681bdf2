// What a REGEXP or EXCLUDE pattern costs, measured before the filter takes
// it: a pattern that is not cheap by construction is compiled and matched
// against its field's text of every catalogue game in a worker process of
// its own, forked for that trial alone, under limits; the worker's peak
// memory and CPU time are the figures.
#ifndef GAMESIFTER_PATTERNTRIAL_H
#define GAMESIFTER_PATTERNTRIAL_H

#include "config/groups.h"

#include <sys/types.h>

// What one filter may take on the console, its include and EXCLUDE
// together, compiled and matched against the whole catalogue; what all
// patterns of the configuration may hold together, so that the console
// keeps room to run; and the console time a start-up may spend on trials.
const double PatternMemoryBudget = 14e6;
const double PatternTimeBudget = 3;
const double PatternsMemoryBudget = 24e6;
const double StartUpTrialBudget = 10;
// A measurement this close to a limit may go either way on the console.
const double PatternNearLimit = 0.2;

enum PatternVerdict {
    PatternCheap,
    PatternPassed,
    PatternTooLarge,
    PatternTooSlow,
    PatternOverTotal,
    PatternTrialDied,
    // Not measured: no worker could be started, the worker did not answer
    // in time, or the start-up's time for trials was spent.
    PatternNotMeasured,
    PatternWorkerHeldUp,
    PatternStartUpSpent
};

struct PatternTrialRecord {
    PatternVerdict verdict;
    // What the trial measured: the peak memory the patterns added to the
    // worker, on the console's scale (see ConsoleMemoryFactor), and the CPU
    // time of compiling and matching on this machine.
    double bytes;
    double seconds;
    // The trial stopped once past a budget: the figures are where it was.
    int stoppedEarly;
    // The C library could not get the memory it asked for.
    int outOfMemory;
    // The signal that ended a trial that died.
    int signal;
    // An EXCLUDE tried with its filter's include: the figures are the
    // filter's.
    int withInclude;
    // What the configuration's patterns held before this one.
    double heldBefore;
};

// The last pattern admitted or refused, for the log and the card checker.
extern PatternTrialRecord LastPatternTrial;

// Tries `pattern` (with `include` first, as the filter matches them, when
// it is not NULL) on `field` of every game in a new worker, for at most
// `seconds` of this machine's CPU time. Sets the figures and PatternPassed,
// PatternTooLarge, PatternTooSlow, PatternTrialDied, PatternNotMeasured or
// PatternWorkerHeldUp; returns the CPU time the trial cost, the worker's
// start and the selector's side included.
double TryPattern(const char* pattern, const char* include, FilterField field, double seconds,
                  PatternTrialRecord& trial);

// The CPU seconds of this process a filter's patterns may take: the
// console's budget at this machine's speed.
double PatternTimeLimitHere();
// Console seconds for a second of this process's CPU time.
double ConsoleTimeFactor();
// Console bytes for a byte this build's C library takes: 1 on a 32-bit
// build; on a 64-bit one, the ratio measured between the two builds.
double ConsoleMemoryFactor();
// How long the selector waits for the worker, in wall-clock seconds,
// before it takes the worker to be held up and ends it.
double PatternWorkerWaitLimit();

// Memory the process's allocator has handed out.
double HeapBytesInUse();

// How a worker is started, and what is told of one just started: seams
// for the tests (a fork that fails, a worker killed or stopped).
extern pid_t (*PatternWorkerFork)();
extern void (*PatternWorkerStarted)(pid_t worker);

#endif
