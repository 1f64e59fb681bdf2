// Asks the worker what a filter's patterns do, and says what became of
// them: the boxes and log lines of a refusal, the marks the card checker
// listens to, and the sets the engine reads.
#include "config/patternguard.h"

#include "config/readingplace.h"
#include "guard/patternworker.h"
#include "platform/platform.h"
#include "report/report.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

namespace {

// The unit follows the size of the figure: 0.03 gives "30 ms", 2.34 gives "2.3 s" and 12.6 gives
// "13 s". Output longer than `size` is cut, still terminated.
void FormatSeconds(char* text, int size, double seconds)
{
    if (seconds < 1)
        snprintf(text, size, "%.0f ms", seconds * 1000);
    else if (seconds < 10)
        snprintf(text, size, "%.1f s", seconds);
    else
        snprintf(text, size, "%.0f s", seconds);
}

// Both ends of the band count. Were PatternNearLimit 0.1, a limit of 100 would take figures from
// 90 to 110, so a figure just past its limit is near too.
int Near(double figure, double limit)
{
    return figure >= limit * (1 - PatternNearLimit) && figure <= limit * (1 + PatternNearLimit);
}

// Verdicts that say nothing about the pattern itself. PatternWorkerDied is not among them: a fault
// while matching counts against the pattern.
int NotMeasured(PatternVerdict verdict)
{
    return verdict == PatternNotMeasured || verdict == PatternWorkerHeldUp || verdict == PatternKilledFromOutside;
}

// The box and log line of LastPatternMeasure's refusal.
void ReportRefusal(const char* pattern, int exclude)
{
    char figures[256];
    DescribePatternMeasure(figures, sizeof figures);
    MarkReading(MarkCostlyPattern, pattern, exclude);
    // The figures first: a long pattern is what the log line cuts.
    LogLine("Pattern refused, it %s: %s", figures, pattern);
    MessageBox(PatternRefusalBox(exclude), pattern);
}

// The figures come from LastPatternMeasure, not from the arguments, so that record must already
// hold the measure of `pattern`.
void NoteIfNear(const char* pattern, int exclude)
{
    if (PatternMeasureNearLimit())
        MarkReading(MarkPatternNearLimit, pattern, exclude);
}

}

// Returns 1 only for a pattern that passed. On 0, `refused` tells the two cases apart: 0 for one
// that does not compile, which is left to the caller to show, and 1 for one already reported here.
int CheckFilterPattern(const char* pattern, int exclude, int& refused)
{
    refused = 0;
    PatternVerdict verdict = PatternCompileCheck(pattern);
    if (verdict == PatternPassed) {
        NoteIfNear(pattern, exclude);
        return 1;
    }
    if (verdict == PatternInvalid)
        return 0;
    refused = 1;
    ReportRefusal(pattern, exclude);
    return 0;
}

void EndPatternReading() { EndReadingWorker(); }

void KeepPatternReaderForFirstSet() { KeepReadingWorkerForOneSet(1); }

void EndPatternReader()
{
    KeepReadingWorkerForOneSet(0);
    EndSpareReadingWorker();
}

// An unusable set starts out ready and refused, so FilterMatchSet hands it back without running a
// job. A usable one starts with no buffer and gets it at its first match. Free it with
// ReleasePatternMatchSet, which also frees the bits.
PatternMatchSet* NewPatternMatchSet(int usable)
{
    PatternMatchSet* set = new PatternMatchSet;
    memset(set, 0, sizeof *set);
    set->ready = !usable;
    set->refused = !usable;
    return set;
}

void ReleasePatternMatchSet(PatternMatchSet* set)
{
    if (set == NULL)
        return;
    delete[] set->bits;
    delete set;
}

// values[0] holds the include, values[1] the exclude or NULL, and values[2] the set that caches
// the result. The set returned still belongs to the filter, and a later call may replace its bits.
const PatternMatchSet* FilterMatchSet(const Filter& filter)
{
    if (filter.values == NULL || filter.values[0].text == NULL || filter.values[2].set == NULL) {
        FatalError("RegExp value is NULL");
        static PatternMatchSet none;
        return &none;
    }
    PatternMatchSet* set = filter.values[2].set;
    int count = PatternSetTexts(filter.field);
    // A refused set is final, whatever the count; a ready one is reused only while the field has
    // as many texts as when it was matched.
    if (set->refused || (set->ready && set->count == count))
        return set;
    // The buffer only grows, and `capacity` counts texts, not bytes. It takes one bit a text,
    // rounded up, and a spare byte: 10 texts need 17 / 8 + 1 = 3 bytes, and 0 texts still get 1.
    if (set->bits == NULL || set->capacity < count) {
        delete[] set->bits;
        set->capacity = count;
        set->bits = new unsigned char[(count + 7) / 8 + 1];
    }
    PatternSetJob job;
    memset(&job, 0, sizeof job);
    job.field = filter.field;
    job.include = filter.values[0].text;
    job.exclude = filter.values[1].text;
    job.count = count;
    job.bits = set->bits;
    MatchInWorker(job);
    set->count = count;
    set->ready = 1;
    // The reports below read this record, so it holds the include's measure first and the
    // exclude's only once the include is dealt with.
    LastPatternMeasure = job.includeMeasure;
    // One that does not compile was shown at reading, and passes nothing.
    if (job.includeMeasure.verdict == PatternInvalid) {
        set->refused = 1;
        return set;
    }
    if (job.includeMeasure.verdict != PatternPassed) {
        // Not measured is not the pattern's doing: its next apply tries again.
        set->ready = !NotMeasured(job.includeMeasure.verdict);
        // A measured refusal ends with both flags 1 and is not run again; an unmeasured one leaves
        // both 0.
        set->refused = set->ready;
        ReportRefusal(job.include, 0);
        return set;
    }
    if (job.exclude == NULL) {
        NoteIfNear(job.include, 0);
        return set;
    }
    LastPatternMeasure = job.excludeMeasure;
    if (job.excludeMeasure.verdict == PatternInvalid)
        return set;
    if (job.excludeMeasure.verdict != PatternPassed) {
        // Unmeasured, the whole job runs again at the next call, include and all. Otherwise the
        // set stays ready until the count changes, since `refused` is not set for an exclude.
        set->ready = !NotMeasured(job.excludeMeasure.verdict);
        ReportRefusal(job.exclude, 1);
        return set;
    }
    NoteIfNear(job.exclude, 1);
    return set;
}

