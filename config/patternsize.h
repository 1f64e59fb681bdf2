// The C library's regcomp copies whatever "+" and "{n,m}" repeat, so
// stacked repetitions make its tree grow exponentially (a pattern of a few
// dozen characters can take gigabytes), and the time it takes grows with
// the square of that tree. This estimates the tree's size before a pattern
// is compiled.
#ifndef GAMESIFTER_PATTERNSIZE_H
#define GAMESIFTER_PATTERNSIZE_H

// 1 when compiling `pattern` (an extended regular expression) would build
// a tree of more than a thousand atoms: far beyond any filter of a game
// list, and already a fraction of a second on a PC.
int PatternTooLarge(const char* pattern);

#endif
