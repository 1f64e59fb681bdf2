#include "check/cataloguefields.h"

#include "check/output.h"
#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/stringparser.h"

#include <stdio.h>
#include <string.h>

namespace {

const int FieldsPerGame = 7;
// What the catalogue's reader takes of a line.
const int LineSize = 512;

const char* const FieldNames[FieldsPerGame] = { "description", "short name", "year", "manufacturer",
                                                "clone-of name", "genre", "category" };

// The line the reader has just taken: it ends where the reading is, and
// begins after the blanks that follow the line end before it.
void LineJustRead(char* line, int size)
{
    const char* text = ReadingPlace.text;
    int end = *ReadingPlace.position;
    int start = end;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
        start--;
    int position = start;
    SkipBlanks(text, position);
    int length = end - position;
    if (length > size - 1)
        length = size - 1;
    if (length < 0)
        length = 0;
    snprintf(line, size, "%.*s", length, text + position);
}

int BeginsWithBlank(const char* field) { return field[0] == ' ' || field[0] == '\t'; }

}

void NoteCatalogueLineFields(int fields)
{
    if (fields <= FieldsPerGame || ReadingPlace.text == NULL || ReadingPlace.position == NULL)
        return;
    char line[LineSize];
    LineJustRead(line, sizeof line);
    CStringParser parser;
    int count = parser.Split(line, CommaDelimitedOptions);
    // Prose puts a blank after its commas; a field's own text seldom
    // begins with one.
    int next = 0;
    for (int i = 1; i < count && i < FieldsPerGame && next == 0; i++) {
        if (BeginsWithBlank(parser.GetAt(i)))
            next = i;
    }
    if (next == 0) {
        WarnHere("the line has %d fields, a game has %d, and the selector ignores those after the seventh: a field "
                 "that holds a comma is written in double quotes",
                 fields, FieldsPerGame);
        return;
    }
    const char* before = parser.GetAt(next - 1);
    const char* after = parser.GetAt(next);
    WarnHere("the line has %d fields, a game has %d, and the selector ignores those after the seventh; likely "
             "a comma without its double quotes: the %s reads \"%s\" and the %s \"%s\"; write the field in double "
             "quotes, \"%s,%s\"",
             fields, FieldsPerGame, FieldNames[next - 1], before, FieldNames[next], after, before, after);
}
