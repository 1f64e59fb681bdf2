// The selection state: where the user is, as one line of text that goes
// to the emulator with -state and comes back when it starts us again.
#include "filter/quickfilter.h"

#include "config/scanner.h"
#include "config/settings.h"
#include "filter/engine.h"
#include "report/report.h"

#include <stdio.h>
#include <strings.h>

namespace {

// Steps over the separator after a field, but never past the end.
void SkipSeparator(const char* text, int& position)
{
    if (text[position] != '\0')
        position++;
}

// Rows come back from the command line as any int; below -1 ("none")
// they mean nothing to the list.
int RowOrNone(int row) { return row < -1 ? -1 : row; }

// The Adv menu's switches as the state carries them: the driver location's
// number, 1 while Optimal Driver is enabled, 1 while missing games are hidden.
struct MenuSwitches {
    int driverLocation;
    int optimalDriver;
    int filterMissing;
};

MenuSwitches CurrentSwitches()
{
    MenuSwitches switches;
    switches.driverLocation = ConfigSettings.CurrentDriverLocation;
    switches.optimalDriver = ConfigSettings.OptimalDriverDisabled == 0 ? 1 : 0;
    switches.filterMissing = ConfigSettings.FilterMissingGames != 0 ? 1 : 0;
    return switches;
}

int SwitchesAsConfigured()
{
    MenuSwitches switches = CurrentSwitches();
    return switches.driverLocation == ConfigSettings.ConfiguredDriverLocation &&
           switches.optimalDriver == (ConfigSettings.ConfiguredOptimalDriverDisabled == 0 ? 1 : 0) &&
           switches.filterMissing == (ConfigSettings.ConfiguredFilterMissingGames != 0 ? 1 : 0);
}

// One more field: a comma and a number from 0 to limit - 1, nothing else.
int ReadSwitchField(const char* text, int& position, int limit, int& value)
{
    if (text[position] != ',')
        return 0;
    position++;
    int number = 0;
    int digits = 0;
    // Nine digits fit an int; a tenth is left over and fails the field.
    while (text[position] >= '0' && text[position] <= '9' && digits < 9) {
        number = number * 10 + (text[position] - '0');
        position++;
        digits++;
    }
    if (digits == 0 || number >= limit)
        return 0;
    value = number;
    return 1;
}

// The three switches after the five fields; 0 unless all three are there,
// in range, and end the text.
int ReadSwitches(const char* text, int position, MenuSwitches& switches)
{
    return ReadSwitchField(text, position, ConfigSettings.DriverLocationCount, switches.driverLocation) &&
           ReadSwitchField(text, position, 2, switches.optimalDriver) &&
           ReadSwitchField(text, position, 2, switches.filterMissing) && text[position] == '\0';
}

}

char* MakeSelectionState(char* state, int size)
{
    if (state == NULL || size <= 0)
        return state;
    FilterGroup* group = GetCurrentGroup();
    Filter* filter = CurrentFilter();
    int groupIndex = group != NULL ? ConfigSettings.CurrentGroup : 0;
    int filterIndex = group != NULL ? group->currentFilterIndex : 0;
    int row = filter != NULL ? filter->cursor : 0;
    int length = snprintf(state, size, "%d,%d,%d,\"%s\",%d", groupIndex, filterIndex, row,
                          IsQuickFilterActive() ? QuickFilterText : "", row);
    if (SwitchesAsConfigured() || length < 0 || length >= size)
        return state;
    MenuSwitches switches = CurrentSwitches();
    snprintf(state + length, size - length, ",%d,%d,%d", switches.driverLocation, switches.optimalDriver,
             switches.filterMissing);
    return state;
}

void RestoreSelectionState(const char* state)
{
    if (state == NULL)
        state = "";
    // A state cut short reads as 0 for each missing number and an empty
    // text: the readers give those at the end of the text.
    int position = 0;
    int groupIndex = ReadInt(state, position);
    SkipSeparator(state, position);
    int filterIndex = ReadInt(state, position);
    SkipSeparator(state, position);
    int row = ReadInt(state, position);
    SkipSeparator(state, position);
    char text[101];
    ReadValue(state, position, text, sizeof text);
    SkipSeparator(state, position);
    int quickRow = ReadInt(state, position);
    // Before anything is applied: hiding the missing games changes the rows.
    MenuSwitches switches;
    if (ReadSwitches(state, position, switches)) {
        ConfigSettings.CurrentDriverLocation = switches.driverLocation;
        ConfigSettings.OptimalDriverDisabled = switches.optimalDriver ? 0 : 1;
        ConfigSettings.FilterMissingGames = switches.filterMissing;
    }

    ConfigSettings.CurrentGroup = groupIndex;
    FilterGroup* group = GetCurrentGroup();
    if (group == NULL) {
        ConfigSettings.CurrentGroup = 0;
    } else {
        // The index must name one of this group's filters.
        group->currentFilterIndex = filterIndex >= 0 && filterIndex < group->count ? filterIndex : 0;
    }
    Filter* filter = CurrentFilter();
    if (filter != NULL)
        filter->cursor = RowOrNone(row);

    if (text[0] != '\0')
        SetQuickFilter(text, RowOrNone(quickRow));
}

void SetInitialFilterState(int argc, char** argv)
{
    LogLine("\nSetInitialFilterState\n");

    ConfigSettings.CurrentGroup = 0;
    for (int g = 0; g < ConfigSettings.GroupCount && ConfigSettings.Groups != NULL; g++) {
        FilterGroup& group = ConfigSettings.Groups[g];
        group.currentFilterIndex = 0;
        for (int f = 0; f < group.count && group.filters != NULL; f++)
            group.filters[f].cursor = 0;
    }

    const char* state = NULL;
    for (int i = 1; i < argc; i++) {
        printf("argv[%d] = %s\n", i, argv[i]);
        if (strcasecmp(argv[i], "-state") == 0) {
            if (i + 1 >= argc)
                break;
            state = argv[++i];
        }
    }

    if (state != NULL) {
        printf("Using State %s\n", state);
        RestoreSelectionState(state);
    } else {
        LogLine("State was not supplied");
        if (ConfigSettings.DefaultFilterGroup[0] != '\0') {
            SelectGroupByName(ConfigSettings.DefaultFilterGroup);
            if (ConfigSettings.DefaultFilter[0] != '\0')
                SelectFilterByName(ConfigSettings.DefaultFilter);
        }
    }
    ApplyFilter();
}
