// Where the readers are in the file they read, and the marks they leave as
// they meet its parts, so that a report can name the line and column it
// came from. The selector itself only keeps the record up to date; the card
// checker reads it and listens to the marks.
#ifndef GAMESIFTER_READINGPLACE_H
#define GAMESIFTER_READINGPLACE_H

struct ReadingPlaceRecord {
    // The text being read and its reader's position; NULL between files.
    const char* text;
    const int* position;
    // Where the last token read from that text began and ended; the end
    // is below the start while the token is being read.
    int tokenStart;
    int tokenEnd;
};

extern ReadingPlaceRecord ReadingPlace;

void BeginReadingText(const char* text, const int* position);
void EndReadingText();
// From now until the next token is read, reports are about `offset`.
void PointReadingAt(int offset);
// The offset in the text that a report made now is about: the token being
// read or just read, else the position; -1 when no text is being read.
int ReadingOffset();

enum ReadingMark {
    MarkSetting,          // a keyword of the main file; name: the keyword
    MarkDriverLocation,   // an entry of Driver-Locations
    MarkOptimizedDriver,  // an entry of Game-Optimized-Drivers
    MarkGroup,            // a Filter-Group header; name: the group's name
    MarkFilter,           // a filter line of a group, enabled or not
    MarkUnreadRest,       // where the main file's parse ends before its end
    MarkPatternRead,      // a REGEXP or EXCLUDE pattern; number: 1 for an EXCLUDE
    MarkCostlyPattern,    // a pattern refused, as read or as matched; name: it, number: 1 for an EXCLUDE
                          // (figures: LastPatternMeasure)
    MarkPatternNearLimit, // a pattern taken within a fifth of a limit; as MarkCostlyPattern
    MarkGame,             // a catalogue line stored as the last game; number: its fields
    MarkSkippedLine,      // a catalogue line with too few fields; number: its fields
    MarkLeftOutLine,      // a catalogue line past the catalogue's capacity
    MarkFavoriteLine,     // a line of the favorites file; name: the line
    MarkFilterValue,      // a filter line's value as written; name: it; number: FilterOp + 8 * FilterField
    MarkExcludePattern    // an EXCLUDE pattern as written; name: it; number: the line's FilterField
};

// When set, called at every mark, with the place still on what was met.
typedef void (*ReadingMarkHook)(ReadingMark mark, const char* name, int number);
extern ReadingMarkHook ReadingMarks;

inline void MarkReading(ReadingMark mark, const char* name = 0, int number = 0)
{
    if (ReadingMarks != 0)
        ReadingMarks(mark, name, number);
}

#endif
