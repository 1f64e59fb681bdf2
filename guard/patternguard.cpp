// Admits a filter's patterns: a cheap one at once, charged what compiling
// it holds; any other by its trial (or the verdict of the last start with
// this card), within one filter's budget for its include and EXCLUDE
// together, the total of all patterns and the start-up's time for trials.
#include "config/patternguard.h"

#include "config/filterpattern.h"
#include "guard/cheappattern.h"
#include "guard/patternadmission.h"
#include "guard/patterntrial.h"
#include "guard/verdictstore.h"
#include "platform/platform.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

double PatternBytesHeld = 0;
double TrialSecondsSpent = 0;
double StartUpTrialSeconds = StartUpTrialBudget;

namespace {

// Longest pattern a filter line can hold, with its NUL.
const int PatternTextSize = 4096;

// The include of the filter being read, for its EXCLUDE.
struct IncludeNote {
    char text[PatternTextSize];
    int admitted;
    int tried;
    // What this include added to PatternBytesHeld; a paired trial's figure contains it, so it is
    // taken off there.
    double charged;
};
IncludeNote LastInclude;

// Called on every way out of CompileGuardedPattern, refusals too, so that an EXCLUDE never pairs
// with an include from an earlier filter. A call for an EXCLUDE itself changes nothing.
void NoteInclude(const char* pattern, const char* include, int admitted, int tried, double charged)
{
    if (include != NULL)
        return;
    snprintf(LastInclude.text, sizeof LastInclude.text, "%s", pattern);
    LastInclude.admitted = admitted;
    LastInclude.tried = tried;
    LastInclude.charged = charged;
}

// The trial of a pattern, or its verdict from the last start.
void Judge(const char* pattern, const char* pairedInclude, FilterField field, PatternTrialRecord& trial)
{
    // A reused verdict costs no trial time, so it is looked for before the time check. That check
    // turns console seconds into this machine's: with a factor of 10, 60 console seconds are 6
    // here.
    if (ReusedVerdict(pattern, pairedInclude, field, trial))
        return;
    // No trial begins once the start-up's time for trials is spent; the
    // one running then ends within its own limit.
    if (TrialSecondsSpent >= StartUpTrialSeconds / ConsoleTimeFactor())
        trial.verdict = PatternStartUpSpent;
    else
        TrialSecondsSpent += TryPattern(pattern, pairedInclude, field, PatternTimeLimitHere(), trial);
    KeepVerdict(pattern, pairedInclude, field, trial);
}

// Only checks; the caller adds the charge. A total exactly at the budget still fits. On refusal
// the record's bytes become this pattern's own share, which DescribePatternTrial reports beside
// heldBefore.
int OverTotal(PatternTrialRecord& trial, double charge)
{
    if (PatternBytesHeld + charge <= PatternsMemoryBudget)
        return 0;
    trial.verdict = PatternOverTotal;
    trial.bytes = charge;
    return 1;
}

// 0.25 gives "250 ms", 2.34 gives "2.3 s" and 12.6 gives "13 s".
void FormatSeconds(char* text, int size, double seconds)
{
    if (seconds < 1)
        snprintf(text, size, "%.0f ms", seconds * 1000);
    else if (seconds < 10)
        snprintf(text, size, "%.1f s", seconds);
    else
        snprintf(text, size, "%.0f s", seconds);
}

// Counts on both sides of the limit, ends included: with a share of 0.1, a limit of 2 takes 1.8 to
// 2.2.
int Near(double figure, double limit) { return figure >= limit * (1 - PatternNearLimit) && figure <= limit * (1 + PatternNearLimit); }

}

