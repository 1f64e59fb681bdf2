#include "config/groups.h"

#include "config/patterncase.h"
#include "config/patternguard.h"
#include "config/readingplace.h"
#include "config/scanner.h"
#include "config/settings.h"
#include "data/copytext.h"
#include "data/grow.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Longest group header word, filter value text, look-ahead word and pattern.
const int LineTokenSize = 4024;
const int GroupNameSize = 256;
const int KeywordSize = 25;
const int ListValueSize = 256;

void ReleaseValueList(Filter* filter)
{
    if (filter->values == NULL)
        return;
    if (filter->op == OpRegexp) {
        free(filter->values[0].text);
        free(filter->values[1].text);
        ReleasePatternMatchSet(filter->values[2].set);
    } else {
        for (FilterValue* value = filter->values; value->text != NULL; value++)
            free(value->text);
    }
    delete[] filter->values;
    filter->values = NULL;
}

void BuildPatternList(Filter* filter, char* valueText)
{
    filter->values = new FilterValue[3];
    UpperCasePattern(valueText);
    int refused;
    int compiles = CheckFilterPattern(valueText, 0, refused);
    if (!compiles && !refused)
        MessageBox("Invalid regexp %s buffer", valueText);
    // A pattern that did not compile or was refused passes nothing.
    filter->values[0].text = CopyText(valueText);
    filter->values[1].text = NULL;
    filter->values[2].set = NewPatternMatchSet(compiles);
}

// The values of a list, up to the first empty token; commas between them
// are skipped. Returns how many there are, copying them into `values`
// (upper-cased) unless it is NULL.
int ReadListValues(const char* valueText, FilterValue* values)
{
    int position = 0;
    int count = 0;
    char value[ListValueSize];
    for (;;) {
        ReadToken(valueText, position, value, sizeof value);
        if (value[0] == '\0')
            return count;
        if (strcmp(value, ",") == 0)
            continue;
        if (values != NULL)
            values[count].text = CopyText(UpperCase(value));
        count++;
    }
}

void BuildTextList(Filter* filter, const char* valueText)
{
    int count = ReadListValues(valueText, NULL);
    filter->values = new FilterValue[count + 1];
    ReadListValues(valueText, filter->values);
    filter->values[count].text = NULL;
}

// An EXCLUDE clause after a filter line, if the next word is EXCLUDE;
// otherwise the position is left where it was.
void ReadExcludeClause(Filter* filter, const char* text, int& position)
{
    int remembered = position;
    char word[LineTokenSize];
    ReadToken(text, position, word, sizeof word);
    if (strcasecmp(word, "EXCLUDE") != 0) {
        position = remembered;
        return;
    }
    char pattern[LineTokenSize];
    ReadToken(text, position, pattern, sizeof pattern);
    MarkReading(MarkExcludePattern, pattern, filter->field);
    MarkReading(MarkPatternRead, pattern, 1);
    UpperCasePattern(pattern);
    int refused;
    int compiles = CheckFilterPattern(pattern, 1, refused);
    if (!compiles && !refused)
        MessageBox("Invalid EXCLUDE regexp %s buffer", pattern);
    // Only a REGEXP filter has a slot for it; the others keep their values.
    // One that did not compile or was refused excludes nothing.
    if (filter->op == OpRegexp && compiles)
        filter->values[1].text = CopyText(pattern);
}

// The line being read. It lives outside the stack so that the values of a
// line cut short by a fatal stop stay reachable, and are released by the
// next line where the test build catches that stop and parses on.
Filter LineInProgress;

void ReadFilterLine(FilterGroup* group, int enabled, const char* text, int& position)
{
    Filter& filter = LineInProgress;
    ReleaseValueList(&filter);
    memset(&filter, 0, sizeof filter);
    ReadToken(text, position, filter.description, sizeof filter.description);
    MarkReading(MarkFilter, filter.description);
    filter.field = ReadFilterField(text, position);
    filter.op = ReadFilterOp(text, position);
    char valueText[LineTokenSize];
    ReadToken(text, position, valueText, sizeof valueText);
    MarkReading(MarkFilterValue, valueText, filter.op + 8 * filter.field);
    if (filter.op == OpRegexp)
        MarkReading(MarkPatternRead, valueText, 0);
    BuildValueList(&filter, valueText);
    ReadExcludeClause(&filter, text, position);
    if (enabled)
        AddFilter(group, filter);
    else
        ReleaseValueList(&filter);
    // The group owns them now.
    filter.values = NULL;
}

}

void ParseFilterGroup(const char* text, int& position)
{
    char name[GroupNameSize];
    ReadValue(text, position, name, sizeof name);
    FilterGroup* group = AddFilterGroup(name);
    MarkReading(MarkGroup, group->name);
    if (!ParseFilterGroupBody(group, text, position))
        ConfigSettings.GroupCount--;
    LogLine("Group %s groups %d\n", group->name, group->count);
}

