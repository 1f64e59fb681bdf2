#include "guard/patternworker.h"

#include "guard/joblimits.h"
#include "guard/readverdicts.h"
#include "guard/workersocket.h"

#include "data/catalogue.h"
#include "filter/engine.h"
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <regex.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

PatternMeasureRecord LastPatternMeasure;

namespace {

pid_t ForkWorker() { return fork(); }

}

pid_t (*PatternWorkerFork)() = ForkWorker;
void (*PatternWorkerStarted)(pid_t worker) = NULL;
PatternVerdict (*PatternCompileCheck)(const char* pattern) = CompileInWorker;

namespace {

// Texts matched between two looks at the figures.
const int TextsBetweenLooks = 16;
const int LongestPattern = 1 << 20;
// Workers started for one job when each is killed from outside.
const int WorkerStarts = 3;
// Console bytes for a byte of the 64-bit PC build: bench/pattern_cost's
// table in the 32-bit ARM build beside the PC's (a 4,000-character list of
// titles holds 3.3 MB there and 6.1 MB here).
const double Memory64BitFactor = 0.55;

enum JobKind { CompileJob, MatchJob };

struct JobRequest {
    int kind;
    int field;
    int count;
    int includeLength;
    // -1 for none.
    int excludeLength;
    double seconds;
};

// The worker's word that it has its request and starts on it, with the
// CPU time it has used before: a worker that ends before it is not ended
// by its pattern.
struct JobStarted {
    double seconds;
};

// One pattern's part of a job: compiled or not, and the job's figures at
// its end; for a match, `count` texts' bits follow.
struct PartReply {
    int compiled;
    int outOfMemory;
    int stoppedEarly;
    int count;
    double bytes;
    double seconds;
};


// 0 when it compiled; notes a compile that ran out of memory.
int Compile(regex_t& compiled, const char* pattern, PartReply& reply)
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
int Matches(const regex_t& compiled, const char* text, PartReply& reply)
{
    errno = 0;
    int matched = regexec(&compiled, text, 0, NULL, 0);
    if ((matched != 0 && matched != REG_NOMATCH) || errno == ENOMEM)
        reply.outOfMemory = 1;
    return matched == 0;
}

// The compared text of text `index` of a set on `field`.
void SetText(FilterField field, int index, char* text, int size)
{
    if (field == FieldFavorite)
        snprintf(text, size, "%s", index ? "TRUE" : "FALSE");
    else
        BuildFieldText(field, GameCatalogue.entries[index], text, size);
}

struct JobState {
    double cpuBefore;
    double budgetHere;
    double seconds;
};

// The job's figures so far into `reply`; 1 when past a budget.
int Look(const JobState& job, PartReply& reply)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    reply.bytes = PeakSoFar(usage) * ConsoleMemoryFactor();
    reply.seconds = SecondsOf(usage) - job.cpuBefore;
    return PeakSoFar(usage) > job.budgetHere || reply.seconds > job.seconds;
}

// A set's texts on a field whose texts repeat (a catalogue's makers,
// genres and years), built before the job's figures start (they are not
// the pattern's): each distinct text once, and for each game the first
// game with its text, so that a text is matched once. On ALL, GAME and
// DESC, whose texts are the games' own, each text is built as it is
// matched.
struct SetTexts {
    FilterField field;
    int count;
    // NULL where texts are built as matched.
    int* first;
    char* distinct;
    int* at;
};

unsigned TextHash(const char* text)
{
    unsigned hash = 2166136261u;
    for (; *text; text++)
        hash = (hash ^ (unsigned char)*text) * 16777619u;
    return hash;
}

void BuildSetTexts(SetTexts& set, FilterField field, int count)
{
    memset(&set, 0, sizeof set);
    set.field = field;
    set.count = count;
    if (field == FieldAll || field == FieldGame || field == FieldDesc || count == 0)
        return;
    set.first = new int[count];
    set.at = new int[count];
    int slots = 1;
    while (slots < 2 * count)
        slots *= 2;
    int* table = new int[slots];
    for (int i = 0; i < slots; i++)
        table[i] = -1;
    int used = 0;
    int room = 4096;
    set.distinct = (char*)malloc((size_t)room);
    char text[FieldTextSize];
    for (int i = 0; i < count; i++) {
        SetText(field, i, text, sizeof text);
        int length = (int)strlen(text);
        set.first[i] = i;
        unsigned mask = (unsigned)(slots - 1);
        unsigned slot = TextHash(text) & mask;
        for (; table[slot] >= 0; slot = (slot + 1) & mask) {
            if (strcmp(set.distinct + set.at[table[slot]], text) == 0) {
                set.first[i] = table[slot];
                break;
            }
        }
        if (set.first[i] != i)
            continue;
        table[slot] = i;
        while (used + length + 1 > room) {
            room *= 2;
            set.distinct = (char*)realloc(set.distinct, (size_t)room);
        }
        memcpy(set.distinct + used, text, (size_t)length + 1);
        set.at[i] = used;
        used += length + 1;
    }
    delete[] table;
}

