// The match test of one game against a filter, and the apply that runs it
// over the whole catalogue.
#include "filter/engine.h"

#include "config/casemap.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "data/missing.h"
#include "data/missingmarks.h"
#include "report/report.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

namespace {

// Catalogue lines are at most 511 characters, so even description, blank
// and short name fit; anything longer is cut all the same.
const int ComparedTextSize = FieldTextSize;

const char* TextOrEmpty(const char* text) { return text != NULL ? text : ""; }

// Appends as much of `part` as fits, upper-cased (a..z only, as UpperCase
// does), keeping the text NUL-terminated. A copy, then the case change a
// word at a time: a byte at a time costs more than the comparison itself.
void Append(char* text, int size, int& length, const char* part)
{
    if (part == NULL)
        return;
    size_t room = (size_t)(size - 1 - length);
    size_t count = strlen(part);
    if (count > room)
        count = room;
    memcpy(text + length, part, count);
    UpperCaseBytes(text + length, count);
    length += (int)count;
    text[length] = '\0';
}

// The upper-cased text the filter compares; a field outside the nine
// gives an empty text. A switch of its own rather than FieldText's: the
// apply runs it for every game, and the extra call costs it 3%.
void BuildComparedText(FilterField field, const GameEntry& game, char* text, int size)
{
    int length = 0;
    text[0] = '\0';
    switch (field) {
    case FieldAll:
        Append(text, size, length, game.description);
        Append(text, size, length, " ");
        Append(text, size, length, game.shortName);
        break;
    case FieldGame: Append(text, size, length, game.shortName); break;
    case FieldDesc: Append(text, size, length, game.description); break;
    case FieldManufacturer: Append(text, size, length, game.manufacturer); break;
    case FieldYear: Append(text, size, length, game.year); break;
    case FieldCloneOf: Append(text, size, length, game.cloneOf); break;
    case FieldGenre: Append(text, size, length, game.genre); break;
    case FieldCategory: Append(text, size, length, game.category); break;
    case FieldFavorite: Append(text, size, length, game.favorite ? "true" : "false"); break;
    }
}

// A REGEXP filter's answer for game `index`, from its set: on FAVORITE
// the set has the two texts, "FALSE" and "TRUE".
bool InMatchSet(const PatternMatchSet* set, const Filter& filter, const GameEntry& game, int index)
{
    if (filter.field == FieldFavorite)
        return InPatternSet(set, game.favorite ? 1 : 0) != 0;
    return InPatternSet(set, index) != 0;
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

// The field's own text, where the compared text would be that text alone;
// NULL for ALL, whose text is two fields joined.
const char* FieldText(FilterField field, const GameEntry& game)
{
    switch (field) {
    case FieldGame: return TextOrEmpty(game.shortName);
    case FieldDesc: return TextOrEmpty(game.description);
    case FieldManufacturer: return TextOrEmpty(game.manufacturer);
    case FieldYear: return TextOrEmpty(game.year);
    case FieldCloneOf: return TextOrEmpty(game.cloneOf);
    case FieldGenre: return TextOrEmpty(game.genre);
    case FieldCategory: return TextOrEmpty(game.category);
    case FieldFavorite: return game.favorite ? "true" : "false";
    default: return NULL;
    }
}

// STARTS WITH straight on the field: ignoring case, its first n characters
// are those of the upper-cased, 1023-character compared text as long as
// the value is shorter than that. -1 when it cannot tell.
int StartsWithOnField(const Filter& filter, const GameEntry& game)
{
    const char* text = FieldText(filter.field, game);
    if (text == NULL || filter.values == NULL)
        return -1;
    for (const FilterValue* value = filter.values; value->text != NULL; value++) {
        size_t length = strlen(value->text);
        if (length >= (size_t)ComparedTextSize)
            return -1;
        if (strncasecmp(text, value->text, length) == 0)
            return 1;
    }
    return 0;
}

// The filter's own test, after the missing-games step; `set` is a REGEXP
// filter's.
bool PassesFilter(const Filter* filter, const PatternMatchSet* set, const GameEntry& game, int index)
{
    if (filter == NULL)
        return true;
    if (filter->op == OpRegexp)
        return InMatchSet(set, *filter, game, index);
    if (filter->op == OpStartsWith) {
        int passes = StartsWithOnField(*filter, game);
        if (passes >= 0)
            return passes != 0;
    }
    char text[ComparedTextSize];
    BuildComparedText(filter->field, game, text, sizeof text);
    return MatchesValues(*filter, text);
}

}

void BuildFieldText(FilterField field, const GameEntry& game, char* text, int size)
{
    BuildComparedText(field, game, text, size);
}

bool MatchesFilter(const GameEntry& game)
{
    // First: finding the filter brings a stray index back in range.
    Filter* filter = CurrentFilter();
    if (ConfigSettings.FilterMissingGames && IsMissing(TextOrEmpty(game.shortName)))
        return false;
    const PatternMatchSet* set = filter != NULL && filter->op == OpRegexp ? FilterMatchSet(*filter) : NULL;
    return PassesFilter(filter, set, game, (int)(&game - GameCatalogue.entries));
}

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
    // Matched once, in a worker, at the first apply; read from then on.
    const PatternMatchSet* set = filter->op == OpRegexp ? FilterMatchSet(*filter) : NULL;
    for (int i = 0; i < count; i++) {
        GameEntry& game = GameCatalogue.entries[i];
        game.visible = 0;
        // The catalogue's own game: its answer is remembered.
        if (ConfigSettings.FilterMissingGames && IsGameMissing(i))
            continue;
        if (PassesFilter(filter, set, game, i)) {
            game.visible = 1;
            filter->matchCount++;
        }
    }
}
