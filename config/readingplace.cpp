/*
 * Keeps one shared record of borrowed pointers to the text being read and its position, plus the
 * latest token's bounds, to work out a report's offset.
 */
#include "config/readingplace.h"

#include <stddef.h>

ReadingPlaceRecord ReadingPlace;
ReadingMarkHook ReadingMarks = NULL;

void BeginReadingText(const char* text, const int* position)
{
    ReadingPlace.text = text;
    ReadingPlace.position = position;
    ReadingPlace.tokenStart = 0;
    ReadingPlace.tokenEnd = 0;
}

void EndReadingText()
{
    ReadingPlace.text = NULL;
    ReadingPlace.position = NULL;
}

void PointReadingAt(int offset)
{
    ReadingPlace.tokenStart = offset;
    ReadingPlace.tokenEnd = -1;
}

int ReadingOffset()
{
    if (ReadingPlace.text == NULL || ReadingPlace.position == NULL)
        return -1;
    // With a token from 10 to 14, position 14 still gives 10; once the reader has moved on to 20,
    // the answer is 20.
    if (ReadingPlace.tokenEnd < ReadingPlace.tokenStart || ReadingPlace.tokenEnd == *ReadingPlace.position)
        return ReadingPlace.tokenStart;
    return *ReadingPlace.position;
}
