// What the filter reader and the filter engine ask of the pattern guard
// (guard/): whether a REGEXP or EXCLUDE pattern compiles, as its line is
// read, and which games a REGEXP filter passes, as it is first applied.
// Both are answered by a worker process under one filter's limits
// (guard/patternworker.h): no pattern is compiled or matched here.
#ifndef GAMESIFTER_PATTERNGUARD_H
#define GAMESIFTER_PATTERNGUARD_H

#include "config/groups.h"

// A REGEXP filter's result: a bit per game of the catalogue (two texts,
// "FALSE" and "TRUE", on FAVORITE), its include and EXCLUDE together.
struct PatternMatchSet {
    // The bits are known and kept: matched, or never to be matched (an
    // include that did not compile or was refused).
    int ready;
    int refused;
    // The texts the bits cover.
    int count;
    int capacity;
    unsigned char* bits;
};

// 1 when `pattern` compiles. 0 when it does not (`refused` 0: the caller
// shows its box), or when compiling it alone costs more than a filter may
// (`refused` 1: the box, an EXCLUDE's when `exclude` is set, is shown here
// with a log line of the figures).
int CheckFilterPattern(const char* pattern, int exclude, int& refused);

// The reading's patterns are all compiled: its worker ends, unless it is
// kept for the first set.
void EndPatternReading();

// At start-up, where the catalogue is read before the main file, the
// reading's worker may match the first set asked for (the start-up
// filter's) in place of a worker forked for it. EndPatternReader ends it,
// used or not, and whatever reading it was in.
void KeepPatternReaderForFirstSet();
void EndPatternReader();

// A set to be matched at the filter's first apply, or, when `usable` is 0,
// one that is ready and passes nothing.
PatternMatchSet* NewPatternMatchSet(int usable);
void ReleasePatternMatchSet(PatternMatchSet* set);

// The set of a REGEXP filter (values: include, EXCLUDE or NULL, set),
// matched once in a worker: a refusal shows its box then, once. A filter
// that could not be measured passes nothing and is tried at its next apply.
const PatternMatchSet* FilterMatchSet(const Filter& filter);

inline int InPatternSet(const PatternMatchSet* set, int text)
{
    return text >= 0 && text < set->count && ((set->bits[text / 8] >> (text % 8)) & 1) != 0;
}

// The box for the last refusal, the pattern in place of %s: too costly or
// not measured; of an EXCLUDE when `exclude` is set.
const char* PatternRefusalBox(int exclude);

// The last refusal, or the last pattern measured, in words after "it": e.g.
// "took 12.1 MB and 273 ms here, about 41 s on the console; a filter may
// take 14 MB and 3 s".
void DescribePatternMeasure(char* text, int size);

// 1 when the last pattern measured came within a fifth of a limit, on
// either side: on the console the measurement may go the other way.
int PatternMeasureNearLimit();

#endif
