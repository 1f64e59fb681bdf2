/*
 * Turns NUL-terminated text into tokens, values, lines and block steps by moving the caller's
 * position forward through it. ReadToken skips blanks and comments, then hands over to
 * ReadTokenHere; ReadValue adds the optional "=", and ReadBool and ReadInt convert the word it
 * yields. When the text is the one in ReadingPlace, ReadToken also records the token's bounds
 * there, so that a report can point at it.
 */
#include "config/scanner.h"

#include "config/casemap.h"
#include "config/readingplace.h"
#include "report/report.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Classes of bytes, the same in every locale and whatever char's sign.
int IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b';
}

int IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

int IsWordCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

unsigned char At(const char* text, int position) { return (unsigned char)text[position]; }

}

void SkipToLineEnd(const char* text, int& position)
{
    while (At(text, position) != '\0' && !IsLineEnd(At(text, position)))
        position++;
}

void SkipBlanks(const char* text, int& position)
{
    // A comment stops at its line end, which the next round skips as a blank, so a run of comments
    // and empty lines goes in one call.
    for (;;) {
        unsigned char c = At(text, position);
        if (c == '\0')
            return;
        if (IsBlank(c))
            position++;
        else if (c == '#')
            SkipToLineEnd(text, position);
        else
            return;
    }
}

namespace {

// Expects blanks to be skipped already. At a character that starts no token, such as "{" or "=",
// it gives an empty token and leaves the position where it was, so a caller that loops must check
// for that.
void ReadTokenHere(const char* text, int& position, char* token, int size)
{
    if (size > 0)
        token[0] = '\0';
    if (At(text, position) == ',') {
        if (size > 1) {
            token[0] = ',';
            token[1] = '\0';
        }
        position++;
        return;
    }
    int quoted = 0, parenthesised = 0;
    if (At(text, position) == '"') {
        quoted = 1;
        position++;
    }
    if (At(text, position) == '(') {
        parenthesised = 1;
        position++;
    }
    int length = 0;
    for (;;) {
        unsigned char c = At(text, position);
        if (c == '\0')
            break;
        if (parenthesised || quoted) {
            if (IsLineEnd(c))
                FatalError("Unterminated string");
            // The closing mark is consumed but not stored, whereas a bare word stops before the
            // character that ends it: in ab,cd the comma is left to be the next token.
            position++;
            if (c == (parenthesised ? ')' : '"'))
                break;
        } else {
            if (!IsWordCharacter(c))
                break;
            position++;
        }
        // What does not fit is consumed all the same, so that the tail of
        // a long token is never read as the next one.
        if (length < size - 1)
            token[length++] = (char)c;
    }
    if (size > 0)
        token[length] = '\0';
}

}

void ReadToken(const char* text, int& position, char* token, int size)
{
    SkipBlanks(text, position);
    // Reports made while a file is read name the token they are about.
    int placed = text == ReadingPlace.text;
    // Done after the skip, so that the start is the token itself and not the blanks before it.
    if (placed)
        PointReadingAt(position);
    ReadTokenHere(text, position, token, size);
    if (placed)
        ReadingPlace.tokenEnd = position;
}

char* ReadValue(const char* text, int& position, char* value, int size)
{
    // Line ends count as blanks, so the value may stand on a later line, and a value left out
    // takes the next word instead.
    SkipBlanks(text, position);
    if (At(text, position) == '=') {
        position++;
        SkipBlanks(text, position);
    }
    ReadToken(text, position, value, size);
    return value;
}

int ReadBool(const char* text, int& position)
{
    char value[256];
    ReadValue(text, position, value, sizeof value);
    if (strcasecmp(value, "YES") == 0 || strcasecmp(value, "1") == 0 || strcasecmp(value, "TRUE") == 0)
        return 1;
    if (strcasecmp(value, "NO") == 0 || strcasecmp(value, "FALSE") == 0 || strcasecmp(value, "0") == 0)
        return 0;
    // Any other word, an empty one too, is reported and counts as no.
    MessageBox("%s not a boolean value", value);
    return 0;
}

int ReadInt(const char* text, int& position)
{
    char value[256];
    ReadValue(text, position, value, sizeof value);
    // strtol leaves errno alone on success, so an old ERANGE has to be cleared first. Text without
    // digits gives 0, and 3000000000 gives INT_MAX.
    errno = 0;
    long number = strtol(value, NULL, 10);
    // long is wider than 32 bits on a PC; the console's is not.
    if (number > INT_MAX || (errno == ERANGE && number > 0))
        return INT_MAX;
    if (number < INT_MIN || (errno == ERANGE && number < 0))
        return INT_MIN;
    return (int)number;
}

char* ReadLine(const char* text, int& position, char* line, int size)
{
    SkipBlanks(text, position);
    if (At(text, position) == '\0')
        return NULL;
    // Only a "#" at the start makes a comment; one further along stays in the line. The position
    // passes the whole line even when the copy is cut.
    int start = position;
    // The library's scan and copy: the catalogue's lines go through here.
    position += (int)strcspn(text + start, "\r\n");
    if (size < 1)
        return line;
    int length = position - start;
    if (length > size - 1)
        length = size - 1;
    memcpy(line, text + start, (size_t)length);
    line[length] = '\0';
    return line;
}

char* UpperCase(char* text)
{
    UpperCaseBytes(text, strlen(text));
    return text;
}

int BlockContinues(const char* text, int& position)
{
    SkipBlanks(text, position);
    if (At(text, position) == '\0') {
        FatalError("Unexpected end of file, expecting }");
        return 0;
    }
    if (At(text, position) == '}') {
        position++;
        return 0;
    }
    return 1;
}
