// Where REGEXP and EXCLUDE patterns are compiled and matched: never in the
// selector, always in a worker process under hard limits of CPU time and
// memory, so that nothing a pattern does can grow the selector or hold a
// press up past one filter's limit. The reading's patterns are compiled
// one after another by one worker; a filter's include and EXCLUDE are
// matched against every game by a worker forked for that filter alone,
// which answers with a bit per game.
#ifndef GAMESIFTER_PATTERNWORKER_H
#define GAMESIFTER_PATTERNWORKER_H

#include "config/groups.h"

#include <sys/types.h>

// What one filter may take on the console, its include and EXCLUDE
// together, compiled and matched against the whole catalogue.
const double PatternMemoryBudget = 14e6;
const double PatternTimeBudget = 3;
// A measurement this close to a limit may go either way on the console.
const double PatternNearLimit = 0.2;

enum PatternVerdict {
    PatternPassed,
    // regcomp refused it.
    PatternInvalid,
    PatternTooLarge,
    PatternTooSlow,
    // The worker died of the pattern: a fault in the C library.
    PatternWorkerDied,
    // Not measured, never the pattern's fault: no worker could be started,
    // the worker did not answer in time, or it was killed from outside
    // each time it was started again.
    PatternNotMeasured,
    PatternWorkerHeldUp,
    PatternKilledFromOutside
};

struct PatternMeasureRecord {
    PatternVerdict verdict;
    // The peak memory the filter's patterns added to the worker, on the
    // console's scale (see ConsoleMemoryFactor), and the CPU time of
    // compiling and matching on this machine.
    double bytes;
    double seconds;
    // Past a budget the worker stops at once: the figures are where it was.
    int stoppedEarly;
    // The C library could not get the memory it asked for.
    int outOfMemory;
    // The signal that ended a worker that died.
    int signal;
    // The figures are of the EXCLUDE with its filter's include.
    int withInclude;
    // Of compiling alone, at reading.
    int compileOnly;
};

// The last pattern compiled or matched, for the log and the card checker.
extern PatternMeasureRecord LastPatternMeasure;

// Compiles `pattern` as a filter does, in the reading's worker (started on
// the first call), within one filter's limits: PatternPassed,
// PatternInvalid, or a refusal with its figures in LastPatternMeasure.
PatternVerdict CompileInWorker(const char* pattern);
// The reading's worker is ended and reaped; the next call starts another.
// While it is kept for one set (at start-up, where the catalogue is read
// before the main file), it lives on to match the next set asked for, and
// is ended then or by EndSpareReadingWorker.
void EndReadingWorker();
void KeepReadingWorkerForOneSet(int keep);
void EndSpareReadingWorker();

// A filter's set: `bits` gets a bit per text (bit i of byte i / 8), for
// every game's compared text on `field`, or for "FALSE" and "TRUE" (texts
// 0 and 1) on FAVORITE; `count` texts. A text's bit is set when `include`
// matches it and `exclude` (NULL for none) does not.
struct PatternSetJob {
    FilterField field;
    const char* include;
    const char* exclude;
    int count;
    unsigned char* bits;
    // What became of each: an include refused leaves no bit set; an
    // EXCLUDE refused excludes nothing. Their figures are the filter's
    // at the end of each one's part.
    PatternMeasureRecord includeMeasure;
    PatternMeasureRecord excludeMeasure;
};
void MatchInWorker(PatternSetJob& job);

// How many texts a set on `field` has: the catalogue's games, or 2.
int PatternSetTexts(FilterField field);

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

// How a worker is started, what is told of one just started, and how the
// reading compiles: seams for the tests (a fork that fails, a worker
// killed or stopped) and the fuzzer (a stand-in without a process).
extern pid_t (*PatternWorkerFork)();
extern void (*PatternWorkerStarted)(pid_t worker);
extern PatternVerdict (*PatternCompileCheck)(const char* pattern);

#endif
