#include "guard/readverdicts.h"

#include "data/copytext.h"
#include "data/grow.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct ReadVerdict {
    char* text;
    unsigned hash;
    // The next verdict of the same chain, or -1.
    int next;
    PatternMeasureRecord measure;
};

const int Chains = 64;

ReadVerdict* Verdicts = NULL;
int VerdictCount = 0;
int VerdictCapacity = 0;
int ChainStart[Chains];
int ChainsReady = 0;

void StartChains()
{
    for (int i = 0; i < Chains; i++)
        ChainStart[i] = -1;
    ChainsReady = 1;
}

}

unsigned PatternTextHash(const char* text)
{
    unsigned hash = 2166136261u;
    for (; *text; text++)
        hash = (hash ^ (unsigned char)*text) * 16777619u;
    return hash;
}

int ReadVerdictOf(const char* pattern, PatternMeasureRecord& measure)
{
    if (!ChainsReady || VerdictCount == 0)
        return 0;
    unsigned hash = PatternTextHash(pattern);
    for (int i = ChainStart[hash % Chains]; i >= 0; i = Verdicts[i].next) {
        if (Verdicts[i].hash == hash && strcmp(Verdicts[i].text, pattern) == 0) {
            measure = Verdicts[i].measure;
            return 1;
        }
    }
    return 0;
}

void KeepReadVerdict(const char* pattern, const PatternMeasureRecord& measure)
{
    if (measure.verdict == PatternNotMeasured || measure.verdict == PatternWorkerHeldUp ||
        measure.verdict == PatternKilledFromOutside)
        return;
    char* text = CopyText(pattern);
    if (text == NULL)
        return;
    if (!ChainsReady)
        StartChains();
    MakeRoom(Verdicts, VerdictCount, VerdictCapacity);
    ReadVerdict& kept = Verdicts[VerdictCount];
    kept.text = text;
    kept.hash = PatternTextHash(pattern);
    kept.measure = measure;
    kept.next = ChainStart[kept.hash % Chains];
    ChainStart[kept.hash % Chains] = VerdictCount;
    VerdictCount++;
}

void ForgetReadVerdicts()
{
    for (int i = 0; i < VerdictCount; i++)
        free(Verdicts[i].text);
    delete[] Verdicts;
    Verdicts = NULL;
    VerdictCount = 0;
    VerdictCapacity = 0;
    ChainsReady = 0;
}
