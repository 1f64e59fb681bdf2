// A filter's compiled pattern: compiled as every filter compiles it, owned
// by the filter.
#ifndef GAMESIFTER_FILTERPATTERN_H
#define GAMESIFTER_FILTERPATTERN_H

#include <regex.h>

// POSIX extended, without sub-match reporting; NULL when it does not compile.
regex_t* CompilePattern(const char* pattern);

// Releases a pattern of CompilePattern's; NULL is let be.
void ReleasePattern(regex_t* pattern);

#endif
