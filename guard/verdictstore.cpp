/*
 * Replays pattern verdicts from one start to the next by following the order of the trials, not by
 * looking each one up. OpenVerdictStore resets the counters; the first ReusedVerdict or
 * KeepVerdict after it fingerprints the card and loads the file, while on a closed store both do
 * nothing. Each trial must match the next loaded verdict, and the first mismatch ends reuse until
 * the store is opened again. Reused and new verdicts gather in one list, which CloseVerdictStore
 * may write out whole.
 */
#include "guard/verdictstore.h"

#include "data/grow.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raised whenever what is kept, or what a verdict means, changes.
const char* const StoreHeading = "gamesifter pattern verdicts 2";
const long LargestStore = 1 << 20;

// Two 32-bit FNV-1a sums with different starts: C++98 has no 64-bit type.
struct Fingerprint {
    unsigned first;
    unsigned second;
};

void Start(Fingerprint& print)
{
    print.first = 2166136261u;
    print.second = 84696351u;
}

void Add(Fingerprint& print, const void* data, size_t size)
{
    const unsigned char* bytes = (const unsigned char*)data;
    for (size_t i = 0; i < size; i++) {
        print.first = (print.first ^ bytes[i]) * 16777619u;
        // The added 1 gives the second sum a different step as well as a different start.
        print.second = (print.second ^ bytes[i]) * 16777619u + 1u;
    }
}

// The closing zero is summed too, so "ab" then "c" feeds in other bytes than "a" then "bc".
void AddText(Fingerprint& print, const char* text) { Add(print, text, strlen(text) + 1); }

// The whole file, or a mark that it could not be read.
void AddFile(Fingerprint& print, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        AddText(print, "(none)");
        return;
    }
    char block[4096];
    size_t read;
    while ((read = fread(block, 1, sizeof block, file)) > 0)
        Add(print, block, read);
    fclose(file);
}

struct KeptVerdict {
    Fingerprint id;
    PatternTrialRecord trial;
};

int Open = 0;
// The card's fingerprint is taken when the first trial asks, so that a
// card without one reads no file twice.
int CardKnown = 0;
Fingerprint Card;
KeptVerdict* Loaded = NULL;
int LoadedCount = 0;
int LoadedCapacity = 0;
// Index in Loaded of the verdict the next trial must match; it moves on only after a match.
int NextLoaded = 0;
int Diverged = 0;
KeptVerdict* Kept = NULL;
int KeptCount = 0;
int KeptCapacity = 0;
int Reused = 0;
int Unmeasured = 0;

// The card as the trials see it, and what the verdicts were judged by.
Fingerprint CardFingerprint()
{
    Fingerprint print;
    Start(print);
    char build[160];
    // The pointer size tells 32-bit from 64-bit builds, and 17 digits are enough for any change in
    // a factor or budget to show in the text.
    snprintf(build, sizeof build, "%s %d %.17g %.17g %.17g %.17g %.17g %.17g", StoreHeading, (int)sizeof(void*),
             PlatformConsoleSlowdown(), ConsoleMemoryFactor(), PatternMemoryBudget, PatternTimeBudget,
             PatternsMemoryBudget, StartUpTrialBudget);
    AddText(print, build);
    char folder[1024];
    if (getcwd(folder, sizeof folder) == NULL)
        folder[0] = '\0';
    AddText(print, folder);
    AddFile(print, "./cfg/gamesifter.cfg");
    AddFile(print, "./cfg/gamesifter-drivers.cfg");
    return print;
}

Fingerprint TrialFingerprint(const char* pattern, const char* include, FilterField field)
{
    Fingerprint print;
    Start(print);
    Add(print, &field, sizeof field);
    AddText(print, pattern);
    AddText(print, include == NULL ? "" : include);
    // Tells a missing include from an empty one, which the line above sums alike.
    Add(print, include == NULL ? "0" : "1", 1);
    return print;
}

int Same(const Fingerprint& a, const Fingerprint& b) { return a.first == b.first && a.second == b.second; }

// A file of ours: a regular file, not a link, of this user, that no one
// else may write.
FILE* OpenOwnFile(const char* path)
{
    int descriptor = open(path, O_RDONLY | O_NOFOLLOW);
    if (descriptor < 0)
        return NULL;
    struct stat status;
    // The checks use the open descriptor, not the path, so they hold for the very file that is
    // read even if the name is replaced meanwhile.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || status.st_size > LargestStore) {
        close(descriptor);
        return NULL;
    }
    FILE* file = fdopen(descriptor, "r");
    if (file == NULL)
        close(descriptor);
    return file;
}

