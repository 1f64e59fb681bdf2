/*
 * Duplicates a text, NUL included, into malloc'd memory that the caller owns.
 */
#include "data/copytext.h"

#include <stdlib.h>
#include <string.h>

char* CopyText(const char* text)
{
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(size));
    if (copy != NULL)
        memcpy(copy, text, size);
    return copy;
}
