// Small hand-made catalogues and filter groups for the filter engine's
// tests and benchmark: the records as the loaders would leave them.
#ifndef GAMESIFTER_FILTER_FIXTURE_H
#define GAMESIFTER_FILTER_FIXTURE_H

#include "config/groups.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "data/catalogue.h"

#include <string.h>

#include <cctype>
#include <string>
#include <vector>

// The program frees nothing: its records live for the whole run. When a
// test replaces them, the old ones are kept reachable from here, so that
// the leak checker sees them as the program would leave them.
// The list itself is never destroyed: the check runs after static
// destructors.
inline void KeepReachable(const void* record)
{
    static std::vector<const void*>* kept = new std::vector<const void*>;
    if (record != NULL)
        kept->push_back(record);
}

struct GameRow {
    std::string description, shortName, year, manufacturer, cloneOf, genre, category;
    bool favorite = false;
};

// Fills the catalogue as the drivers reader does: owned texts, all visible.
inline void SetCatalogue(const std::vector<GameRow>& rows)
{
    GameEntry* replaced = new GameEntry[GameCatalogueCapacity];
    memcpy(replaced, GameCatalogue.entries, sizeof GameCatalogue.entries);
    KeepReachable(replaced);
    GameCatalogue.count = 0;
    for (const GameRow& row : rows) {
        GameEntry& game = GameCatalogue.entries[GameCatalogue.count++];
        game.description = strdup(row.description.c_str());
        game.shortName = strdup(row.shortName.c_str());
        game.year = strdup(row.year.c_str());
        game.manufacturer = strdup(row.manufacturer.c_str());
        game.cloneOf = strdup(row.cloneOf.c_str());
        game.genre = strdup(row.genre.c_str());
        game.category = strdup(row.category.c_str());
        game.favorite = row.favorite ? 1 : 0;
        game.visible = 1;
    }
}

inline std::string Upper(std::string text)
{
    for (char& c : text)
        c = (char)toupper((unsigned char)c);
    return text;
}

inline Filter BlankFilter(const char* description, FilterField field, FilterOp op)
{
    Filter filter;
    memset(&filter, 0, sizeof filter);
    strncpy(filter.description, description, sizeof filter.description - 1);
    filter.field = field;
    filter.op = op;
    return filter;
}

// Values are upper-cased, as the filter-group reader stores them.
inline Filter TextFilter(const char* description, FilterField field, FilterOp op,
                         const std::vector<std::string>& values)
{
    Filter filter = BlankFilter(description, field, op);
    filter.values = new FilterValue[values.size() + 1];
    for (size_t i = 0; i < values.size(); i++)
        filter.values[i].text = strdup(Upper(values[i]).c_str());
    filter.values[values.size()].text = NULL;
    return filter;
}

// A REGEXP filter as the filter-group reader stores it: the patterns'
// texts, upper-cased, and a set to be matched at its first apply.
inline Filter RegexpFilter(const char* description, FilterField field, const char* include,
                           const char* exclude = NULL)
{
    Filter filter = BlankFilter(description, field, OpRegexp);
    filter.values = new FilterValue[3];
    filter.values[0].text = include ? strdup(Upper(include).c_str()) : NULL;
    filter.values[1].text = exclude ? strdup(Upper(exclude).c_str()) : NULL;
    filter.values[2].set = NewPatternMatchSet(1);
    return filter;
}

struct GroupRow {
    std::string name;
    std::vector<Filter> filters;
};

// Replaces the group table; run-time fields start as the start-up reset
// leaves them.
inline void SetGroups(const std::vector<GroupRow>& rows)
{
    KeepReachable(ConfigSettings.Groups);
    ConfigSettings.GroupCount = (int)rows.size();
    ConfigSettings.GroupCapacity = (int)rows.size();
    ConfigSettings.Groups = rows.empty() ? NULL : new FilterGroup[rows.size()];
    ConfigSettings.CurrentGroup = 0;
    for (size_t g = 0; g < rows.size(); g++) {
        FilterGroup& group = ConfigSettings.Groups[g];
        memset(&group, 0, sizeof group);
        strncpy(group.name, rows[g].name.c_str(), sizeof group.name - 1);
        group.count = group.capacity = (int)rows[g].filters.size();
        group.filters = rows[g].filters.empty() ? NULL : new Filter[rows[g].filters.size()];
        for (size_t f = 0; f < rows[g].filters.size(); f++)
            group.filters[f] = rows[g].filters[f];
    }
}

inline std::vector<std::string> VisibleGames()
{
    std::vector<std::string> names;
    for (int i = 0; i < GameCatalogue.count; i++) {
        if (GameCatalogue.entries[i].visible)
            names.push_back(GameCatalogue.entries[i].shortName);
    }
    return names;
}

#endif