void Load()
{
    LoadedCount = 0;
    char path[512];
    VerdictStorePath(path, sizeof path);
    FILE* file = OpenOwnFile(path);
    if (file == NULL)
        return;
    char heading[64];
    unsigned first = 0, second = 0;
    // On a mismatch LoadedCount stays 0, so the first trial diverges and nothing is reused.
    if (fscanf(file, "%63[^\n]\n%x %x\n", heading, &first, &second) != 3 || strcmp(heading, StoreHeading) != 0 ||
        first != Card.first || second != Card.second) {
        fclose(file);
        return;
    }
    for (;;) {
        KeptVerdict verdict;
        memset(&verdict, 0, sizeof verdict);
        PatternTrialRecord& t = verdict.trial;
        int kind = 0;
        // Reading ends at the first line without all nine values; the verdicts before it stay
        // usable.
        if (fscanf(file, "%x %x %d %lg %lg %d %d %d %d\n", &verdict.id.first, &verdict.id.second, &kind, &t.bytes,
                   &t.seconds, &t.stoppedEarly, &t.outOfMemory, &t.signal, &t.withInclude) != 9)
            break;
        if (kind < PatternCheap || kind > PatternStartUpSpent)
            break;
        t.verdict = (PatternVerdict)kind;
        MakeRoom(Loaded, LoadedCount, LoadedCapacity);
        Loaded[LoadedCount++] = verdict;
    }
    fclose(file);
}

void KnowCard()
{
    if (CardKnown)
        return;
    CardKnown = 1;
    // Load compares the file's fingerprint with Card, so Card must be set first.
    Card = CardFingerprint();
    Load();
}

// A new file beside the old one, renamed over it once whole: a reader
// never sees half of it, and a link of that name is replaced, not followed.
void Write()
{
    char path[512];
    VerdictStorePath(path, sizeof path);
    char temporary[520];
    // The same folder keeps the rename within one file system. The longest path, 511 characters,
    // plus 7 and the closing zero takes 519 of the 520 bytes.
    snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    int descriptor = mkstemp(temporary);
    if (descriptor < 0)
        return;
    FILE* file = fdopen(descriptor, "w");
    if (file == NULL) {
        close(descriptor);
        unlink(temporary);
        return;
    }
    fprintf(file, "%s\n%08x %08x\n", StoreHeading, Card.first, Card.second);
    for (int i = 0; i < KeptCount; i++) {
        const PatternTrialRecord& t = Kept[i].trial;
        // 17 digits let Load read back the same doubles. The heldBefore figure is left out, as
        // ReusedVerdict keeps the caller's.
        fprintf(file, "%08x %08x %d %.17g %.17g %d %d %d %d\n", Kept[i].id.first, Kept[i].id.second, (int)t.verdict,
                t.bytes, t.seconds, t.stoppedEarly, t.outOfMemory, t.signal, t.withInclude);
    }
    // The data must reach the disk before the rename gives it the store's name.
    int failed = fflush(file) != 0 || fsync(fileno(file)) != 0;
    // fclose stands first so that it runs even after an earlier failure.
    failed = fclose(file) != 0 || failed;
    if (failed || rename(temporary, path) != 0)
        unlink(temporary);
}

}

void VerdictStorePath(char* path, int size)
{
#if defined(GAMESIFTER_TEST_BUILD)
    snprintf(path, size, "%s", "./gamesifter-verdicts");
#else
    snprintf(path, size, "/tmp/gamesifter-verdicts.%u", (unsigned)geteuid());
#endif
}

void OpenVerdictStore()
{
    Open = 1;
    CardKnown = 0;
    LoadedCount = 0;
    NextLoaded = 0;
    Diverged = 0;
    KeptCount = 0;
    Reused = 0;
    Unmeasured = 0;
}

int ReusedVerdict(const char* pattern, const char* include, FilterField field, PatternTrialRecord& trial)
{
    if (!Open || Diverged)
        return 0;
    KnowCard();
    Fingerprint id = TrialFingerprint(pattern, include, field);
    if (NextLoaded >= LoadedCount || !Same(Loaded[NextLoaded].id, id)) {
        Diverged = 1;
        return 0;
    }
    // This figure belongs to the present start, so it is carried across the overwrite.
    double heldBefore = trial.heldBefore;
    trial = Loaded[NextLoaded++].trial;
    trial.heldBefore = heldBefore;
    Reused++;
    // A reused verdict joins the new list too, since Write replaces the whole file.
    KeepVerdict(pattern, include, field, trial);
    return 1;
}

void KeepVerdict(const char* pattern, const char* include, FilterField field, const PatternTrialRecord& trial)
{
    if (!Open)
        return;
    KnowCard();
    if (trial.verdict == PatternNotMeasured || trial.verdict == PatternWorkerHeldUp)
        Unmeasured = 1;
    MakeRoom(Kept, KeptCount, KeptCapacity);
    Kept[KeptCount].id = TrialFingerprint(pattern, include, field);
    Kept[KeptCount].trial = trial;
    KeptCount++;
}

void CloseVerdictStore()
{
    // If two of three trials are reused and the third is new, KeptCount is 3 and Reused 2, so the
    // file is written; with all three reused the counts are equal and it stays as it is.
    if (Open && KeptCount > Reused && !Unmeasured)
        Write();
    Open = 0;
}
