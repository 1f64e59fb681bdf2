// The verdicts of one reading's patterns by their text: a pattern read
// again (".*" on several filters) is given its first compile's verdict and
// figures, which regcomp, a function of the text alone, would give again.
#ifndef GAMESIFTER_READVERDICTS_H
#define GAMESIFTER_READVERDICTS_H

#include "guard/patternworker.h"

// 1, with `measure`, when `pattern` was compiled before in this reading.
int ReadVerdictOf(const char* pattern, PatternMeasureRecord& measure);
// Only a verdict on the pattern is kept: not one that could not be
// measured, which the next compile tries again.
void KeepReadVerdict(const char* pattern, const PatternMeasureRecord& measure);
// The reading is over.
void ForgetReadVerdicts();

unsigned PatternTextHash(const char* text);

#endif