void ReleaseSetTexts(SetTexts& set)
{
    delete[] set.first;
    delete[] set.at;
    free(set.distinct);
}

int HasBit(const unsigned char* bits, int i) { return (bits[i / 8] >> (i % 8)) & 1; }

// Matches `compiled` against the texts whose bit in `among` is set (every
// text when it is NULL), as the filter matches them; stops once past a
// budget.
void MatchTexts(const JobState& job, const regex_t& compiled, const SetTexts& set, const unsigned char* among,
                unsigned char* bits, PartReply& reply)
{
    char text[FieldTextSize];
    for (int i = 0; i < set.count && !reply.outOfMemory; i++) {
        if (among == NULL || HasBit(among, i)) {
            int matched;
            if (set.first == NULL) {
                SetText(set.field, i, text, sizeof text);
                matched = Matches(compiled, text, reply);
            } else {
                int first = set.first[i];
                matched = first != i ? HasBit(bits, first) : Matches(compiled, set.distinct + set.at[i], reply);
            }
            if (matched)
                bits[i / 8] = (unsigned char)(bits[i / 8] | (1 << (i % 8)));
        }
        if (i % TextsBetweenLooks == TextsBetweenLooks - 1 && Look(job, reply)) {
            reply.stoppedEarly = 1;
            return;
        }
    }
}

int SendPart(int socket, PartReply& reply, const unsigned char* bits)
{
    int size = bits != NULL ? (reply.count + 7) / 8 : 0;
    return SendAll(socket, &reply, sizeof reply) && (size == 0 || SendAll(socket, bits, (size_t)size));
}

// Compiles the include, and matches it and then the EXCLUDE, answering
// after each part.
void RunJob(int socket, const JobRequest& request, const char* include, const char* exclude)
{
    JobState job;
    job.seconds = request.seconds;
    job.budgetHere = PatternMemoryBudget / ConsoleMemoryFactor();
    int count = request.kind == MatchJob ? request.count : 0;
    SetTexts texts;
    BuildSetTexts(texts, (FilterField)request.field, count);
    LimitJob(request.seconds);
    StartPeak(request.kind == MatchJob);
    job.cpuBefore = CpuSeconds();
    int size = (count + 7) / 8;
    // The include's bits, then the EXCLUDE's.
    unsigned char* included = new unsigned char[2 * (size + 1)];
    unsigned char* excluded = included + size + 1;
    memset(included, 0, 2 * ((size_t)size + 1));
    PartReply reply;
    memset(&reply, 0, sizeof reply);
    regex_t includeCompiled;
    reply.compiled = Compile(includeCompiled, include, reply) == 0;
    int includeCompiledOk = reply.compiled;
    if (reply.compiled)
        MatchTexts(job, includeCompiled, texts, NULL, included, reply);
    if (!reply.stoppedEarly && Look(job, reply))
        reply.stoppedEarly = 1;
    reply.count = count;
    int more = SendPart(socket, reply, request.kind == MatchJob ? included : NULL) && reply.compiled &&
               !reply.stoppedEarly && !reply.outOfMemory && exclude != NULL;
    if (more) {
        regex_t excludeCompiled;
        reply.compiled = Compile(excludeCompiled, exclude, reply) == 0;
        if (reply.compiled)
            MatchTexts(job, excludeCompiled, texts, included, excluded, reply);
        if (!reply.stoppedEarly && Look(job, reply))
            reply.stoppedEarly = 1;
        SendPart(socket, reply, excluded);
        if (reply.compiled)
            regfree(&excludeCompiled);
    }
    // A compile alone at reading is kept: the reading's worker gives it
    // back when it ends, which costs less than freeing each one (it is
    // replaced once it holds a filter's budget).
    if (includeCompiledOk && request.kind == MatchJob)
        regfree(&includeCompiled);
    delete[] included;
    EndJobLimits();
    ReleaseSetTexts(texts);
}

