// Byte tables of the two case changes the program makes: a..z to A..Z as
// UpperCase does, and A..Z to a..z as strcasecmp folds in the C locale.
#ifndef GAMESIFTER_CASEMAP_H
#define GAMESIFTER_CASEMAP_H

#include <stddef.h>

struct CaseMap {
    unsigned char to[256];
    // Maps `first`..`first` + 25 to `target`.. and every other byte to itself.
    CaseMap(unsigned char first, unsigned char target);
};

extern const CaseMap UpperCaseMap;
extern const CaseMap LowerCaseMap;

// UpperCaseMap over `length` bytes in place, a machine word at a time.
void UpperCaseBytes(char* text, size_t length);

#endif
