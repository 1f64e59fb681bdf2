#include "config/patterncase.h"

#include "config/casemap.h"

#include <string.h>

namespace {

void UpperCaseOne(char& c) { c = (char)UpperCaseMap.to[(unsigned char)c]; }

// Past the bracket expression that opens at `i` ("[" there); returns the
// index of its closing "]", or of the NUL when it is never closed. Its
// letters are upper-cased, but the names of [:name:] are kept.
size_t UpperCaseBracket(char* pattern, size_t i)
{
    i++;
    if (pattern[i] == '^')
        i++;
    // A "]" first in the list is a character of it.
    if (pattern[i] == ']') {
        i++;
    }
    while (pattern[i] != '\0' && pattern[i] != ']') {
        if (pattern[i] == '[' && pattern[i + 1] == ':') {
            const char* end = strstr(pattern + i + 2, ":]");
            if (end != NULL) {
                i = (size_t)(end - pattern) + 2;
                continue;
            }
        }
        UpperCaseOne(pattern[i]);
        i++;
    }
    return i;
}

}

char* UpperCasePattern(char* pattern)
{
    size_t i = 0;
    while (pattern[i] != '\0') {
        if (pattern[i] == '\\') {
            // The escaped character is kept as written; a lone "\" at the
            // end is the library's to refuse.
            if (pattern[i + 1] == '\0')
                break;
            i += 2;
            continue;
        }
        if (pattern[i] == '[') {
            i = UpperCaseBracket(pattern, i);
            if (pattern[i] == '\0')
                break;
            i++;
            continue;
        }
        UpperCaseOne(pattern[i]);
        i++;
    }
    return pattern;
}
