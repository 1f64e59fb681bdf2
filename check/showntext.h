// Texts of the card as the screen shows them: its faces draw one byte a
// letter in ISO 8859-1, so a report about letters beyond ASCII quotes them
// in the PC's UTF-8, whatever the file's bytes were meant to be.
#ifndef GAMESIFTER_CHECK_SHOWNTEXT_H
#define GAMESIFTER_CHECK_SHOWNTEXT_H

// `text` (`length` bytes, or up to its NUL when negative) with every byte
// from 0xA0 up written as the UTF-8 of its ISO 8859-1 letter, and those
// from 0x80 to 0x9F, control characters there, as <0x80> to <0x9F>; cut at a
// whole letter to fit `size`.
char* ShownText(const char* text, int length, char* shown, int size);

// One byte as "é" (0xE9): its letter as shown and its value.
char* ShownByte(unsigned char byte, char* shown, int size);

#endif
