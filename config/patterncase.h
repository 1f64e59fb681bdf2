// The case change of a REGEXP pattern: the catalogue's texts are compared
// upper-cased, so the pattern's letters are too, except where the letter
// is a name rather than a character to match.
#ifndef GAMESIFTER_PATTERNCASE_H
#define GAMESIFTER_PATTERNCASE_H

// Upper-cases `pattern` in place, a..z only, but for the letter after a
// backslash outside brackets (\b, \w, \< stay what they are) and the class
// names of [:digit:]; letters in brackets, ranges included, are upper-cased.
char* UpperCasePattern(char* pattern);

#endif