int ParseFilterGroupBody(FilterGroup* group, const char* text, int& position)
{
    int enabled = 1;
    SkipBlanks(text, position);
    if (text[position] != '{') {
        char word[LineTokenSize];
        ReadToken(text, position, word, sizeof word);
        if (strcasecmp(word, "enabled") == 0) {
            enabled = 1;
        } else if (strcasecmp(word, "disabled") == 0) {
            enabled = 0;
        } else {
            LogLine("Invalid FILTER-GROUP definition");
            LogLine("  Format FILTER-GROUP \"Group Name\" [enabled | disabled]\n{\n  ...");
            FatalError("Invalid FILTER-GROUP definition");
            return 0;
        }
        SkipBlanks(text, position);
        if (text[position] != '{') {
            MessageBox("Current : |%-20.20s|", text + position);
            FatalError("Error in gamesifter.cfg, excepted {");
            return 0;
        }
    }
    for (;;) {
        // Past "{" the first time, past the separator after a filter line later.
        if (text[position] != '\0')
            position++;
        if (!BlockContinues(text, position))
            return enabled;
        ReadFilterLine(group, enabled, text, position);
    }
}

FilterGroup* AddFilterGroup(const char* name)
{
    ConfigSettingsRecord& settings = ConfigSettings;
    MakeRoom(settings.Groups, settings.GroupCount, settings.GroupCapacity);
    FilterGroup* group = &settings.Groups[settings.GroupCount];
    memset(group, 0, sizeof *group);
    snprintf(group->name, sizeof group->name, "%s", name);
    settings.GroupCount++;
    return group;
}

void AddFilter(FilterGroup* group, const Filter& filter)
{
    MakeRoom(group->filters, group->count, group->capacity);
    Filter& slot = group->filters[group->count];
    memcpy(slot.description, filter.description, sizeof slot.description);
    slot.field = filter.field;
    slot.op = filter.op;
    slot.values = filter.values;
    group->count++;
}

FilterField ReadFilterField(const char* text, int& position)
{
    char word[KeywordSize];
    ReadToken(text, position, word, sizeof word);
    return FilterFieldFromName(UpperCase(word));
}

FilterOp ReadFilterOp(const char* text, int& position)
{
    char word[KeywordSize];
    ReadToken(text, position, word, sizeof word);
    UpperCase(word);
    if (strcmp(word, "STARTS") == 0 || strcmp(word, "STARTING") == 0) {
        char next[KeywordSize];
        ReadToken(text, position, next, sizeof next);
        UpperCase(next);
        if (strcmp(next, "WITH") != 0)
            FatalError("syntax error: STARTS and STARTING must be followed by WITH");
        snprintf(word, sizeof word, "%s", "STARTS WITH");
    }
    return FilterOpFromName(word);
}

FilterField FilterFieldFromName(const char* name)
{
    static const struct {
        const char* name;
        FilterField field;
    } names[] = {
        { "ALL", FieldAll },
        { "DESC", FieldDesc },
        { "MANUFACTURER", FieldManufacturer },
        { "YEAR", FieldYear },
        { "CLONEOF", FieldCloneOf },
        { "GAME", FieldGame },
        { "FILE", FieldGame },
        { "GENRE", FieldGenre },
        { "CATEGORY", FieldCategory },
        { "FAVORITE", FieldFavorite },
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        if (strcasecmp(name, names[i].name) == 0)
            return names[i].field;
    }
    FatalError("Unknown field |%s|", name);
    return FieldAll;
}

FilterOp FilterOpFromName(const char* name)
{
    static const struct {
        const char* name;
        FilterOp op;
    } names[] = {
        { "STARTS WITH", OpStartsWith },
        { "CONTAINS", OpContains },
        { "EQUALS", OpEquals },
        { "REGEXP", OpRegexp },
        { "STARTING WITH", OpStartsWith },
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        if (strcasecmp(name, names[i].name) == 0)
            return names[i].op;
    }
    FatalError("Unknown opcode %s", name);
    return OpEquals;
}

void BuildValueList(Filter* filter, char* valueText)
{
    filter->values = NULL;
    if (filter->op == OpRegexp)
        BuildPatternList(filter, valueText);
    else
        BuildTextList(filter, valueText);
}

void FreeFilterGroups()
{
    ConfigSettingsRecord& settings = ConfigSettings;
    // A reading a fatal stop cut short leaves its worker.
    EndPatternReader();
    for (int g = 0; g < settings.GroupCount; g++) {
        FilterGroup& group = settings.Groups[g];
        // Nothing else holds on to the values once their groups are gone.
        for (int f = 0; f < group.count; f++)
            ReleaseValueList(&group.filters[f]);
        delete[] group.filters;
        group.filters = NULL;
        group.capacity = 0;
        group.count = 0;
    }
    delete[] settings.Groups;
    settings.Groups = NULL;
    settings.GroupCount = 0;
    settings.GroupCapacity = 0;
}
