/*
 * Allocates and compiles a pattern in one step and releases both together, so callers hold a
 * compiled pattern or NULL.
 */
#include "config/filterpattern.h"

#include <stddef.h>

regex_t* CompilePattern(const char* pattern)
{
    regex_t* compiled = new regex_t;
    if (regcomp(compiled, pattern, REG_EXTENDED | REG_NOSUB) != 0) {
        delete compiled;
        return NULL;
    }
    return compiled;
}

void ReleasePattern(regex_t* pattern)
{
    if (pattern == NULL)
        return;
    regfree(pattern);
    delete pattern;
}
