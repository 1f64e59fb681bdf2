#include "check/valuewarnings.h"

#include "check/doubling.h"
#include "check/output.h"
#include "check/showntext.h"
#include "check/stages.h"
#include "check/utf8files.h"
#include "config/groups.h"
#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/copytext.h"

#include <stdio.h>
#include <string.h>

namespace {

struct NotedValue {
    CheckPlace place;
    // Where its group will be in CardPlaces.groups once its fate is known.
    int groupOrdinal;
    char* text;
    int field;
    int op;
    int exclude;
};

struct NotedValuesRecord {
    NotedValue* entries;
    int count;
    int capacity;
} NotedValues = { NULL, 0, 0 };

// The list builder's token size: one value of a list.
const int ListValueSize = 256;
const int FieldCount = 9;

// The case partner of an ISO 8859-1 letter beyond ASCII; 0 for none (the
// multiplication and division signs, and the letters with no other case).
unsigned char CasePartner(unsigned char byte)
{
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)
        return (unsigned char)(byte + 0x20);
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return (unsigned char)(byte - 0x20);
    return 0;
}

// Which bytes the catalogue's texts compared by each field hold.
struct FieldBytesRecord {
    int made;
    unsigned char present[FieldCount][256];
} FieldBytes;

void NoteBytes(int field, const char* text)
{
    for (const unsigned char* c = (const unsigned char*)text; *c; c++)
        FieldBytes.present[field][*c] = 1;
}

void MakeFieldBytes()
{
    if (FieldBytes.made)
        return;
    FieldBytes.made = 1;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const GameEntry& game = GameCatalogue.entries[i];
        NoteBytes(FieldAll, game.description);
        NoteBytes(FieldAll, game.shortName);
        NoteBytes(FieldGame, game.shortName);
        NoteBytes(FieldDesc, game.description);
        NoteBytes(FieldManufacturer, game.manufacturer);
        NoteBytes(FieldYear, game.year);
        NoteBytes(FieldCloneOf, game.cloneOf);
        NoteBytes(FieldGenre, game.genre);
        NoteBytes(FieldCategory, game.category);
    }
}

const char* FieldTexts(int field)
{
    static const char* const Names[FieldCount] = { "descriptions and short names", "short names", "descriptions",
                                                   "manufacturers", "years", "clone-of names", "genres",
                                                   "categories", "favorite marks" };
    return field >= 0 && field < FieldCount ? Names[field] : "texts";
}

// A text of the main file quoted in a report: as the screen shows it, or,
// in a file written in UTF-8, as written.
char* Quoted(const char* text, int length, char* quoted, int size)
{
    if (!MainFileIsUtf8())
        return ShownText(text, length, quoted, size);
    if (length < 0 || length > size - 1)
        length = size - 1;
    snprintf(quoted, size, "%.*s", length, text);
    return quoted;
}

// The character at `at` as a report names it: "â" (0xE2), or the whole
// UTF-8 sequence, "â" (0xC3 0xA2), in a file written in UTF-8.
char* NamedCharacter(const char* at, char* named, int size)
{
    unsigned char byte = (unsigned char)*at;
    if (byte < 0x80) {
        snprintf(named, size, "\"%c\"", byte);
        return named;
    }
    if (!MainFileIsUtf8() || byte < 0xC2)
        return ShownByte(byte, named, size);
    int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    int used = snprintf(named, size, "\"%.*s\" (", length, at);
    for (int i = 0; i < length && used > 0 && used < size; i++)
        used += snprintf(named + used, size - used, i == 0 ? "0x%02X" : " 0x%02X", (unsigned char)at[i]);
    if (used > 0 && used < size)
        snprintf(named + used, size - used, ")");
    return named;
}

const char* WhatItIs(const NotedValue& value)
{
    if (value.exclude)
        return "the EXCLUDE pattern";
    return value.op == OpRegexp ? "the pattern" : "the value";
}