// NULL with refused set means the guard turned the pattern down; NULL with refused at 0 means it
// was admitted but did not compile. A filter's include must go through here before its EXCLUDE, or
// the two are not paired.
regex_t* CompileGuardedPattern(const char* pattern, FilterField field, const char* include, int& refused)
{
    // The record is the global one, so the reporting functions below speak of the latest call
    // only.
    PatternTrialRecord& trial = LastPatternTrial;
    memset(&trial, 0, sizeof trial);
    trial.heldBefore = PatternBytesHeld;
    refused = 0;
    int cheap = PatternCheapByConstruction(pattern);
    int withInclude = include != NULL && strcmp(include, LastInclude.text) == 0 && LastInclude.admitted;
    // An EXCLUDE shares its filter's budget: it is tried with the include
    // when either needs a trial.
    const char* paired = withInclude && (!cheap || LastInclude.tried) ? include : NULL;
    if (cheap && paired == NULL) {
        trial.verdict = PatternCheap;
        // The heap is read on both sides of the compile and the growth scaled to the console:
        // 100,000 bytes at a factor of 0.55 are charged as 55,000.
        double before = HeapBytesInUse();
        regex_t* compiled = CompilePattern(pattern);
        double charge = (HeapBytesInUse() - before) * ConsoleMemoryFactor();
        // A negative growth would otherwise lower the total held by other patterns.
        if (charge < 0)
            charge = 0;
        trial.bytes = charge;
        if (OverTotal(trial, charge)) {
            // The charge is known only once the pattern is compiled, so a refusal here has to give
            // the compiled pattern back.
            ReleasePattern(compiled);
            refused = 1;
            NoteInclude(pattern, include, 0, 0, 0);
            return NULL;
        }
        PatternBytesHeld += charge;
        // Noted as untried, so a cheap EXCLUDE of this filter can skip its trial as well.
        NoteInclude(pattern, include, compiled != NULL, 0, charge);
        return compiled;
    }
    Judge(pattern, paired, field, trial);
    if (trial.verdict != PatternPassed) {
        refused = 1;
        NoteInclude(pattern, include, 0, 1, 0);
        return NULL;
    }
    // A paired trial's figure is the filter's: the include is charged already.
    double charge = trial.bytes - (paired != NULL ? LastInclude.charged : 0);
    // If the include was charged 1.0 MB and the pair peaked at 2.5 MB, the EXCLUDE adds 1.5 MB. A
    // pair that peaks below the include's charge adds nothing.
    if (charge < 0)
        charge = 0;
    // Checked before compiling, since the trial has already given the figure; a refused pattern
    // then takes no memory in the selector.
    if (OverTotal(trial, charge)) {
        refused = 1;
        NoteInclude(pattern, include, 0, 1, 0);
        return NULL;
    }
    PatternBytesHeld += charge;
    // The trial compiled its copy in the worker process, so the selector needs its own. A pattern
    // with a syntax error can get this far: its trial skips the matching and may pass on small
    // figures.
    regex_t* compiled = CompilePattern(pattern);
    NoteInclude(pattern, include, compiled != NULL, 1, charge);
    return compiled;
}

// Resets the accounts but frees no compiled pattern. The include is forgotten too, because its
// charge is no longer in the total and must not be taken off a later pair.
void ForgetPatternCharges()
{
    PatternBytesHeld = 0;
    TrialSecondsSpent = 0;
    memset(&LastInclude, 0, sizeof LastInclude);
}

void BeginStartUpPatterns() { OpenVerdictStore(); }

void EndStartUpPatterns() { CloseVerdictStore(); }

// The result is a format with one %s for the caller to fill.
const char* PatternRefusalBox(int exclude)
{
    switch (LastPatternTrial.verdict) {
    case PatternNotMeasured:
    case PatternWorkerHeldUp:
        return exclude ? "EXCLUDE regexp could not be measured on this console: %s"
                       : "Regexp could not be measured on this console: %s";
    case PatternStartUpSpent:
        return exclude ? "EXCLUDE regexp not tried, the start-up's time for trials is spent: %s"
                       : "Regexp not tried, the start-up's time for trials is spent: %s";
    default:
        return exclude ? "EXCLUDE regexp too costly for this console: %s" : "Regexp too costly for this console: %s";
    }
}

