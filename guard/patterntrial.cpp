#include "guard/patterntrial.h"

#include "data/catalogue.h"
#include "filter/engine.h"
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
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
// The sanitizers' runtime has them (GCC ships no header that declares them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

PatternTrialRecord LastPatternTrial;

namespace {

pid_t ForkWorker() { return fork(); }

}

pid_t (*PatternWorkerFork)() = ForkWorker;
void (*PatternWorkerStarted)(pid_t worker) = NULL;

namespace {

#if !defined(GAMESIFTER_ADDRESS_SANITIZER)
// The address space a trial may take beyond what the worker holds: a net
// under the measured figure, for a peak inside one call of the library.
// Far above the budget, so that it never decides a verdict.
const double AddressSpaceMargin = 4 * PatternMemoryBudget;
#endif
// A trial looks at its own time between texts; one that compiling or a
// single text keeps busy is ended by a profiling timer just past its time
// limit (it is refused either way), and by the system a second later.
const double TimerMargin = 0.001;
const int CpuGraceSeconds = 1;
// Texts matched between two looks at the figures.
const int TextsBetweenLooks = 16;
const int LongestPattern = 1 << 20;
// Console bytes for a byte of the 64-bit PC build: bench/pattern_trial's
// table in the 32-bit ARM build beside the PC's (a 4,000-character list of
// titles holds 3.3 MB there and 6.1 MB here).
const double Memory64BitFactor = 0.55;

struct TrialRequest {
    int field;
    int includeLength;
    int patternLength;
    double seconds;
};

struct TrialReply {
    double bytes;
    double seconds;
    // The library ran out of memory, or the limits were passed and the
    // trial stopped early.
    int outOfMemory;
    int stoppedEarly;
};

// The worker's word that it has its request and starts on it: a worker
// that ends before it is not ended by its pattern.
const char TrialStarted = 'S';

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

// The sanitizers' allocator makes the library's many small allocations
// slower: bench/pattern_trial's table takes about 5 times as long in that
// build on the longest patterns users write.
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
const double SanitizerSlowdown = 5;
#else
const double SanitizerSlowdown = 1;
#endif

// The memory a trial's patterns add to the worker, peak included: what
// compiling frees before it returns counts too. In a sanitized build the
// allocator's hooks follow every allocation; elsewhere the worker's free
// memory goes back to the system first, so that every byte the patterns
// take is a page the kernel counts, and its high-water mark of resident
// pages starts again from there. Where the kernel cannot do that (before
// Linux 4.0), the allocator's figure is looked at between texts.
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
double LiveBytes = 0;
double PeakBytes = 0;

void OnMalloc(const volatile void*, size_t size)
{
    LiveBytes += (double)size;
    if (LiveBytes > PeakBytes)
        PeakBytes = LiveBytes;
}

void OnFree(const volatile void* pointer)
{
    if (pointer != NULL)
        LiveBytes -= (double)__sanitizer_get_allocated_size(pointer);
}

void StartPeak() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }

double PeakSoFar(const struct rusage&) { return PeakBytes; }
#else
int PeakByResidentPages = 0;
double PeakBase = 0;
double SampledPeak = 0;

double MaxResidentBytes(const struct rusage& usage) { return (double)usage.ru_maxrss * 1024; }

int ResetHighWaterMark()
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
const int ResidentPagesAreThePatterns = 0;
#else
const int ResidentPagesAreThePatterns = 1;
#endif