// Letters of `text` that match none of the catalogue's letters of the
// other case in the field, when the text does not hold that case too.
void WarnAboutCase(const NotedValue& value, const char* text)
{
    MakeFieldBytes();
    const unsigned char* present = FieldBytes.present[value.field];
    unsigned char inText[256];
    memset(inText, 0, sizeof inText);
    for (const unsigned char* c = (const unsigned char*)text; *c; c++)
        inText[*c] = 1;
    char letters[1024];
    int used = 0, found = 0;
    letters[0] = '\0';
    for (int byte = 0x80; byte < 256; byte++) {
        unsigned char partner = CasePartner((unsigned char)byte);
        if (!inText[byte] || partner == 0 || inText[partner] || !present[partner])
            continue;
        char mine[32], theirs[32];
        int length = snprintf(letters + used, sizeof letters - used, "%s%s matches no %s", found ? ", " : "",
                              ShownByte((unsigned char)byte, mine, sizeof mine),
                              ShownByte(partner, theirs, sizeof theirs));
        if (length < 0 || length >= (int)sizeof letters - used)
            break;
        used += length;
        found++;
    }
    if (found == 0)
        return;
    char shown[512];
    Warn(MainFile, value.place,
         "%s \"%s\" has letters beyond ASCII, whose case the comparison does not fold (it folds a to z only): %s "
         "of the catalogue's %s; write %s as the catalogue does%s",
         WhatItIs(value), ShownText(text, -1, shown, sizeof shown), letters, FieldTexts(value.field),
         found == 1 ? "it" : "them", value.op == OpRegexp ? ", or both cases in brackets" : "");
}

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
const char* OrdinalSuffix(int n)
{
    if (n % 100 >= 11 && n % 100 <= 13)
        return "th";
    switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

int IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b'; }

// The part of a list between the commas around `at`, without blanks.
void PartAround(const char* text, int at, char* part, int size)
{
    int start = at, end = at;
    while (start > 0 && text[start - 1] != ',')
        start--;
    while (text[end] != '\0' && text[end] != ',')
        end++;
    while (start < end && IsBlankByte(text[start]))
        start++;
    while (end > start && IsBlankByte(text[end - 1]))
        end--;
    Quoted(text + start, end - start, part, size);
}

// A list read as the list builder reads it; where it ends before the text
// does, a warning with what was kept. The values kept are checked for case.
void CheckList(const NotedValue& noted, int judgeCase)
{
    const char* text = noted.text;
    char kept[1024];
    int keptLength = 0, keptCount = 0;
    kept[0] = '\0';
    int position = 0;
    for (;;) {
        int before = position;
        char value[ListValueSize];
        ReadToken(text, position, value, sizeof value);
        if (strcmp(value, ",") == 0)
            continue;
        if (value[0] != '\0') {
            UpperCase(value);
            if (judgeCase)
                WarnAboutCase(noted, value);
            char shown[ListValueSize * 2];
            int length = snprintf(kept + keptLength, sizeof kept - keptLength, "%s%s", keptCount > 0 ? ", " : "",
                                  Quoted(value, -1, shown, sizeof shown));
            if (length > 0 && length < (int)sizeof kept - keptLength)
                keptLength += length;
            keptCount++;
            continue;
        }
        int at = before;
        while (IsBlankByte(text[at]))
            at++;
        if (text[at] == '\0')
            return;
        char cutAt[32], dropped[160], part[ListValueSize * 2];
        Quoted(text + at, 60, dropped, sizeof dropped);
        PartAround(text, at, part, sizeof part);
        char keptWords[1100];
        if (keptCount == 0)
            snprintf(keptWords, sizeof keptWords, "no value, so the filter matches no game");
        else
            snprintf(keptWords, sizeof keptWords, "%s", kept);
        NamedCharacter(text + at, cutAt, sizeof cutAt);
        if (text[at] == '#')
            Warn(MainFile, noted.place,
                 "the value list is cut at its %d%s character: \"#\" starts a comment there, so the selector keeps "
                 "%s and drops \"%s\"; write a value with \"#\" as a quoted text inside parentheses: (\"%s\")",
                 at + 1, OrdinalSuffix(at + 1), keptWords, dropped, part);
        else
            Warn(MainFile, noted.place,
                 "the value list is cut at %s, its %d%s character: an unquoted value holds only ASCII letters, "
                 "digits, \"-\" and \"_\", so the selector keeps %s and drops \"%s\"; write a value with other "
                 "characters as a quoted text inside parentheses: (\"%s\")",
                 cutAt, at + 1, OrdinalSuffix(at + 1), keptWords, dropped, part);
        return;
    }
}

}

void NoteFilterValueRead(const char* text, int field, int op, int exclude)
{
    char* copy = CopyText(text);
    if (copy == NULL)
        return;
    MakeRoomDoubling(NotedValues.entries, NotedValues.count, NotedValues.capacity);
    NotedValue& value = NotedValues.entries[NotedValues.count++];
    value.place = CurrentPlace();
    value.groupOrdinal = CardPlaces.groupCount;
    value.text = copy;
    value.field = field;
    value.op = op;
    value.exclude = exclude;
}

void WarnAboutFilterValues()
{
    // After a stop the list never shows; a UTF-8 file's letters are no
    // ISO 8859-1 letters (its own warning comes first).
    if (!CardPlaces.mainFileRead)
        return;
    int judgeCase = CardPlaces.catalogueRead && !MainFileIsUtf8();
    for (int i = 0; i < NotedValues.count; i++) {
        const NotedValue& value = NotedValues.entries[i];
        if (value.groupOrdinal >= CardPlaces.groupCount || !CardPlaces.groups[value.groupOrdinal].enabled)
            continue;
        if (value.op != OpRegexp && !value.exclude) {
            CheckList(value, judgeCase);
            continue;
        }
        if (judgeCase)
            WarnAboutCase(value, value.text);
    }
}