int PatternTrialNearLimit()
{
    const PatternTrialRecord& trial = LastPatternTrial;
    // Only these verdicts come from a worker's full reply, so only they have figures worth
    // comparing.
    if (trial.verdict != PatternPassed && trial.verdict != PatternTooLarge && trial.verdict != PatternTooSlow)
        return 0;
    // Such a trial ended before the last game, so its figures show only how far it got.
    if (trial.outOfMemory || trial.stoppedEarly)
        return 0;
    // Bytes are recorded on the console's scale and seconds on this machine's, so each is held
    // against a limit of its own scale.
    return Near(trial.bytes, PatternMemoryBudget) || Near(trial.seconds, PatternTimeLimitHere());
}

// Writes the rest of a sentence whose subject is the pattern, starting with the verb and cut to
// fit size.
void DescribePatternTrial(char* text, int size)
{
    const PatternTrialRecord& trial = LastPatternTrial;
    char here[32];
    char console[32];
    FormatSeconds(here, sizeof here, trial.seconds);
    FormatSeconds(console, sizeof console, trial.seconds * ConsoleTimeFactor());
    // On the console the figures are its own; elsewhere they are scaled.
    char time[96];
    char memory[64];
    if (PlatformConsoleSlowdown() == 1)
        snprintf(time, sizeof time, "%s on this console", here);
    else
        snprintf(time, sizeof time, "%s here, about %s on the console", here, console);
    // The recorded bytes are already scaled, so dividing by the factor gives back the local
    // figure: 5.5 MB at 0.55 were 10 MB here.
    if (ConsoleMemoryFactor() == 1)
        snprintf(memory, sizeof memory, "%.1f MB", trial.bytes / 1e6);
    else
        snprintf(memory, sizeof memory, "about %.1f MB on the console (%.1f MB here)", trial.bytes / 1e6,
                 trial.bytes / ConsoleMemoryFactor() / 1e6);
    char budget[64];
    snprintf(budget, sizeof budget, "a filter may take %.0f MB and %.0f s", PatternMemoryBudget / 1e6,
             PatternTimeBudget);
    const char* took = trial.stoppedEarly ? "was stopped after" : "took";
    const char* pair = trial.withInclude ? " with its filter's include" : "";
    char waited[32];
    FormatSeconds(waited, sizeof waited, PatternWorkerWaitLimit());
    switch (trial.verdict) {
    case PatternOverTotal:
        snprintf(text, size,
                 "takes %.1f MB, and the patterns before it hold %.1f MB; all patterns together may take %.0f MB",
                 trial.bytes / 1e6, trial.heldBefore / 1e6, PatternsMemoryBudget / 1e6);
        return;
    case PatternStartUpSpent:
        snprintf(text, size, "was not tried: the start-up's time for pattern trials (%.0f s on the console) is spent",
                 StartUpTrialSeconds);
        return;
    case PatternNotMeasured:
        snprintf(text, size, "could not be measured (no worker process could be started), so it is not taken; %s",
                 budget);
        return;
    case PatternWorkerHeldUp:
        snprintf(text, size, "could not be measured: its worker did not answer within %s and was ended; %s", waited,
                 budget);
        return;
    case PatternTrialDied:
        // These two signals come from the limits LimitTrial sets, the profiling timer and the CPU
        // limit. No reply arrived, so the time is the worker's CPU time from Reap and no memory
        // figure is given.
        if (trial.signal == SIGPROF || trial.signal == SIGXCPU)
            snprintf(text, size, "ran past its time limit and was ended after %s%s; %s", time, pair, budget);
        else
            snprintf(text, size, "ended its trial with signal %d (out of memory or a fault in the C library)%s; %s",
                     trial.signal, pair, budget);
        return;
    default:
        break;
    }
    // The memory figure is left out here, since the allocation that failed is not part of it.
    if (trial.outOfMemory)
        snprintf(text, size, "ran out of memory in its trial after %s%s; %s", time, pair, budget);
    else
        snprintf(text, size, "%s %s and %s%s; %s", took, memory, time, pair, budget);
}
