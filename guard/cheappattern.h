// The patterns that need no trial: short, and built only of parts whose
// cost the C library keeps small on any catalogue (bench/pattern_trial
// measures random patterns of this kind against the budget).
#ifndef GAMESIFTER_CHEAPPATTERN_H
#define GAMESIFTER_CHEAPPATTERN_H

// Longest pattern that can be cheap, and most broad atoms (".", brackets,
// \w, \W, \s, \S) and anchors it may hold.
const int CheapPatternLength = 120;
const int CheapPatternBroadAtoms = 4;
const int CheapPatternAnchors = 6;

// 1 when `pattern` is within the figures above and has no interval, no
// back-reference, no repetition of a repetition or of a group that holds
// one, no run of more than two anchors, no empty branch beside others, and
// nothing broad where a search can begin (a search tries every position
// its first characters allow), unless it is one branch that starts with
// "^" or ".*".
int PatternCheapByConstruction(const char* pattern);

#endif
