#include "config/casemap.h"

#include <string.h>

CaseMap::CaseMap(unsigned char first, unsigned char target)
{
    for (int c = 0; c < 256; c++)
        to[c] = (unsigned char)(c >= first && c < first + 26 ? c - first + target : c);
}

const CaseMap UpperCaseMap('a', 'A');
const CaseMap LowerCaseMap('A', 'a');

namespace {

// a..z to A..Z in every byte of a word at once. Each byte's low seven bits
// plus a constant below 0x80 sets its top bit without carrying into the
// next byte, so the two sums tell >= 'a' and > 'z' byte by byte; bytes
// with their own top bit set are left alone, as the table leaves them.
unsigned long UpperCaseWord(unsigned long word)
{
    const unsigned long ones = ~0UL / 255;
    const unsigned long tops = ones * 0x80;
    unsigned long low = word & ~tops;
    unsigned long fromA = low + ones * (0x80 - 'a');
    unsigned long pastZ = low + ones * (0x80 - 'z' - 1);
    unsigned long lower = fromA & ~pastZ & ~word & tops;
    return word - (lower >> 2);
}

}

void UpperCaseBytes(char* text, size_t length)
{
    // Through memcpy: the text need not be aligned for a word.
    unsigned long word;
    for (; length >= sizeof word; length -= sizeof word, text += sizeof word) {
        memcpy(&word, text, sizeof word);
        word = UpperCaseWord(word);
        memcpy(text, &word, sizeof word);
    }
    for (; length > 0; length--, text++)
        *text = (char)UpperCaseMap.to[(unsigned char)*text];
}
