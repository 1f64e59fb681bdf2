#include "check/misread.h"

#include "check/output.h"
#include "check/stages.h"
#include "config/readingplace.h"
#include "config/scanner.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

const char* const IntegerSettings[] = { "Repeat-Delay", "Repeat-Rate", "Update-Image-Freq", NULL };

// The keyword last read: which integer setting it is, if one, and where it
// ends. An unquoted path sends the reading astray until the next keyword.
struct KeywordRecord {
    const char* integerSetting;
    int end;
    int astray;
} LastKeyword = { NULL, 0, 0 };

int IsBlankOrEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b'; }

// Up to the first blank or line end.
void CopyWord(const char* from, char* word, int size)
{
    int length = 0;
    while (!IsBlankOrEnd(from[length]) && length < size - 1)
        length++;
    snprintf(word, size, "%.*s", length, from);
}

}

void NoteKeywordRead(const char* keyword)
{
    LastKeyword.integerSetting = NULL;
    for (int i = 0; IntegerSettings[i] != NULL; i++) {
        if (strcasecmp(keyword, IntegerSettings[i]) == 0)
            LastKeyword.integerSetting = IntegerSettings[i];
    }
    LastKeyword.end = ReadingPlace.tokenEnd;
    LastKeyword.astray = 0;
}

int NoteEntryRead(int optimized)
{
    if (LastKeyword.astray)
        return 1;
    // The entry's line read again from a copy: the reading place stays put,
    // and a quote left open ends with the copy instead of stopping it.
    const char* text = ReadingPlace.text;
    int start = *ReadingPlace.position;
    int end = start;
    SkipToLineEnd(text, end);
    char line[512];
    snprintf(line, sizeof line, "%.*s", end - start, text + start);
    char name[256];
    int position = 0;
    ReadToken(line, position, name, sizeof name);
    SkipBlanks(line, position);
    if (line[position] == '=') {
        position++;
        SkipBlanks(line, position);
    }
    int pathAt = position;
    char opening = line[pathAt];
    char path[256];
    ReadToken(line, position, path, sizeof path);
    // A bare word ends at the first character that cannot be in one; the
    // entry ends well only when that is a blank, a line end or the "}".
    if (opening == '"' || opening == '(' || IsBlankOrEnd(line[position]) || line[position] == '}')
        return 0;
    LastKeyword.astray = 1;
    char written[256];
    CopyWord(line + pathAt, written, sizeof written);
    CheckPlace place = CurrentPlace();
    place.column += pathAt;
    char entry[300];
    if (optimized)
        snprintf(entry, sizeof entry, "the optimized driver of \"%s\"", name);
    else
        snprintf(entry, sizeof entry, "driver location \"%s\"", name);
    Warn(MainFile, place,
         "the path of %s must be in double quotes, \"%s\": unquoted, it ends at the \"%c\" and what follows is read "
         "as more entries, the lines after it too",
         entry, written, line[position]);
    return 1;
}

int WarnAboutPlusValue()
{
    const char* text = ReadingPlace.text;
    int offset = ReadingOffset();
    if (LastKeyword.integerSetting == NULL || text[offset] != '+')
        return 0;
    // The "+" must stand where the value begins: after the keyword, blanks
    // and an optional "=".
    int position = LastKeyword.end;
    SkipBlanks(text, position);
    if (text[position] == '=') {
        position++;
        SkipBlanks(text, position);
    }
    if (position != offset)
        return 0;
    CardPlaces.plusValueSetting = LastKeyword.integerSetting;
    WarnHere("a number cannot begin with \"+\": %s reads as 0 here, and the selector reads no further than this; "
             "write the number without it",
             LastKeyword.integerSetting);
    return 1;
}
