#include "check/utf8files.h"

#include "check/output.h"
#include "check/showntext.h"
#include "check/stages.h"
#include "data/wholefile.h"

#include <stdlib.h>
#include <string.h>

namespace {

int MainFileUtf8 = 0;

struct Utf8Reading {
    // Sequences of more than one byte, and those whose character has no
    // ISO 8859-1 form (above U+00FF), each with the offset of its first.
    int letters;
    int first;
    int beyondLatin1;
    int firstBeyond;
};

// The bytes of the UTF-8 sequence that starts at `text` (0 when none
// does), its character in `character`. Overlong forms, surrogates and
// characters past U+10FFFF are no UTF-8.
int SequenceLength(const unsigned char* text, long& character)
{
    unsigned char lead = text[0];
    int length;
    long least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        character = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; i++) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        character = character << 6 | (text[i] & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return length;
}

// 1 when the text up to its NUL (where the selector's reading ends) is
// valid UTF-8 with at least one sequence beyond ASCII.
int ReadAsUtf8(const char* text, Utf8Reading& reading)
{
    memset(&reading, 0, sizeof reading);
    const unsigned char* bytes = (const unsigned char*)text;
    for (int i = 0; bytes[i] != '\0';) {
        if (bytes[i] < 0x80) {
            i++;
            continue;
        }
        long character = 0;
        int length = SequenceLength(bytes + i, character);
        if (length == 0)
            return 0;
        if (reading.letters++ == 0)
            reading.first = i;
        if (character > 0xFF && reading.beyondLatin1++ == 0)
            reading.firstBeyond = i;
        i += length;
    }
    return reading.letters > 0;
}

int LineOf(const char* text, int offset)
{
    int line = 1;
    for (int i = 0; i < offset; i++) {
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n'))
            line++;
    }
    return line;
}

// The word around `offset`, as written and as the screen shows its bytes.
void WordAround(const char* text, int offset, char* written, int writtenSize, char* shown, int shownSize)
{
    int start = offset, end = offset;
    while (start > 0 && strchr(" \t\r\n,\"()", text[start - 1]) == NULL && offset - start < 40)
        start--;
    while (text[end] != '\0' && strchr(" \t\r\n,\"()", text[end]) == NULL && end - offset < 40)
        end++;
    int length = end - start;
    if (length >= writtenSize)
        length = writtenSize - 1;
    memcpy(written, text + start, length);
    written[length] = '\0';
    ShownText(written, -1, shown, shownSize);
}

// 1 after a warning that the file is UTF-8.
int WarnIfUtf8(const char* fileName)
{
    long failed = 0;
    char* text = ReadWholeFile(fileName, failed);
    if (text == NULL)
        return 0;
    Utf8Reading reading;
    int utf8 = ReadAsUtf8(text, reading);
    if (utf8) {
        char written[128], shown[256];
        WordAround(text, reading.first, written, sizeof written, shown, sizeof shown);
        CheckPlace place = { LineOf(text, reading.first), 0 };
        Warn(fileName, place,
             "the file is written in UTF-8 (%d character%s beyond ASCII, the first on this line): the selector reads "
             "one byte a letter, in ISO 8859-1, so \"%s\" shows as \"%s\"; convert it with "
             "iconv -f UTF-8 -t ISO-8859-1 %s > converted && mv converted %s",
             reading.letters, reading.letters == 1 ? "" : "s", written, shown, fileName, fileName);
        if (reading.beyondLatin1 > 0) {
            CheckPlace beyond = { LineOf(text, reading.firstBeyond), 0 };
            Warn(fileName, beyond,
                 "%d character%s of the file %s no ISO 8859-1 form, the first on this line: iconv stops at %s "
                 "unless told -t ISO-8859-1//TRANSLIT, which writes a likeness or \"?\"",
                 reading.beyondLatin1, reading.beyondLatin1 == 1 ? "" : "s",
                 reading.beyondLatin1 == 1 ? "has" : "have", reading.beyondLatin1 == 1 ? "it" : "the first");
        }
    }
    free(text);
    return utf8;
}

}

void WarnAboutUtf8Files()
{
    if (CardPlaces.catalogueRead)
        WarnIfUtf8(DriversFile);
    MainFileUtf8 = WarnIfUtf8(MainFile);
}

int MainFileIsUtf8() { return MainFileUtf8; }
