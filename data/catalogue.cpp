#include "data/catalogue.h"

#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/copytext.h"
#include "data/stringparser.h"
#include "data/wholefile.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

GameCatalogueRecord GameCatalogue;

namespace {

const char ConfigFolder[] = "./cfg/";
const char DriversFileName[] = "gamesifter-drivers.cfg";
const int FieldsPerGame = 7;
const int LineSize = 512;

// Every text of an unread entry points here, so that no reader ever meets
// a null text and a release can tell what it owns.
char EmptyText[] = "";

char** EntryTexts(GameEntry& entry, int field)
{
    char** texts[FieldsPerGame] = { &entry.description, &entry.shortName, &entry.year,
                                    &entry.manufacturer, &entry.cloneOf, &entry.genre,
                                    &entry.category };
    return texts[field];
}

void ReleaseText(char*& text)
{
    if (text != EmptyText)
        free(text);
    text = EmptyText;
}

void ResetEntry(GameEntry& entry)
{
    for (int field = 0; field < FieldsPerGame; field++)
        ReleaseText(*EntryTexts(entry, field));
    entry.favorite = 0;
    entry.visible = 0;
}

struct EmptyCatalogue {
    EmptyCatalogue()
    {
        for (int i = 0; i < GameCatalogueCapacity; i++) {
            for (int field = 0; field < FieldsPerGame; field++)
                *EntryTexts(GameCatalogue.entries[i], field) = EmptyText;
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

// Stores the seven fields in the next entry; 0 when a copy fails.
int StoreGame(const CStringParser& parser)
{
    GameEntry& entry = GameCatalogue.entries[GameCatalogue.count];
    ResetEntry(entry);
    for (int field = 0; field < FieldsPerGame; field++) {
        char* copy = CopyText(parser.GetAt(field));
        if (copy == NULL) {
            ResetEntry(entry);
            return 0;
        }
        *EntryTexts(entry, field) = copy;
    }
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
    long failedAllocation = 0;
    char* text = ReadWholeFile(path, failedAllocation);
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

    GameCatalogue.count = 0;
    CStringParser parser;
    char line[LineSize];
    int position = 0;
    int lineNumber = 1;
    int leftOut = 0;
    BeginReadingText(text, &position);
    for (;;) {
        int before = position;
        if (ReadLine(text, position, line, sizeof line) == NULL)
            break;
        // The line's own characters hold no line end, so every one counted
        // here comes before it.
        lineNumber += CountLineEnds(text, before, position);
        int fields = parser.Split(line, CommaDelimitedOptions);
        if (fields < FieldsPerGame) {
            MarkReading(MarkSkippedLine, NULL, fields);
            LogLine("Skipping line %d of %s: %d fields, %d needed", lineNumber, DriversFileName, fields,
                    FieldsPerGame);
            continue;
        }
        if (GameCatalogue.count >= GameCatalogueCapacity) {
            MarkReading(MarkLeftOutLine);
            leftOut++;
            continue;
        }
        if (StoreGame(parser))
            MarkReading(MarkGame);
        else
            LogLine("Skipping line %d of %s: out of memory", lineNumber, DriversFileName);
    }
    // A second read must not keep games of the first beyond its own.
    for (int i = GameCatalogue.count; i < GameCatalogueCapacity; i++)
        ResetEntry(GameCatalogue.entries[i]);
    EndReadingText();
    parser.Clear();
    free(text);
    if (leftOut > 0)
        LogLine("%d drivers past the %dth left out", leftOut, GameCatalogueCapacity);
    printf("Done reading %d drivers - \n", GameCatalogue.count);
}
