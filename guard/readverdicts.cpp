#include "guard/readverdicts.h"

#include <string.h>

namespace {

// A few short patterns, in places by their hash: a card repeats its short
// ones (".*", "^$"), and a table that never grows costs a card of distinct
// patterns next to nothing. A pattern has the few places from its hash's;
// once they are taken it is not kept.
const int KeptVerdicts = 32;
const int PlacesPerPattern = 4;
const int KeptPatternSize = 64;

struct ReadVerdict {
    // The reading it belongs to.
    unsigned reading;
    unsigned hash;
    char text[KeptPatternSize];
    PatternMeasureRecord measure;
};

ReadVerdict Verdicts[KeptVerdicts];
// Readings are counted from 1: a place of reading 0 was never used.
unsigned CurrentReading = 1;

}

int ReadVerdictOf(const char* pattern, PatternMeasureRecord& measure, int& place)
{
    place = -1;
    unsigned hash = 2166136261u;
    for (int length = 0; pattern[length] != '\0'; length++) {
        if (length == KeptPatternSize - 1)
            return 0;
        hash = (hash ^ (unsigned char)pattern[length]) * 16777619u;
    }
    for (int i = 0; i < PlacesPerPattern; i++) {
        int at = (int)((hash + (unsigned)i) % KeptVerdicts);
        const ReadVerdict& kept = Verdicts[at];
        if (kept.reading != CurrentReading) {
            place = at;
            Verdicts[at].hash = hash;
            return 0;
        }
        if (kept.hash == hash && strcmp(kept.text, pattern) == 0) {
            measure = kept.measure;
            return 1;
        }
    }
    return 0;
}

void KeepReadVerdict(int place, const char* pattern, const PatternMeasureRecord& measure)
{
    if (place < 0 || measure.verdict == PatternNotMeasured || measure.verdict == PatternWorkerHeldUp ||
        measure.verdict == PatternKilledFromOutside)
        return;
    ReadVerdict& kept = Verdicts[place];
    kept.reading = CurrentReading;
    memcpy(kept.text, pattern, strlen(pattern) + 1);
    kept.measure = measure;
}

void ForgetReadVerdicts() { CurrentReading++; }
