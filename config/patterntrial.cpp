#include "config/patterntrial.h"

#include "config/cheappattern.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <regex.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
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
// The sanitizers' runtime has it (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

PatternTrialRecord LastPatternTrial;
double PatternBytesHeld = 0;

namespace {

#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
// The address space a trial may take beyond what the worker holds: a net
// under the measured figure, for the library's own allocations between two
// looks at it. Far above the budget, so that it never decides a verdict.
const double AddressSpaceMargin = 4 * PatternMemoryBudget;
#endif
// A trial looks at its own time between texts; one that compiling or a
// single text keeps busy is ended by a profiling timer just past its time
// budget (it is refused either way), and by the system a second later.
const double TimerMargin = 0.01;
const int CpuGraceSeconds = 1;
// Texts matched between two looks at the figures.
const int TextsBetweenLooks = 16;
const int LongestPattern = 1 << 20;

struct TrialRequest {
    int field;
    int length;
};

struct TrialReply {
    double bytes;
    double seconds;
    // The library ran out of memory, or the limits were passed and the
    // trial stopped early.
    int outOfMemory;
    int stoppedEarly;
    // All the CPU time the worker has used, this trial included.
    double workerSeconds;
};

pid_t WorkerPid = -1;
int WorkerSocket = -1;
// The catalogue read the worker holds a copy of.
unsigned WorkerCatalogueRead = 0;
// The worker's CPU time when its last trial ended, so that the time of a
// trial it died in is known.
double WorkerSecondsBefore = 0;

// Memory the process's allocator has handed out. The sanitizers' allocator
// keeps its own count; mallinfo is the one call every C library of the
// console has (mallinfo2 came with glibc 2.33), and a trial stays far
// below the 2 GB where its fields would saturate.
double HeapBytesInUse()
{
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
    return (double)__sanitizer_get_current_allocated_bytes();
#else
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    struct mallinfo info = mallinfo();
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return (double)(unsigned)info.uordblks + (double)(unsigned)info.hblkhd;
#endif
}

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

// The sanitizers' allocator makes the library's many small allocations
// slower: bench/pattern_trial's table takes about 5 times as long in that
// build on the longest patterns users write.
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
const double SanitizerSlowdown = 5;
#else
const double SanitizerSlowdown = 1;
#endif

// Console seconds for a second of this process's CPU time.
double ConsoleTimeFactor() { return PlatformConsoleSlowdown() / SanitizerSlowdown; }

double TimeLimitHere() { return PatternTimeBudget / ConsoleTimeFactor(); }

int SendAll(int socket, const void* data, size_t size)
{
    const char* bytes = (const char*)data;
    while (size > 0) {
        ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return 0;
        bytes += sent;
        size -= (size_t)sent;
    }
    return 1;
}

int ReceiveAll(int socket, void* data, size_t size)
{
    char* bytes = (char*)data;
    while (size > 0) {
        ssize_t received = recv(socket, bytes, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return 0;
        bytes += received;
        size -= (size_t)received;
    }
    return 1;
}

// Sets the profiling timer, or with 0 stops it.
void SetTrialTimer(double seconds)
{
    struct itimerval timer;
    memset(&timer, 0, sizeof timer);
    timer.it_value.tv_sec = (long)seconds;
    timer.it_value.tv_usec = (long)((seconds - (double)(long)seconds) * 1e6);
    setitimer(ITIMER_PROF, &timer, NULL);
}

// The worker's own limits for the next trial, above what it has used.
void LimitTrial()
{
    SetTrialTimer(TimeLimitHere() + TimerMargin);
    struct rlimit cpu;
    getrlimit(RLIMIT_CPU, &cpu);
    rlim_t cpuLimit = (rlim_t)(CpuSeconds() + TimeLimitHere()) + 1 + CpuGraceSeconds;
    if (cpu.rlim_max == RLIM_INFINITY || cpuLimit <= cpu.rlim_max) {
        cpu.rlim_cur = cpuLimit;
        setrlimit(RLIMIT_CPU, &cpu);
    }
#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
    // The sanitizers reserve terabytes of address space up front.
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm != NULL) {
        if (fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    if (pages > 0) {
        struct rlimit space;
        getrlimit(RLIMIT_AS, &space);
        rlim_t spaceLimit = (rlim_t)((double)pages * (double)sysconf(_SC_PAGESIZE) + AddressSpaceMargin);
        if (space.rlim_max == RLIM_INFINITY || spaceLimit <= space.rlim_max) {
            space.rlim_cur = spaceLimit;
            setrlimit(RLIMIT_AS, &space);
        }
    }
#endif
}

// Compiles `pattern` as a filter does and matches it against `field` of
// every game, stopping once it is past a budget.
TrialReply RunTrial(const char* pattern, FilterField field)
{
    TrialReply reply;
    memset(&reply, 0, sizeof reply);
    LimitTrial();
    double heapBefore = HeapBytesInUse();
    double cpuBefore = CpuSeconds();
    double timeLimit = TimeLimitHere();
    regex_t compiled;
    errno = 0;
    int status = regcomp(&compiled, pattern, REG_EXTENDED | REG_NOSUB);
    reply.outOfMemory = status == REG_ESPACE || errno == ENOMEM;
    reply.bytes = HeapBytesInUse() - heapBefore;
    if (status == 0) {
        char text[FieldTextSize];
        int count = GameCatalogue.count;
        for (int i = 0; i < count && !reply.outOfMemory; i++) {
            BuildFieldText(field, GameCatalogue.entries[i], text, sizeof text);
            errno = 0;
            int matched = regexec(&compiled, text, 0, NULL, 0);
            // Out of memory the library answers "no match" as often as
            // REG_ESPACE; only the allocator's errno tells.
            if ((matched != 0 && matched != REG_NOMATCH) || errno == ENOMEM)
                reply.outOfMemory = 1;
            if (i % TextsBetweenLooks != TextsBetweenLooks - 1)
                continue;
            double held = HeapBytesInUse() - heapBefore;
            if (held > reply.bytes)
                reply.bytes = held;
            if (reply.bytes > PatternMemoryBudget || CpuSeconds() - cpuBefore > timeLimit) {
                reply.stoppedEarly = 1;
                break;
            }
        }
        double held = HeapBytesInUse() - heapBefore;
        if (held > reply.bytes)
            reply.bytes = held;
        regfree(&compiled);
    }
    reply.seconds = CpuSeconds() - cpuBefore;
    SetTrialTimer(0);
    reply.workerSeconds = CpuSeconds();
    return reply;
}

// The worker: no SDL, the default signal handlers, trials until the
// selector closes its end.
void ServeTrials(int socket)
{
    for (int sig = 1; sig < NSIG; sig++)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    char* pattern = NULL;
    for (;;) {
        TrialRequest request;
        if (!ReceiveAll(socket, &request, sizeof request) || request.length < 0 || request.length > LongestPattern)
            _exit(0);
        pattern = new char[request.length + 1];
        if (!ReceiveAll(socket, pattern, (size_t)request.length))
            _exit(0);
        pattern[request.length] = '\0';
        TrialReply reply = RunTrial(pattern, (FilterField)request.field);
        delete[] pattern;
        if (!SendAll(socket, &reply, sizeof reply))
            _exit(0);
    }
}

int StartWorker()
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        return 0;
    // What the selector starts next must not hold the worker open.
    fcntl(sockets[0], F_SETFD, FD_CLOEXEC);
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        close(sockets[0]);
        close(sockets[1]);
        return 0;
    }
    if (pid == 0) {
        close(sockets[0]);
        ServeTrials(sockets[1]);
        _exit(0);
    }
    close(sockets[1]);
    WorkerPid = pid;
    WorkerSocket = sockets[0];
    WorkerCatalogueRead = GameCatalogueReads;
    WorkerSecondsBefore = 0;
    return 1;
}

// How the worker ended: the signal, or 0 for an exit; and the CPU time of
// the trial it was in.
int ReapWorker(double& trialSeconds)
{
    close(WorkerSocket);
    WorkerSocket = -1;
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    pid_t pid = WorkerPid;
    WorkerPid = -1;
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    trialSeconds = SecondsOf(usage) - WorkerSecondsBefore;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// 1 with the reply; 0 when the worker died, with the signal that ended it
// and the CPU time it had spent on this pattern.
int TryInWorker(const char* pattern, FilterField field, TrialReply& reply, int& signalNumber)
{
    signalNumber = 0;
    memset(&reply, 0, sizeof reply);
    if (WorkerPid > 0 && WorkerCatalogueRead != GameCatalogueReads)
        StopPatternWorker();
    if (WorkerPid <= 0 && !StartWorker())
        return 0;
    TrialRequest request;
    request.field = (int)field;
    request.length = (int)strlen(pattern);
    if (SendAll(WorkerSocket, &request, sizeof request) && SendAll(WorkerSocket, pattern, (size_t)request.length) &&
        ReceiveAll(WorkerSocket, &reply, sizeof reply)) {
        WorkerSecondsBefore = reply.workerSeconds;
        return 1;
    }
    signalNumber = ReapWorker(reply.seconds);
    return 0;
}

PatternVerdict VerdictOf(const TrialReply& reply)
{
    if (reply.outOfMemory || reply.bytes > PatternMemoryBudget)
        return PatternTooLarge;
    if (reply.seconds > TimeLimitHere())
        return PatternTooSlow;
    return PatternPassed;
}

void FormatSeconds(char* text, int size, double seconds)
{
    if (seconds < 1)
        snprintf(text, size, "%.0f ms", seconds * 1000);
    else if (seconds < 10)
        snprintf(text, size, "%.1f s", seconds);
    else
        snprintf(text, size, "%.0f s", seconds);
}

}

void TryPattern(const char* pattern, FilterField field, PatternTrialRecord& trial)
{
    TrialReply reply;
    if (!TryInWorker(pattern, field, reply, trial.signal)) {
        trial.verdict = PatternTrialDied;
        trial.seconds = reply.seconds;
        return;
    }
    trial.bytes = reply.bytes;
    trial.seconds = reply.seconds;
    trial.stoppedEarly = reply.stoppedEarly;
    trial.outOfMemory = reply.outOfMemory;
    trial.verdict = VerdictOf(reply);
}

int AdmitPattern(const char* pattern, FilterField field)
{
    PatternTrialRecord& trial = LastPatternTrial;
    memset(&trial, 0, sizeof trial);
    trial.heldBefore = PatternBytesHeld;
    if (PatternCheapByConstruction(pattern)) {
        trial.verdict = PatternCheap;
        trial.bytes = CheapPatternCharge;
    } else {
        TryPattern(pattern, field, trial);
        if (trial.verdict != PatternPassed)
            return 0;
    }
    if (PatternBytesHeld + trial.bytes > PatternsMemoryBudget) {
        trial.verdict = PatternOverTotal;
        return 0;
    }
    PatternBytesHeld += trial.bytes;
    return 1;
}

void ForgetPatternCharges() { PatternBytesHeld = 0; }

void DescribePatternTrial(char* text, int size)
{
    const PatternTrialRecord& trial = LastPatternTrial;
    char here[32];
    char console[32];
    FormatSeconds(here, sizeof here, trial.seconds);
    FormatSeconds(console, sizeof console, trial.seconds * ConsoleTimeFactor());
    // On the console the figure is its own; elsewhere it is scaled.
    char time[96];
    if (PlatformConsoleSlowdown() == 1)
        snprintf(time, sizeof time, "%s on this console", here);
    else
        snprintf(time, sizeof time, "%s here, about %s on the console", here, console);
    char budget[64];
    snprintf(budget, sizeof budget, "a filter may take %.0f MB and %.0f s", PatternMemoryBudget / 1e6,
             PatternTimeBudget);
    const char* took = trial.stoppedEarly ? "was stopped after" : "took";
    if (trial.verdict == PatternOverTotal)
        snprintf(text, size, "takes %.1f MB, and the patterns before it hold %.1f MB; all patterns together may take %.0f MB",
                 trial.bytes / 1e6, trial.heldBefore / 1e6, PatternsMemoryBudget / 1e6);
    else if (trial.outOfMemory)
        snprintf(text, size, "ran out of memory in its trial after %s; %s", time, budget);
    else if (trial.verdict != PatternTrialDied)
        snprintf(text, size, "%s %.1f MB and %s; %s", took, trial.bytes / 1e6, time, budget);
    else if (trial.signal == SIGPROF || trial.signal == SIGXCPU)
        snprintf(text, size, "ran past its time limit and was ended after %s; %s", time, budget);
    else if (trial.signal == 0)
        snprintf(text, size, "could not be tried (no worker process); %s", budget);
    else
        snprintf(text, size, "ended its trial with signal %d (out of memory or a fault in the C library); %s",
                 trial.signal, budget);
}

double PatternTimeLimitHere() { return TimeLimitHere(); }

void StopPatternWorker()
{
    if (WorkerPid <= 0)
        return;
    double seconds;
    ReapWorker(seconds);
}
