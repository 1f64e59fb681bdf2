// What the filter reader asks before it compiles a REGEXP or EXCLUDE
// pattern: whether the console can afford it. The answer comes from the
// pattern guard (guard/), which measures patterns against the catalogue;
// the reader knows only these calls.
#ifndef GAMESIFTER_PATTERNGUARD_H
#define GAMESIFTER_PATTERNGUARD_H

#include "config/groups.h"

#include <regex.h>

// The pattern compiled for a filter on `field`, when the console can afford
// it; NULL when it does not compile (refused 0) or costs more than it may
// (refused 1). `include` is, for an EXCLUDE, its filter's include pattern as
// read (NULL for an include, or for a filter that is not REGEXP): a filter's
// two patterns share one budget.
regex_t* CompileGuardedPattern(const char* pattern, FilterField field, const char* include, int& refused);

// The box for the last refusal, the pattern in place of %s: too costly,
// not measured, or not tried for want of start-up time; of an EXCLUDE
// when `exclude` is set.
const char* PatternRefusalBox(int exclude);

// The last refusal, or the last pattern measured, in words after "it": e.g.
// "took 12.1 MB and 273 ms here, about 41 s on the console; a filter may
// take 14 MB and 3 s".
void DescribePatternTrial(char* text, int size);

// 1 when the last pattern measured came within a fifth of a limit, on
// either side: on the console the measurement may go the other way.
int PatternTrialNearLimit();

// The configuration's patterns are all released: the total and the
// start-up's time for trials start again.
void ForgetPatternCharges();

// Around a start-up's reading of the card: the verdicts of the last start
// are used again while the card's main file and catalogue are unchanged,
// and this start's are kept for the next.
void BeginStartUpPatterns();
void EndStartUpPatterns();

#endif