void StartPeak()
{
    malloc_trim(0);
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

// 1 when `size` bytes came; 0 at the end of the stream or an error; -1 when
// `deadline` (wall-clock seconds, 0 for none) passed first.
int ReceiveAll(int socket, void* data, size_t size, double deadline)
{
    char* bytes = (char*)data;
    while (size > 0) {
        if (deadline > 0) {
            double left = deadline - WallSeconds();
            if (left <= 0)
                return -1;
            struct pollfd ready;
            ready.fd = socket;
            ready.events = POLLIN;
            ready.revents = 0;
            int polled = poll(&ready, 1, (int)(left * 1000) + 1);
            if (polled < 0 && errno != EINTR)
                return 0;
            if (polled <= 0)
                continue;
        }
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

// The worker's own limits for its trial, above what it has used.
void LimitTrial(double seconds)
{
    SetTrialTimer(seconds + TimerMargin);
    struct rlimit cpu;
    getrlimit(RLIMIT_CPU, &cpu);
    rlim_t cpuLimit = (rlim_t)(CpuSeconds() + seconds) + 1 + CpuGraceSeconds;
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

// 0 when it compiled; notes a compile that ran out of memory.
int Compile(regex_t& compiled, const char* pattern, TrialReply& reply)
{
    errno = 0;
    int status = regcomp(&compiled, pattern, REG_EXTENDED | REG_NOSUB);
    if (status == REG_ESPACE || errno == ENOMEM)
        reply.outOfMemory = 1;
    return status;
}

// 1 when `compiled` matches; notes a match that ran out of memory, which
// the library answers with "no match" as often as with REG_ESPACE (only
// the allocator's errno tells).
int Matches(const regex_t& compiled, const char* text, TrialReply& reply)
{
    errno = 0;
    int matched = regexec(&compiled, text, 0, NULL, 0);
    if ((matched != 0 && matched != REG_NOMATCH) || errno == ENOMEM)
        reply.outOfMemory = 1;
    return matched == 0;
}

// Compiles the patterns as a filter does and matches them against `field`
// of every game as a filter does (the EXCLUDE only where the include
// matched), stopping once past a budget.
TrialReply RunTrial(const char* pattern, const char* include, FilterField field, double seconds)
{
    TrialReply reply;
    memset(&reply, 0, sizeof reply);
    LimitTrial(seconds);
    StartPeak();
    double cpuBefore = CpuSeconds();
    double budgetHere = PatternMemoryBudget / ConsoleMemoryFactor();
    regex_t includeCompiled;
    regex_t compiled;
    int haveInclude = include != NULL && Compile(includeCompiled, include, reply) == 0;
    int status = Compile(compiled, pattern, reply);
    struct rusage usage;
    if (status == 0) {
        char text[FieldTextSize];
        int count = GameCatalogue.count;
        for (int i = 0; i < count && !reply.outOfMemory; i++) {
            BuildFieldText(field, GameCatalogue.entries[i], text, sizeof text);
            if (!haveInclude || Matches(includeCompiled, text, reply))
                Matches(compiled, text, reply);
            if (i % TextsBetweenLooks != TextsBetweenLooks - 1)
                continue;
            getrusage(RUSAGE_SELF, &usage);
            if (PeakSoFar(usage) > budgetHere || SecondsOf(usage) - cpuBefore > seconds) {
                reply.stoppedEarly = 1;
                break;
            }
        }
    }
    getrusage(RUSAGE_SELF, &usage);
    reply.bytes = PeakSoFar(usage) * ConsoleMemoryFactor();
    reply.seconds = SecondsOf(usage) - cpuBefore;
    SetTrialTimer(0);
    return reply;
}

// The worker: no SDL, the default signal handlers, one trial.
void ServeTrial(int socket)
{
    for (int sig = 1; sig < NSIG; sig++)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    TrialRequest request;
    if (ReceiveAll(socket, &request, sizeof request, 0) != 1 || request.patternLength < 0 ||
        request.patternLength > LongestPattern || request.includeLength < -1 ||
        request.includeLength > LongestPattern)
        _exit(0);
    char* pattern = new char[request.patternLength + 1];
    char* include = request.includeLength < 0 ? NULL : new char[request.includeLength + 1];
    if (ReceiveAll(socket, pattern, (size_t)request.patternLength, 0) != 1 ||
        (include != NULL && ReceiveAll(socket, include, (size_t)request.includeLength, 0) != 1))
        _exit(0);
    pattern[request.patternLength] = '\0';
    if (include != NULL)
        include[request.includeLength] = '\0';
    if (!SendAll(socket, &TrialStarted, 1))
        _exit(0);
    TrialReply reply = RunTrial(pattern, include, (FilterField)request.field, request.seconds);
    SendAll(socket, &reply, sizeof reply);
    _exit(0);
}

enum WorkerOutcome { WorkerAnswered, WorkerDeadBeforeTrial, WorkerDied, WorkerHeldUp, WorkerNotStarted };

// Waits for the worker's end and adds its CPU time; the signal that ended
// it, or 0.
int Reap(pid_t pid, double& workerSeconds)
{
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    workerSeconds += SecondsOf(usage);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

WorkerOutcome RunWorker(const char* pattern, const char* include, FilterField field, double seconds,
                        TrialReply& reply, int& signalNumber, double& workerSeconds)
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        return WorkerNotStarted;
    // What the selector starts next must not hold the worker open.
    fcntl(sockets[0], F_SETFD, FD_CLOEXEC);
    fflush(stdout);
    pid_t pid = PatternWorkerFork();
    if (pid < 0) {
        close(sockets[0]);
        close(sockets[1]);
        return WorkerNotStarted;
    }
    if (pid == 0) {
        close(sockets[0]);
        ServeTrial(sockets[1]);
        _exit(0);
    }
    close(sockets[1]);
    int socket = sockets[0];
    if (PatternWorkerStarted != NULL)
        PatternWorkerStarted(pid);
    TrialRequest request;
    memset(&request, 0, sizeof request);
    request.field = (int)field;
    request.patternLength = (int)strlen(pattern);
    request.includeLength = include == NULL ? -1 : (int)strlen(include);
    request.seconds = seconds;
    double deadline = WallSeconds() + PatternWorkerWaitLimit();
    char started = 0;
    int sent = SendAll(socket, &request, sizeof request) &&
               SendAll(socket, pattern, (size_t)request.patternLength) &&
               (include == NULL || SendAll(socket, include, (size_t)request.includeLength));
    int received = sent ? ReceiveAll(socket, &started, 1, deadline) : 0;
    WorkerOutcome outcome = WorkerDeadBeforeTrial;
    if (received == 1) {
        deadline = WallSeconds() + PatternWorkerWaitLimit();
        received = ReceiveAll(socket, &reply, sizeof reply, deadline);
        outcome = received == 1 ? WorkerAnswered : WorkerDied;
    }
    if (received < 0)
        outcome = WorkerHeldUp;
    close(socket);
    // Ended at once whatever it was doing: it has nothing left to say, and
    // a stopped worker would never end by itself.
    if (outcome != WorkerDied && outcome != WorkerDeadBeforeTrial)
        kill(pid, SIGKILL);
    signalNumber = Reap(pid, workerSeconds);
    return outcome;
}

}

double HeapBytesInUse()
{
#if defined(GAMESIFTER_ADDRESS_SANITIZER)
    return (double)__sanitizer_get_current_allocated_bytes();
#else
    // mallinfo is the one call every C library of the console has
    // (mallinfo2 came with glibc 2.33), and a selector stays far below the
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
#endif
}

double ConsoleTimeFactor() { return PlatformConsoleSlowdown() / SanitizerSlowdown; }

double PatternTimeLimitHere() { return PatternTimeBudget / ConsoleTimeFactor(); }

double ConsoleMemoryFactor() { return sizeof(void*) > 4 ? Memory64BitFactor : 1; }

// Twice the time a trial may take and two seconds more: a worker that has
// not answered by then is stopped or starved, not trying.
double PatternWorkerWaitLimit() { return 2 * PatternTimeLimitHere() + 2; }

double TryPattern(const char* pattern, const char* include, FilterField field, double seconds,
                  PatternTrialRecord& trial)
{
    double selectorBefore = CpuSeconds();
    double workerSeconds = 0;
    TrialReply reply;
    memset(&reply, 0, sizeof reply);
    int signalNumber = 0;
    // A worker that ends before it has the pattern was not ended by it (the
    // system's out-of-memory killer, say): a new one tries it.
    WorkerOutcome outcome = WorkerDeadBeforeTrial;
    for (int attempt = 0; attempt < 2 && outcome == WorkerDeadBeforeTrial; attempt++)
        outcome = RunWorker(pattern, include, field, seconds, reply, signalNumber, workerSeconds);
    trial.withInclude = include != NULL;
    trial.bytes = reply.bytes;
    trial.seconds = reply.seconds;
    trial.stoppedEarly = reply.stoppedEarly;
    trial.outOfMemory = reply.outOfMemory;
    trial.signal = 0;
    switch (outcome) {
    case WorkerAnswered:
        if (reply.outOfMemory || reply.bytes > PatternMemoryBudget)
            trial.verdict = PatternTooLarge;
        else if (reply.seconds > seconds)
            trial.verdict = PatternTooSlow;
        else
            trial.verdict = PatternPassed;
        break;
    case WorkerDied:
        trial.verdict = PatternTrialDied;
        trial.signal = signalNumber;
        trial.seconds = workerSeconds;
        break;
    case WorkerHeldUp:
        trial.verdict = PatternWorkerHeldUp;
        break;
    case WorkerDeadBeforeTrial:
    case WorkerNotStarted:
        trial.verdict = PatternNotMeasured;
        break;
    }
    return CpuSeconds() - selectorBefore + workerSeconds;
}
