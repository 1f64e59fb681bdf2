// Parses the fuzzer's bytes as the main configuration file, filter groups
// included, and checks what the filter engine and the launcher rely on:
// every text field terminated, every text value upper-case, every REGEXP
// filter with an include pattern, the arrays within their capacity.
#include "config/groups.h"
#include "config/settings.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every costly pattern is tried in a worker forked for that trial: a short
// time budget (and so a short start-up time for trials, after which the
// patterns left are refused untried) and a small quarantine (so a smaller
// process to fork) keep the target fast, while every path of the trial is
// still taken.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

namespace {

// Trials here may take 0.5 ms of CPU time (3 s on the console) instead of
// 20 ms, and a reading 1.7 ms on trials in all.
const double FuzzConsoleSlowdown = 6000;

bool Terminated(const char* field, size_t size) { return memchr(field, '\0', size) != nullptr; }

void CheckFilter(const Filter& filter)
{
    Check(Terminated(filter.description, sizeof filter.description));
    Check(filter.field >= FieldAll && filter.field <= FieldFavorite);
    Check(filter.values != nullptr);
    if (filter.op == OpRegexp) {
        Check(filter.values[0].pattern != nullptr);
        Check(filter.values[2].pattern == nullptr);
        // Matching must work on whatever it is given.
        regexec(filter.values[0].pattern, "PAC-MAN", 0, nullptr, 0);
        if (filter.values[1].pattern != nullptr)
            regexec(filter.values[1].pattern, "", 0, nullptr, 0);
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
    TestSetConsoleSlowdown(FuzzConsoleSlowdown);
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
