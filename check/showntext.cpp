/*
 * Turns raw bytes into printable UTF-8, reading those from 0xA0 up as Latin-1 letters; a text that
 * does not fit is cut between characters, never inside one.
 */
#include "check/showntext.h"

#include <stdio.h>
#include <string.h>

char* ShownText(const char* text, int length, char* shown, int size)
{
    if (size <= 0)
        return shown;
    if (length < 0)
        length = (int)strlen(text);
    int used = 0;
    for (int i = 0; i < length && text[i] != '\0'; i++) {
        unsigned char byte = (unsigned char)text[i];
        // The control characters of 0x80 to 0x9F as escapes: no letter.
        int needed = byte < 0x80 ? 1 : byte < 0xA0 ? 6 : 2;
        if (used + needed > size - 1)
            break;
        if (byte < 0x80) {
            shown[used++] = (char)byte;
        } else if (byte < 0xA0) {
            snprintf(shown + used, size - used, "<0x%02X>", byte);
            used += 6;
        } else {
            // Two bytes of UTF-8: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            shown[used++] = (char)(0xC0 | byte >> 6);
            shown[used++] = (char)(0x80 | (byte & 0x3F));
        }
    }
    shown[used] = '\0';
    return shown;
}

char* ShownByte(unsigned char byte, char* shown, int size)
{
    // Room for a two-byte letter and the closing zero. The six-character escape does not fit, so
    // 0x85 shows as "" (0x85).
    char letter[3];
    char one = (char)byte;
    ShownText(&one, 1, letter, sizeof letter);
    snprintf(shown, size, "\"%s\" (0x%02X)", letter, byte);
    return shown;
}
