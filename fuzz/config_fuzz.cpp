// Parses the fuzzer's bytes as the main configuration file, filter groups
// included, and checks what the filter engine and the launcher rely on:
// every text field terminated, every text value upper-case, every REGEXP
// filter with an include pattern, the arrays within their capacity.
#include "config/groups.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "guard/patternworker.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex.h>

// The product compiles every pattern in a worker process: here a stand-in
// in this process takes its place, so that the target keeps its speed.
// It compiles as the worker does, but for a pattern with an interval or
// more than a few repetitions (the library's compile can double with each
// one), which it refuses as too costly: the reader, its boxes and the
// sets are the product's.
namespace {

PatternVerdict StandInCompile(const char* pattern)
{
    memset(&LastPatternMeasure, 0, sizeof LastPatternMeasure);
    LastPatternMeasure.compileOnly = 1;
    int repetitions = 0;
    for (const char* c = pattern; *c; c++)
        repetitions += *c == '+' || *c == '*' || *c == '?';
    if (strchr(pattern, '{') != nullptr || repetitions > 6) {
        LastPatternMeasure.verdict = PatternTooLarge;
        LastPatternMeasure.outOfMemory = 1;
        return PatternTooLarge;
    }
    regex_t compiled;
    if (regcomp(&compiled, pattern, REG_EXTENDED | REG_NOSUB) != 0)
        return LastPatternMeasure.verdict = PatternInvalid;
    regfree(&compiled);
    return LastPatternMeasure.verdict = PatternPassed;
}

bool Terminated(const char* field, size_t size) { return memchr(field, '\0', size) != nullptr; }

void CheckFilter(const Filter& filter)
{
    Check(Terminated(filter.description, sizeof filter.description));
    Check(filter.field >= FieldAll && filter.field <= FieldFavorite);
    Check(filter.values != nullptr);
    if (filter.op == OpRegexp) {
        // The patterns as read, and a set that is either to be matched or
        // known to pass nothing.
        Check(filter.values[0].text != nullptr);
        Check(filter.values[2].set != nullptr);
        const PatternMatchSet* set = filter.values[2].set;
        Check(set->ready == set->refused && set->count == 0 && set->bits == nullptr);
        return;
    }
    Check(filter.op == OpEquals || filter.op == OpStartsWith || filter.op == OpContains);
    for (const FilterValue* value = filter.values; value->text != nullptr; value++) {
        Check(strlen(value->text) <= 255);
        for (const char* c = value->text; *c; c++)
            Check(!(*c >= 'a' && *c <= 'z'));
    }
}

void CheckSettings()
{
    const ConfigSettingsRecord& s = ConfigSettings;
    Check(Terminated(s.DefaultFilterGroup, sizeof s.DefaultFilterGroup));
    Check(Terminated(s.DefaultFilter, sizeof s.DefaultFilter));
    Check(Terminated(s.RunOnExitCommand, sizeof s.RunOnExitCommand));
    Check(s.GroupCount >= 0 && s.GroupCount <= s.GroupCapacity);
    for (int g = 0; g < s.GroupCount; g++) {
        const FilterGroup& group = s.Groups[g];
        Check(Terminated(group.name, sizeof group.name));
        Check(group.count >= 0 && group.count <= group.capacity);
        for (int f = 0; f < group.count; f++)
            CheckFilter(group.filters[f]);
    }
    Check(s.DriverLocationCount >= 0 && s.DriverLocationCount <= s.DriverLocationCapacity);
    for (int i = 0; i < s.DriverLocationCount; i++) {
        Check(Terminated(s.DriverLocations[i].name, sizeof s.DriverLocations[i].name));
        Check(Terminated(s.DriverLocations[i].path, sizeof s.DriverLocations[i].path));
    }
    Check(s.CurrentDriverLocation == 0 ||
          (s.CurrentDriverLocation > 0 && s.CurrentDriverLocation < s.DriverLocationCount));
    Check(s.OptimizedDriverCount >= 0 && s.OptimizedDriverCount <= s.OptimizedDriverCapacity);
    for (int i = 0; i < s.OptimizedDriverCount; i++) {
        Check(Terminated(s.OptimizedDrivers[i].game, sizeof s.OptimizedDrivers[i].game));
        Check(Terminated(s.OptimizedDrivers[i].path, sizeof s.OptimizedDrivers[i].path));
    }
}

// Back to the state of a fresh process, so that memory does not grow.
void ResetSettings()
{
    FreeFilterGroups();
    delete[] ConfigSettings.DriverLocations;
    delete[] ConfigSettings.OptimizedDrivers;
    memset(&ConfigSettings, 0, sizeof ConfigSettings);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzLeaveBoxesUndrawn();
    PatternCompileCheck = StandInCompile;
    std::string text = FuzzText(data, size);
    // An exact copy with its NUL, so reading past it is caught.
    char* copy = new char[text.size() + 1];
    memcpy(copy, text.c_str(), text.size() + 1);
    // A fatal stop ends the parse; what it built so far must still be sound.
    RunCatchingExit([copy] { ParseConfig(copy); });
    CheckSettings();
    ResetSettings();
    delete[] copy;
    return 0;
}
