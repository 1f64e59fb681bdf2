// A worker's own limits and figures for one job (guard/patternworker.h).
#ifndef GAMESIFTER_JOBLIMITS_H
#define GAMESIFTER_JOBLIMITS_H

#include <sys/resource.h>

double SecondsOf(const struct rusage& usage);
// This process's CPU time, and the time of day, in seconds.
double CpuSeconds();
double WallSeconds();
// How many times slower this build's allocator makes the library.
double SanitizerSlowdown();

// From here the job's peak memory is measured; with `trim`, free memory
// goes back to the system first.
void StartPeak(int trim);
// The peak the job added so far, in this build's bytes.
double PeakSoFar(const struct rusage& usage);

// The limits of a job of `seconds` of CPU time and a filter's memory,
// above what the worker has used; and the end of them.
void LimitJob(double seconds);
void EndJobLimits();

#endif
