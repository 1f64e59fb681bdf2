// The match test of one game against a filter, and the apply that runs it
// over the whole catalogue.
#include "filter/engine.h"

#include "config/scanner.h"
#include "config/settings.h"
#include "data/missing.h"
#include "report/report.h"

#include <regex.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

// Catalogue lines are at most 511 characters, so even description, blank
// and short name fit; snprintf cuts anything longer all the same.
const int ComparedTextSize = 1024;

const char* TextOrEmpty(const char* text) { return text != NULL ? text : ""; }

// A field outside the nine gives an empty text.
void BuildComparedText(const Filter& filter, const GameEntry& game, char* text, int size)
{
    const char* field = "";
    switch (filter.field) {
    case FieldAll:
        snprintf(text, size, "%s %s", TextOrEmpty(game.description), TextOrEmpty(game.shortName));
        return;
    case FieldGame: field = game.shortName; break;
    case FieldDesc: field = game.description; break;
    case FieldManufacturer: field = game.manufacturer; break;
    case FieldYear: field = game.year; break;
    case FieldCloneOf: field = game.cloneOf; break;
    case FieldGenre: field = game.genre; break;
    case FieldCategory: field = game.category; break;
    case FieldFavorite: field = game.favorite ? "true" : "false"; break;
    }
    snprintf(text, size, "%s", TextOrEmpty(field));
}

bool PatternMatches(const regex_t* pattern, const char* text)
{
    return regexec(pattern, text, 0, NULL, 0) == 0;
}

bool MatchesRegexp(const Filter& filter, const char* text)
{
    if (filter.values == NULL || filter.values[0].pattern == NULL) {
        FatalError("RegExp value is NULL");
        return false;
    }
    if (!PatternMatches(filter.values[0].pattern, text))
        return false;
    if (filter.values[1].pattern == NULL)
        return true;
    return !PatternMatches(filter.values[1].pattern, text);
}

bool ValuePasses(FilterOp op, const char* value, const char* text)
{
    switch (op) {
    case OpEquals: return strcasecmp(value, text) == 0;
    case OpStartsWith: return strncasecmp(text, value, strlen(value)) == 0;
    case OpContains: return strstr(text, value) != NULL;
    default: return false;
    }
}

bool MatchesValues(const Filter& filter, const char* text)
{
    if (filter.values == NULL)
        return false;
    for (const FilterValue* value = filter.values; value->text != NULL; value++) {
        if (ValuePasses(filter.op, value->text, text))
            return true;
    }
    return false;
}

bool MatchesAgainst(const Filter* filter, const GameEntry& game)
{
    if (ConfigSettings.FilterMissingGames && IsMissing(TextOrEmpty(game.shortName)))
        return false;
    if (filter == NULL)
        return true;
    char text[ComparedTextSize];
    BuildComparedText(*filter, game, text, sizeof text);
    UpperCase(text);
    if (filter->op == OpRegexp)
        return MatchesRegexp(*filter, text);
    return MatchesValues(*filter, text);
}

}

bool MatchesFilter(const GameEntry& game) { return MatchesAgainst(CurrentFilter(), game); }

void ApplyFilter()
{
    Filter* filter = CurrentFilter();
    if (filter == NULL)
        return;
    int count = GameCatalogue.count;
    if (count < 0)
        count = 0;
    if (count > GameCatalogueCapacity)
        count = GameCatalogueCapacity;
    filter->selectedEntry = -1;
    filter->matchCount = 0;
    filter->scannedCount = count;
    for (int i = 0; i < count; i++) {
        GameEntry& game = GameCatalogue.entries[i];
        game.visible = 0;
        if (MatchesAgainst(filter, game)) {
            game.visible = 1;
            filter->matchCount++;
        }
    }
}
