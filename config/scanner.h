// The lexical layer under every text read by hand: blanks, "#" comments,
// tokens (bare words, quoted and parenthesised text), values and lines.
// Every reader starts at `position` and leaves it after what it consumed.
#ifndef GAMESIFTER_SCANNER_H
#define GAMESIFTER_SCANNER_H

// Leaves the position on the next line feed, carriage return or NUL.
void SkipToLineEnd(const char* text, int& position);

// Skips blanks and comments.
void SkipBlanks(const char* text, int& position);

// Reads one token into `token` (`size` bytes). A token longer than size - 1
// keeps its first size - 1 characters and the rest of it is consumed.
void ReadToken(const char* text, int& position, char* token, int size);

// A token after an optional "=".
char* ReadValue(const char* text, int& position, char* value, int size);

int ReadBool(const char* text, int& position);
int ReadInt(const char* text, int& position);

// The next non-blank, non-comment line, cut at size - 1 characters; NULL
// at the end of the text (the buffer is then left as it was).
char* ReadLine(const char* text, int& position, char* line, int size);

// Inside a "{ ... }" block: 1 when another entry follows the blanks, 0 once
// the closing "}" is consumed. The end of the text there is a fatal stop.
int BlockContinues(const char* text, int& position);

// Upper-cases a..z in place and returns the text.
char* UpperCase(char* text);

#endif
