// Runs a sequence of scanner readers over a text: the first byte says how
// many of the next bytes choose the readers (and their buffer sizes), the
// rest is the text. The position must never move backwards nor pass the
// NUL, and no reader may write beyond the buffer it was given.
#include "config/scanner.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {


const int MaxChoices = 16;
// Enough rounds to reach the end of any text the fuzzer makes.
const int MaxRounds = 5000;

// The high five bits of a choice give the reader's buffer size.
int BufferSize(uint8_t choice)
{
    int step = choice >> 3;
    return step == 31 ? 256 : step + 1;
}

struct Run {
    const char* text;
    int length;
    const uint8_t* choices;
    int choiceCount;
    // Exactly sized heap buffers, one per choice, so that any overflow is
    // caught; made outside the scan, which a fatal stop leaves by a jump.
    char* buffers[MaxChoices];
};

// One reader, chosen by the low three bits of the choice.
void ReadOnce(const Run& run, int index, int& position)
{
    uint8_t choice = run.choices[index];
    int size = BufferSize(choice);
    char* buffer = run.buffers[index];
    memset(buffer, 'Z', size);
    int before = position;
    switch (choice & 7) {
    case 0:
        SkipToLineEnd(run.text, position);
        break;
    case 1:
        SkipBlanks(run.text, position);
        break;
    case 2:
    case 7:
        ReadToken(run.text, position, buffer, size);
        Check(memchr(buffer, '\0', size) != nullptr);
        break;
    case 3:
        Check(ReadValue(run.text, position, buffer, size) == buffer);
        Check(memchr(buffer, '\0', size) != nullptr);
        break;
    case 4: {
        int value = ReadBool(run.text, position);
        Check(value == 0 || value == 1);
        break;
    }
    case 5:
        ReadInt(run.text, position);
        break;
    case 6: {
        char* line = ReadLine(run.text, position, buffer, size);
        Check(line == nullptr || line == buffer);
        if (line != nullptr) {
            Check(memchr(buffer, '\0', size) != nullptr);
            // The line stops before its line end, and on it.
            Check(strlen(buffer) <= (size_t)(position - before));
            Check(run.text[position] == '\0' || run.text[position] == '\n' || run.text[position] == '\r');
        }
        break;
    }
    }
    Check(position >= before);
    Check(position <= run.length);
}

void Scan(const Run& run)
{
    int position = 0;
    for (int round = 0; round < MaxRounds && position < run.length; round++) {
        int start = position;
        for (int i = 0; i < run.choiceCount; i++)
            ReadOnce(run, i, position);
        // Readers may make no progress on a character that starts nothing.
        if (position == start)
            position++;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzLeaveBoxesUndrawn();
    if (size == 0)
        return 0;
    int choiceCount = data[0] % MaxChoices + 1;
    if ((size_t)choiceCount > size - 1)
        choiceCount = (int)(size - 1);
    if (choiceCount == 0)
        return 0;
    // An exact copy with its NUL, so reading past it is caught too.
    std::string text = FuzzText(data + 1 + choiceCount, size - 1 - choiceCount);
    char* copy = new char[text.size() + 1];
    memcpy(copy, text.c_str(), text.size() + 1);
    Run run;
    run.text = copy;
    run.length = (int)text.size();
    run.choices = data + 1;
    run.choiceCount = choiceCount;
    for (int i = 0; i < choiceCount; i++)
        run.buffers[i] = new char[BufferSize(run.choices[i])];
    // "Unterminated string" ends the scan through the fatal stop.
    RunCatchingExit([&run] { Scan(run); });
    for (int i = 0; i < choiceCount; i++)
        delete[] run.buffers[i];
    delete[] copy;
    return 0;
}