const char* PatternRefusalBox(int exclude)
{
    if (NotMeasured(LastPatternMeasure.verdict))
        return exclude ? "EXCLUDE regexp could not be measured on this console: %s"
                       : "Regexp could not be measured on this console: %s";
    return exclude ? "EXCLUDE regexp too costly for this console: %s" : "Regexp too costly for this console: %s";
}

int PatternMeasureNearLimit()
{
    const PatternMeasureRecord& measure = LastPatternMeasure;
    if (measure.verdict != PatternPassed && measure.verdict != PatternTooLarge && measure.verdict != PatternTooSlow)
        return 0;
    // A run cut short has figures for only part of its work, so they cannot be held against the
    // limits.
    if (measure.outOfMemory || measure.stoppedEarly || measure.signal != 0)
        return 0;
    // The two figures are on different scales: bytes are the console's, seconds are this
    // machine's.
    return Near(measure.bytes, PatternMemoryBudget) || Near(measure.seconds, PatternTimeLimitHere());
}

void DescribePatternMeasure(char* text, int size)
{
    const PatternMeasureRecord& measure = LastPatternMeasure;
    char here[32];
    char console[32];
    FormatSeconds(here, sizeof here, measure.seconds);
    FormatSeconds(console, sizeof console, measure.seconds * ConsoleTimeFactor());
    // On the console the figures are its own; elsewhere they are scaled.
    char time[96];
    char memory[64];
    if (PlatformConsoleSlowdown() == 1)
        snprintf(time, sizeof time, "%s on this console", here);
    else
        snprintf(time, sizeof time, "%s here, about %s on the console", here, console);
    // With a factor of 0.55, 3,300,000 bytes read "about 3.3 MB on the console (6.0 MB here)".
    if (ConsoleMemoryFactor() == 1)
        snprintf(memory, sizeof memory, "%.1f MB", measure.bytes / 1e6);
    else
        snprintf(memory, sizeof memory, "about %.1f MB on the console (%.1f MB here)", measure.bytes / 1e6,
                 measure.bytes / ConsoleMemoryFactor() / 1e6);
    char budget[64];
    snprintf(budget, sizeof budget, "a filter may take %.0f MB and %.0f s", PatternMemoryBudget / 1e6,
             PatternTimeBudget);
    const char* took = measure.stoppedEarly ? "was stopped after" : "took";
    const char* part = measure.compileOnly ? ", in compiling alone" : measure.withInclude ? " with its filter's include" : "";
    char waited[32];
    FormatSeconds(waited, sizeof waited, PatternWorkerWaitLimit());
    switch (measure.verdict) {
    case PatternNotMeasured:
        snprintf(text, size, "could not be measured (no worker process could be started), so it is not taken; %s",
                 budget);
        return;
    case PatternWorkerHeldUp:
        snprintf(text, size, "could not be measured: its worker did not answer within %s and was ended; %s", waited,
                 budget);
        return;
    case PatternKilledFromOutside:
        snprintf(text, size, "could not be measured: each worker started for it was killed from outside (signal %d); %s",
                 measure.signal, budget);
        return;
    case PatternWorkerDied:
        snprintf(text, size, "ended its worker with signal %d (a fault in the C library)%s; %s", measure.signal, part,
                 budget);
        return;
    default:
        break;
    }
    // These are the signals of the job's profiling timer and of its CPU limit, so they mean time
    // ran out, not a fault.
    if (measure.signal == SIGPROF || measure.signal == SIGXCPU)
        snprintf(text, size, "ran past its time limit and was ended after %s%s; %s", time, part, budget);
    else if (measure.outOfMemory)
        snprintf(text, size, "ran out of memory after %s%s; %s", time, part, budget);
    else
        snprintf(text, size, "%s %s and %s%s; %s", took, memory, time, part, budget);
}
