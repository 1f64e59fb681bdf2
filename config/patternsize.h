// The C library's regcomp copies whatever "+" and "{n,m}" repeat, so
// stacked repetitions make its tree grow exponentially (a pattern of a few
// dozen characters can take gigabytes), and repetitions nested in
// repetitions can keep it busy for minutes. This estimates both before a
// pattern is compiled.
#ifndef GAMESIFTER_PATTERNSIZE_H
#define GAMESIFTER_PATTERNSIZE_H

// 1 when `pattern` (an extended regular expression) would compile to more
// than 300 atoms, nests repetitions more than two deep or puts two in a
// row: far beyond any filter of a game list.
int PatternTooLarge(const char* pattern);

#endif
