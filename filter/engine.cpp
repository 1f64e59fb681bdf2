// The current group and filter, the cursor of the list, and the stepping
// and selecting of groups and filters.
#include "filter/engine.h"

#include "config/settings.h"
#include "filter/quickfilter.h"
#include "report/report.h"

#include <limits.h>
#include <stddef.h>
#include <strings.h>

FilterGroup* GetCurrentGroup()
{
    if (ConfigSettings.GroupCount <= 0 || ConfigSettings.Groups == NULL)
        return NULL;
    if (ConfigSettings.CurrentGroup < 0 || ConfigSettings.CurrentGroup >= ConfigSettings.GroupCount)
        ConfigSettings.CurrentGroup = 0;
    return &ConfigSettings.Groups[ConfigSettings.CurrentGroup];
}

Filter* CurrentFilter()
{
    FilterGroup* group = GetCurrentGroup();
    if (group == NULL)
        return NULL;
    if (IsQuickFilterActive())
        return QuickFilter;
    if (group->count <= 0 || group->filters == NULL)
        return NULL;
    // Every writer keeps the index in range; a stray one reads as the first.
    if (group->currentFilterIndex < 0 || group->currentFilterIndex >= group->count)
        group->currentFilterIndex = 0;
    return &group->filters[group->currentFilterIndex];
}

namespace {

// After the step the cursor is brought back among the visible rows, or to
// -1 when there are none. The step saturates: a cursor restored from a
// state text may hold any int.
void MoveCursor(int step)
{
    Filter* filter = CurrentFilter();
    if (filter == NULL)
        return;
    if (step > 0 && filter->cursor < INT_MAX)
        filter->cursor++;
    if (step < 0 && filter->cursor > INT_MIN)
        filter->cursor--;
    if (filter->cursor >= filter->matchCount)
        filter->cursor = filter->matchCount - 1;
    if (filter->cursor < 0)
        filter->cursor = 0;
    filter->selectedEntry = -1;
    if (filter->matchCount <= 0)
        filter->cursor = -1;
}

}

void CursorDown() { MoveCursor(1); }

void CursorUp() { MoveCursor(-1); }

void NextFilter()
{
    FilterGroup* group = GetCurrentGroup();
    if (group == NULL)
        return;
    int index = group->currentFilterIndex + 1;
    if (index >= group->count || index < 0)
        index = 0;
    group->currentFilterIndex = index;
    ApplyFilter();
}

void PreviousFilter()
{
    FilterGroup* group = GetCurrentGroup();
    if (group == NULL)
        return;
    int index = group->currentFilterIndex - 1;
    if (index >= group->count || index < 0)
        index = group->count - 1;
    // A group without filters keeps index 0 rather than -1.
    if (index < 0)
        index = 0;
    group->currentFilterIndex = index;
    ApplyFilter();
}

void NextGroup()
{
    GetCurrentGroup();
    ConfigSettings.CurrentGroup++;
    if (ConfigSettings.CurrentGroup >= ConfigSettings.GroupCount)
        ConfigSettings.CurrentGroup = 0;
    ApplyFilter();
}

void PreviousGroup()
{
    GetCurrentGroup();
    ConfigSettings.CurrentGroup--;
    if (ConfigSettings.CurrentGroup < 0)
        ConfigSettings.CurrentGroup = ConfigSettings.GroupCount - 1;
    ApplyFilter();
}

void SelectGroupByName(const char* name)
{
    if (name == NULL)
        name = "";
    for (int i = 0; i < ConfigSettings.GroupCount && ConfigSettings.Groups != NULL; i++) {
        if (strcasecmp(ConfigSettings.Groups[i].name, name) == 0) {
            ConfigSettings.CurrentGroup = i;
            ApplyFilter();
            return;
        }
    }
    MessageBox("Unable to set group |%s|", name);
}

void SelectFilterByName(const char* name)
{
    if (name == NULL)
        name = "";
    FilterGroup* group = GetCurrentGroup();
    if (group == NULL) {
        MessageBox("Unable to set filter to %s", name);
        return;
    }
    for (int i = 0; i < group->count && group->filters != NULL; i++) {
        if (strcasecmp(group->filters[i].description, name) == 0) {
            group->currentFilterIndex = i;
            return;
        }
    }
    MessageBox("Unable to find filter %s", name);
}
