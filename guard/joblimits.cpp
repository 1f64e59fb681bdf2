// A worker's own limits and figures for one job: its CPU time, and the
// memory its patterns add at their peak.
#include "guard/joblimits.h"

#include "guard/patternworker.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAMESIFTER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GAMESIFTER_ADDRESS_SANITIZER 1
#endif
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
// The sanitizers' runtime has them (GCC ships no header that declares them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif


namespace {

// One that compiling or a single text keeps busy is ended by a profiling
// timer just past its time limit, and by the system a second later. Its
// address space may grow by the filter's budget and no more: on a kernel
// that cannot start the high-water mark of resident pages again (the
// console's 2.4), that limit is what holds within a call of the library.
const double TimerMargin = 0.001;
const int CpuGraceSeconds = 1;

// The sanitizers' allocator makes the library's many small allocations
// slower: bench/pattern_cost's table takes about 5 times as long in that
// build on the longest patterns users write.
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
const double Slowdown = 5;
#else
const double Slowdown = 1;
#endif

#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
// Memory the process's allocator has handed out.
double HeapBytesInUse()
{
    // mallinfo is the one call every C library of the console has
    // (mallinfo2 came with glibc 2.33), and a worker stays far below the
    // 2 GB where its fields would saturate.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    struct mallinfo info = mallinfo();
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return (double)(unsigned)info.uordblks + (double)(unsigned)info.hblkhd;
}
#endif

// Sets the profiling timer, or with 0 stops it.
void SetJobTimer(double seconds)
{
    struct itimerval timer;
    memset(&timer, 0, sizeof timer);
    timer.it_value.tv_sec = (long)seconds;
    timer.it_value.tv_usec = (long)((seconds - (double)(long)seconds) * 1e6);
    setitimer(ITIMER_PROF, &timer, NULL);
}

void SetSoftLimit(int resource, rlim_t value)
{
    struct rlimit limit;
    getrlimit(resource, &limit);
    if (limit.rlim_max != RLIM_INFINITY && value > limit.rlim_max)
        value = limit.rlim_max;
    limit.rlim_cur = value;
    setrlimit(resource, &limit);
}


}

double SanitizerSlowdown() { return Slowdown; }

double SecondsOf(const struct rusage& usage)
{
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
           ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return SecondsOf(usage);
}

double WallSeconds()
{
    struct timeval now;
    gettimeofday(&now, NULL);
    return (double)now.tv_sec + (double)now.tv_usec / 1e6;
}



// The memory a job's patterns add to the worker, peak included: what
// compiling frees before it returns counts too. In a sanitized build the
// allocator's hooks follow every allocation; elsewhere the worker's free
// memory goes back to the system first, so that every byte the patterns
// take is a page the kernel counts, and its high-water mark of resident
// pages starts again from there. Where the kernel cannot do that (before
// Linux 4.0), the allocator's figure is looked at between texts.
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
static double LiveBytes = 0;
static double PeakBytes = 0;

static void OnMalloc(const volatile void*, size_t size)
{
    LiveBytes += (double)size;
    if (LiveBytes > PeakBytes)
        PeakBytes = LiveBytes;
}

static void OnFree(const volatile void* pointer)
{
    if (pointer != NULL)
        LiveBytes -= (double)__sanitizer_get_allocated_size(pointer);
}

void StartPeak(int)
{
    // A worker serves job after job: each one's peak is its own.
    LiveBytes = 0;
    PeakBytes = 0;
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}

double PeakSoFar(const struct rusage&) { return PeakBytes; }
#else
static int PeakByResidentPages = 0;
static double PeakBase = 0;
static double SampledPeak = 0;

static double MaxResidentBytes(const struct rusage& usage) { return (double)usage.ru_maxrss * 1024; }

static int ResetHighWaterMark()
{
    int file = open("/proc/self/clear_refs", O_WRONLY);
    if (file < 0)
        return 0;
    int done = write(file, "5", 1) == 1;
    close(file);
    return done;
}

// The ARM test build runs under qemu, whose translations of the code a new
// worker runs swell its resident pages: there the allocator's figure.
#if defined(GAMESIFTER_TEST_BUILD) && defined(__arm__)
static const int ResidentPagesAreThePatterns = 0;
#else
static const int ResidentPagesAreThePatterns = 1;
#endif

// `trim`: free memory goes back to the system first. A compile alone at
// reading frees nothing before it (the reading's worker keeps what it
// compiled), and is spared the walk.
void StartPeak(int trim)
{
    if (trim)
        malloc_trim(0);
    SampledPeak = 0;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    PeakByResidentPages = ResidentPagesAreThePatterns && ResetHighWaterMark() && usage.ru_maxrss > 0;
    if (PeakByResidentPages) {
        getrusage(RUSAGE_SELF, &usage);
        PeakBase = MaxResidentBytes(usage);
    } else {
        PeakBase = HeapBytesInUse();
    }
}

double PeakSoFar(const struct rusage& usage)
{
    if (PeakByResidentPages)
        return MaxResidentBytes(usage) - PeakBase;
    double held = HeapBytesInUse() - PeakBase;
    if (held > SampledPeak)
        SampledPeak = held;
    return SampledPeak;
}
#endif

// The worker's own limits for one job, above what it has used.
void LimitJob(double seconds)
{
    SetJobTimer(seconds + TimerMargin);
    SetSoftLimit(RLIMIT_CPU, (rlim_t)(CpuSeconds() + seconds) + 1 + CpuGraceSeconds);
#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
    // The sanitizers reserve terabytes of address space up front.
    long pages = 0;
    int statm = open("/proc/self/statm", O_RDONLY);
    if (statm >= 0) {
        char text[64];
        ssize_t length = read(statm, text, sizeof text - 1);
        close(statm);
        text[length > 0 ? length : 0] = '\0';
        pages = strtol(text, NULL, 10);
    }
    if (pages > 0)
        SetSoftLimit(RLIMIT_AS, (rlim_t)((double)pages * (double)sysconf(_SC_PAGESIZE) +
                                         PatternMemoryBudget / ConsoleMemoryFactor()));
#endif
}

void EndJobLimits()
{
    SetJobTimer(0);
#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
    SetSoftLimit(RLIMIT_AS, RLIM_INFINITY);
#endif
}