char* ReceiveText(int socket, int length)
{
    if (length < 0)
        return NULL;
    char* text = new char[length + 1];
    if (ReceiveAll(socket, text, (size_t)length, 0) != 1)
        _exit(0);
    text[length] = '\0';
    return text;
}

// The worker: no SDL, the default signal handlers, jobs until the selector
// closes its end.
void ServeJobs(int socket)
{
    struct sigaction byDefault;
    memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; sig++)
        sigaction(sig, &byDefault, NULL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    for (;;) {
        JobRequest request;
        if (ReceiveAll(socket, &request, sizeof request, 0) != 1 || request.includeLength < 0 ||
            request.includeLength > LongestPattern || request.excludeLength < -1 ||
            request.excludeLength > LongestPattern || request.count < 0 || request.count > GameCatalogueCapacity)
            _exit(0);
        char* include = ReceiveText(socket, request.includeLength);
        char* exclude = ReceiveText(socket, request.excludeLength);
        JobStarted started;
        started.seconds = CpuSeconds();
        if (!SendAll(socket, &started, sizeof started))
            _exit(0);
        RunJob(socket, request, include, exclude);
        delete[] include;
        delete[] exclude;
    }
}

struct WorkerLink {
    pid_t pid;
    int socket;
};

WorkerLink ReadingWorker = { 0, -1 };
// What the reading's worker holds of the patterns it compiled, on the
// console's scale.
double ReadingWorkerHolds = 0;
// The catalogue the reading's worker was forked with: the read and its games.
unsigned ReadingWorkerCatalogueRead = 0;
int ReadingWorkerGames = 0;
// The reading's worker outlives the reading, to match one set, and does.
int KeepReadingWorker = 0;
int ReadingWorkerIsSpare = 0;

int StartWorker(WorkerLink& link)
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        return 0;
    // What the selector starts next must not hold the worker open.
    fcntl(sockets[0], F_SETFD, FD_CLOEXEC);
    fflush(stdout);
    pid_t pid = PatternWorkerFork();
    if (pid < 0) {
        close(sockets[0]);
        close(sockets[1]);
        return 0;
    }
    if (pid == 0) {
        close(sockets[0]);
        ServeJobs(sockets[1]);
        _exit(0);
    }
    close(sockets[1]);
    link.pid = pid;
    link.socket = sockets[0];
    if (PatternWorkerStarted != NULL)
        PatternWorkerStarted(pid);
    return 1;
}

