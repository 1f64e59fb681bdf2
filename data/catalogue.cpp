#include "data/catalogue.h"

#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/nameindex.h"
#include "data/stringparser.h"
#include "data/wholefile.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

GameCatalogueRecord GameCatalogue;
unsigned GameCatalogueReads = 0;

namespace {

const char ConfigFolder[] = "./cfg/";
const char DriversFileName[] = "gamesifter-drivers.cfg";
const int FieldsPerGame = 7;
const int LineSize = 512;

// Every text of an unread entry points here, so that no reader ever meets
// a null text and a release can tell what it owns.
char EmptyText[] = "";

char* GameEntry::* const EntryTexts[FieldsPerGame] = { &GameEntry::description, &GameEntry::shortName,
                                                       &GameEntry::year,        &GameEntry::manufacturer,
                                                       &GameEntry::cloneOf,     &GameEntry::genre,
                                                       &GameEntry::category };

// The one allocation that holds an entry's seven texts, as this reader
// stored them; texts found outside it were put there by someone else and
// are released one by one.
struct TextBlock {
    char* start;
    size_t size;
};
TextBlock EntryBlocks[GameCatalogueCapacity];

void ReleaseText(char*& text, const TextBlock& block)
{
    if (text == EmptyText)
        return;
    if (text < block.start || text >= block.start + block.size)
        free(text);
    text = EmptyText;
}

void ResetEntry(int index)
{
    GameEntry& entry = GameCatalogue.entries[index];
    TextBlock& block = EntryBlocks[index];
    ReleaseText(entry.description, block);
    ReleaseText(entry.shortName, block);
    ReleaseText(entry.year, block);
    ReleaseText(entry.manufacturer, block);
    ReleaseText(entry.cloneOf, block);
    ReleaseText(entry.genre, block);
    ReleaseText(entry.category, block);
    // Most entries past the last game never held a block: no call for them.
    if (block.start != NULL) {
        free(block.start);
        block.start = NULL;
        block.size = 0;
    }
    entry.favorite = 0;
    entry.visible = 0;
}

struct EmptyCatalogue {
    EmptyCatalogue()
    {
        for (int i = 0; i < GameCatalogueCapacity; i++) {
            for (int field = 0; field < FieldsPerGame; field++)
                GameCatalogue.entries[i].*EntryTexts[field] = EmptyText;
        }
    }
};
EmptyCatalogue emptyCatalogueAtStart;

// Line ends between two positions; CR LF is one.
int CountLineEnds(const char* text, int from, int to)
{
    int ends = 0;
    for (int i = from; i < to; i++) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= to || text[i + 1] != '\n')))
            ends++;
    }
    return ends;
}

// Stores the first seven fields of a split line in the next entry, in one
// allocation: the splitter leaves them one after the other, each with its
// NUL. 0 when the memory cannot be had.
int StoreGame(char* const* fields)
{
    int index = GameCatalogue.count;
    ResetEntry(index);
    const char* first = fields[0];
    const char* last = fields[FieldsPerGame - 1];
    size_t size = (size_t)(last - first) + strlen(last) + 1;
    char* block = static_cast<char*>(malloc(size));
    if (block == NULL)
        return 0;
    memcpy(block, first, size);
    GameEntry& entry = GameCatalogue.entries[index];
    // Written out rather than through EntryTexts, here and in ResetEntry:
    // the loop costs every catalogue line 80 instructions more.
    entry.description = block;
    entry.shortName = block + (fields[1] - first);
    entry.year = block + (fields[2] - first);
    entry.manufacturer = block + (fields[3] - first);
    entry.cloneOf = block + (fields[4] - first);
    entry.genre = block + (fields[5] - first);
    entry.category = block + (fields[6] - first);
    EntryBlocks[index].start = block;
    EntryBlocks[index].size = size;
    entry.visible = 1;
    entry.favorite = 0;
    GameCatalogue.count++;
    return 1;
}

}

void ReadDrivers()
{
    LogLine("Reading drivers");
    char path[512];
    snprintf(path, sizeof path, "%s%s", ConfigFolder, DriversFileName);
    long failedAllocation = 0, size = 0;
    char* text = ReadWholeFile(path, failedAllocation, size);
    if (text == NULL && failedAllocation != 0) {
        MessageBox("Unable to allocate %ld bytes for drivers %s", failedAllocation, path);
        StopProgram();
        return;
    }
    if (text == NULL) {
        MessageBox("Unable to find drivers %s", path);
        StopProgram();
        return;
    }
    LogNulByte(path, text, size);
    ReadDriversText(text);
    free(text);
}

void ReadDriversText(const char* text)
{
    GameCatalogueReads++;
    GameCatalogue.count = 0;
    char line[LineSize];
    // A split in place of the splitter's own block: a line of n characters
    // gives at most n + 1 fields and n + 1 bytes with their NULs, so one
    // pass fills these, and only the seven texts kept are allocated.
    char* fields[LineSize + 2];
    char characters[LineSize + 2];
    int position = 0;
    int lineNumber = 1;
    int leftOut = 0;
    BeginReadingText(text, &position);
    for (;;) {
        // Line ends lie only in the blanks and comments before the line.
        int before = position;
        SkipBlanks(text, position);
        lineNumber += CountLineEnds(text, before, position);
        if (ReadLine(text, position, line, sizeof line) == NULL)
            break;
        // A full catalogue takes no more games: the lines after it are
        // only counted, not split.
        if (GameCatalogue.count >= GameCatalogueCapacity) {
            MarkReading(MarkLeftOutLine);
            leftOut++;
            continue;
        }
        int pointers = 0, bytes = 0;
        CStringParser::Parse(line, CommaDelimitedOptions, pointers, bytes, fields, characters);
        int fieldCount = pointers - 1;
        if (fieldCount < FieldsPerGame) {
            MarkReading(MarkSkippedLine, NULL, fieldCount);
            LogLine("Skipping line %d of %s: %d fields, %d needed", lineNumber, DriversFileName, fieldCount,
                    FieldsPerGame);
            continue;
        }
        if (StoreGame(fields))
            MarkReading(MarkGame, NULL, fieldCount);
        else
            LogLine("Skipping line %d of %s: out of memory", lineNumber, DriversFileName);
    }
    // A second read must not keep games of the first beyond its own.
    for (int i = GameCatalogue.count; i < GameCatalogueCapacity; i++)
        ResetEntry(i);
    EndReadingText();
    if (leftOut > 0)
        LogLine("The catalogue is full at %d drivers: %d more line%s left out", GameCatalogueCapacity, leftOut,
                leftOut == 1 ? "" : "s");
    printf("Done reading %d drivers - \n", GameCatalogue.count);
}

int FindGame(const char* shortName)
{
    for (int i = 0; i < GameCatalogue.count; i++) {
        if (strcasecmp(GameCatalogue.entries[i].shortName, shortName) == 0)
            return i;
    }
    return -1;
}

int IndexShortNames(NameIndex& index)
{
    if (!CreateNameIndex(index, GameCatalogue.count))
        return 0;
    for (int i = 0; i < GameCatalogue.count; i++)
        AddToNameIndex(index, FoldedNameHash(GameCatalogue.entries[i].shortName, (size_t)-1), i);
    return 1;
}

// The index meets equal names in catalogue order, as the walk does.
int FindGameIndexed(const NameIndex& index, const char* shortName)
{
    unsigned hash = FoldedNameHash(shortName, (size_t)-1);
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(index, hash, probe)) >= 0;) {
        if (strcasecmp(GameCatalogue.entries[i].shortName, shortName) == 0)
            return i;
    }
    return -1;
}
