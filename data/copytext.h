// An owned copy of a text, released with free().
#ifndef GAMESIFTER_COPYTEXT_H
#define GAMESIFTER_COPYTEXT_H

// NULL when the memory cannot be had.
char* CopyText(const char* text);

#endif