// Ends the worker (at once, unless it has ended or is to end by itself
// once its end of the socket closes) and reaps it: the signal that ended
// it, or 0, and its CPU time.
int EndWorker(WorkerLink& link, int killIt, double& workerSeconds)
{
    workerSeconds = 0;
    if (link.pid <= 0)
        return 0;
    close(link.socket);
    if (killIt)
        kill(link.pid, SIGKILL);
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    while (wait4(link.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    link.pid = 0;
    link.socket = -1;
    workerSeconds = SecondsOf(usage);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

enum JobOutcome { JobAnswered, JobNotBegun, JobDied, JobHeldUp };

// PatternWorkerWaitLimit for a job of `seconds`.
double WaitLimitFor(double seconds) { return 2 * seconds + 2; }

// Sends the job and waits for its word that it began; JobAnswered when it did.
JobOutcome BeginJob(WorkerLink& link, const JobRequest& request, const char* include, const char* exclude,
                    JobStarted& started)
{
    int sent = SendAll(link.socket, &request, sizeof request) &&
               SendAll(link.socket, include, (size_t)request.includeLength) &&
               (exclude == NULL || SendAll(link.socket, exclude, (size_t)request.excludeLength));
    if (!sent)
        return JobNotBegun;
    int received = ReceiveAll(link.socket, &started, sizeof started, WallSeconds() + WaitLimitFor(request.seconds));
    if (received < 0)
        return JobHeldUp;
    return received == 1 ? JobAnswered : JobNotBegun;
}

JobOutcome ReceivePart(WorkerLink& link, const JobRequest& request, PartReply& reply, unsigned char* bits)
{
    int count = request.count;
    double deadline = WallSeconds() + WaitLimitFor(request.seconds);
    int received = ReceiveAll(link.socket, &reply, sizeof reply, deadline);
    if (received == 1 && bits != NULL) {
        if (reply.count != count)
            return JobDied;
        received = ReceiveAll(link.socket, bits, (size_t)(count + 7) / 8, deadline);
    }
    if (received < 0)
        return JobHeldUp;
    return received == 1 ? JobAnswered : JobDied;
}

void Measured(PatternMeasureRecord& measure, const PartReply& reply, const JobRequest& request)
{
    memset(&measure, 0, sizeof measure);
    measure.bytes = reply.bytes;
    measure.seconds = reply.seconds;
    measure.stoppedEarly = reply.stoppedEarly;
    measure.outOfMemory = reply.outOfMemory;
    measure.compileOnly = request.kind == CompileJob;
    if (!reply.compiled && !reply.outOfMemory && !reply.stoppedEarly)
        measure.verdict = PatternInvalid;
    else if (reply.outOfMemory || reply.bytes > PatternMemoryBudget)
        measure.verdict = PatternTooLarge;
    else if (reply.stoppedEarly || reply.seconds > request.seconds)
        measure.verdict = PatternTooSlow;
    else
        measure.verdict = PatternPassed;
}

// What a worker that died in a job says of its pattern: the limits it ran
// into and the faults of the library are the pattern's doing; anything
// else (SIGKILL above all, as the out-of-memory killer sends) came from
// outside, and 1 is returned: the job is to be run again.
int Died(PatternMeasureRecord& measure, int signalNumber, double seconds, int compileOnly)
{
    memset(&measure, 0, sizeof measure);
    measure.signal = signalNumber;
    measure.seconds = seconds;
    measure.compileOnly = compileOnly;
    switch (signalNumber) {
    case SIGPROF:
    case SIGXCPU:
        measure.verdict = PatternTooSlow;
        return 0;
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGILL:
    case SIGFPE:
        measure.verdict = PatternWorkerDied;
        return 0;
    default:
        measure.verdict = PatternKilledFromOutside;
        return 1;
    }
}

void NotMeasured(PatternMeasureRecord& measure, PatternVerdict verdict, int compileOnly)
{
    memset(&measure, 0, sizeof measure);
    measure.verdict = verdict;
    measure.compileOnly = compileOnly;
}

// Runs the job in `link`'s worker (started when there is none), starting
// another when one is killed from outside. Fills the parts' records and
// bits (a part that did not come is left PatternNotMeasured); 1 when the
// worker may serve another job.
int RunInWorker(WorkerLink& link, const JobRequest& request, const char* include, const char* exclude,
                unsigned char* includeBits, unsigned char* excludeBits, PatternMeasureRecord& includeMeasure,
                PatternMeasureRecord& excludeMeasure)
{
    int compileOnly = request.kind == CompileJob;
    int parts = exclude != NULL ? 2 : 1;
    PatternMeasureRecord* measures[2] = { &includeMeasure, &excludeMeasure };
    unsigned char* bits[2] = { includeBits, excludeBits };
    int lastSignal = 0;
    for (int start = 0; start < WorkerStarts; start++) {
        NotMeasured(includeMeasure, start == 0 ? PatternNotMeasured : PatternKilledFromOutside, compileOnly);
        NotMeasured(excludeMeasure, PatternNotMeasured, compileOnly);
        includeMeasure.signal = lastSignal;
        if (link.pid <= 0 && !StartWorker(link))
            return 0;
        JobStarted started;
        JobOutcome outcome = BeginJob(link, request, include, exclude, started);
        int part = 0;
        for (; outcome == JobAnswered && part < parts; part++) {
            PartReply reply;
            outcome = ReceivePart(link, request, reply, compileOnly ? NULL : bits[part]);
            if (outcome != JobAnswered)
                break;
            Measured(*measures[part], reply, request);
            if (part == 1)
                measures[1]->withInclude = 1;
            // The worker goes no further after a refused include.
            if (measures[part]->verdict != PatternPassed)
                return 1;
        }
        if (outcome == JobAnswered)
            return 1;
        double workerSeconds;
        if (outcome == JobHeldUp) {
            EndWorker(link, 1, workerSeconds);
            NotMeasured(*measures[part], PatternWorkerHeldUp, compileOnly);
            return 0;
        }
        int signalNumber = EndWorker(link, 1, workerSeconds);
        lastSignal = signalNumber;
        // Before its word that it began, a worker's end is never its pattern's.
        if (outcome == JobNotBegun) {
            NotMeasured(*measures[part], PatternKilledFromOutside, compileOnly);
            measures[part]->signal = signalNumber;
            continue;
        }
        int fromOutside = Died(*measures[part], signalNumber, workerSeconds - started.seconds, compileOnly);
        measures[part]->withInclude = part == 1;
        if (!fromOutside)
            return 0;
    }
    return 0;
}

JobRequest Request(JobKind kind, FilterField field, int count, const char* include, const char* exclude)
{
    JobRequest request;
    memset(&request, 0, sizeof request);
    request.kind = kind;
    request.field = (int)field;
    request.count = count;
    request.includeLength = (int)strlen(include);
    request.excludeLength = exclude == NULL ? -1 : (int)strlen(exclude);
    request.seconds = PatternTimeLimitHere();
    return request;
}



}

double ConsoleTimeFactor() { return PlatformConsoleSlowdown() / SanitizerSlowdown(); }

double PatternTimeLimitHere() { return PatternTimeBudget / ConsoleTimeFactor(); }

double ConsoleMemoryFactor() { return sizeof(void*) > 4 ? Memory64BitFactor : 1; }

// Twice the time a job may take and two seconds more: a worker that has
// not answered by then is stopped or starved, not working.
double PatternWorkerWaitLimit() { return WaitLimitFor(PatternTimeLimitHere()); }

int PatternSetTexts(FilterField field)
{
    if (field == FieldFavorite)
        return 2;
    int count = GameCatalogue.count;
    if (count < 0)
        count = 0;
    return count > GameCatalogueCapacity ? GameCatalogueCapacity : count;
}

PatternVerdict CompileInWorker(const char* pattern)
{
    int place;
    if (ReadVerdictOf(pattern, LastPatternMeasure, place))
        return LastPatternMeasure.verdict;
    JobRequest request = Request(CompileJob, FieldAll, 0, pattern, NULL);
    PatternMeasureRecord unused;
    if (ReadingWorker.pid <= 0) {
        ReadingWorkerHolds = 0;
        ReadingWorkerCatalogueRead = GameCatalogueReads;
        ReadingWorkerGames = GameCatalogue.count;
    }
    int usable = RunInWorker(ReadingWorker, request, pattern, NULL, NULL, NULL, LastPatternMeasure, unused);
    ReadingWorkerHolds += LastPatternMeasure.bytes;
    if (!usable || ReadingWorkerHolds > PatternMemoryBudget) {
        double workerSeconds;
        EndWorker(ReadingWorker, 1, workerSeconds);
    }
    KeepReadVerdict(place, pattern, LastPatternMeasure);
    return LastPatternMeasure.verdict;
}

void EndReadingWorker()
{
    ForgetReadVerdicts();
    if (KeepReadingWorker && ReadingWorker.pid > 0) {
        ReadingWorkerIsSpare = 1;
        return;
    }
    EndSpareReadingWorker();
}

void KeepReadingWorkerForOneSet(int keep) { KeepReadingWorker = keep; }

void EndSpareReadingWorker()
{
    ReadingWorkerIsSpare = 0;
    double workerSeconds;
    EndWorker(ReadingWorker, 0, workerSeconds);
}

void MatchInWorker(PatternSetJob& job)
{
    int size = (job.count + 7) / 8;
    unsigned char* excluded = new unsigned char[size + 1];
    memset(job.bits, 0, (size_t)size);
    memset(excluded, 0, (size_t)size + 1);
    JobRequest request = Request(MatchJob, job.field, job.count, job.include, job.exclude);
    WorkerLink fresh = { 0, -1 };
    // The reading's worker, kept, serves this set when it still has the
    // catalogue the set is of; its job is measured from its own start, as a
    // fresh worker's is, and it compiles the patterns anew.
    int spare = ReadingWorkerIsSpare && ReadingWorker.pid > 0 && ReadingWorkerCatalogueRead == GameCatalogueReads &&
                ReadingWorkerGames == GameCatalogue.count;
    WorkerLink& link = spare ? ReadingWorker : fresh;
    int wasSpare = ReadingWorkerIsSpare;
    ReadingWorkerIsSpare = 0;
    RunInWorker(link, request, job.include, job.exclude, job.bits, excluded, job.includeMeasure, job.excludeMeasure);
    // One that answered ends by itself once its end of the socket closes.
    double workerSeconds;
    EndWorker(link, 0, workerSeconds);
    if (wasSpare && !spare)
        EndSpareReadingWorker();
    if (job.includeMeasure.verdict != PatternPassed)
        memset(job.bits, 0, (size_t)size);
    else if (job.exclude != NULL && job.excludeMeasure.verdict == PatternPassed)
        for (int i = 0; i < size; i++)
            job.bits[i] = (unsigned char)(job.bits[i] & ~excluded[i]);
    delete[] excluded;
}
