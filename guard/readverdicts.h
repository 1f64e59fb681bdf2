// The verdicts of one reading's short patterns by their text: a pattern
// read again (".*" on several filters) is given its first compile's verdict
// and figures, which regcomp, a function of the text alone, would give
// again.
#ifndef GAMESIFTER_READVERDICTS_H
#define GAMESIFTER_READVERDICTS_H

#include "guard/patternworker.h"

// 1, with `measure`, when `pattern` was compiled before in this reading
// and its verdict is kept (a few short ones are); else `place` is where
// its verdict may be kept, or -1.
int ReadVerdictOf(const char* pattern, PatternMeasureRecord& measure, int& place);
// Keeps the verdict of the pattern just looked up, at its place. Only a
// verdict on the pattern is kept: not one that could not be measured,
// which the next compile tries again.
void KeepReadVerdict(int place, const char* pattern, const PatternMeasureRecord& measure);
// The reading is over.
void ForgetReadVerdicts();

#endif
