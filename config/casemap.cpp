#include "config/casemap.h"

CaseMap::CaseMap(unsigned char first, unsigned char target)
{
    for (int c = 0; c < 256; c++)
        to[c] = (unsigned char)(c >= first && c < first + 26 ? c - first + target : c);
}

const CaseMap UpperCaseMap('a', 'A');
const CaseMap LowerCaseMap('A', 'a');
