#include "data/favorites.h"

#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/copytext.h"
#include "data/nameindex.h"
#include "data/replacefile.h"
#include "data/wholefile.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

const char FavoritesFilePath[] = "./cfg/gamesifter-favorites.cfg";

namespace {

// The flags as the file last had them from this run (read at start-up or
// saved since), for the catalogue of that read: a save changes in the file
// only the games whose flag differs, so that what another selector saved
// in between stays.
unsigned char FlagsSaved[GameCatalogueCapacity];
unsigned FlagsSavedRead = 0;
int FlagsSavedKnown = 0;

void RememberSavedFlags()
{
    for (int i = 0; i < GameCatalogueCapacity; i++)
        FlagsSaved[i] = i < GameCatalogue.count ? GameCatalogue.entries[i].favorite : 0;
    FlagsSavedRead = GameCatalogueReads;
    FlagsSavedKnown = 1;
}

int SavedFlag(int game) { return FlagsSavedKnown && FlagsSavedRead == GameCatalogueReads ? FlagsSaved[game] : 0; }

// A save reads the file's lines whole, up to this: a name longer than the
// 14 characters start-up reads (a game's short name written by a toggle)
// goes back as it was, not cut.
const int SavedLineSize = 512;

// The lines of the file that name no game of the catalogue (the catalogue
// was cut at its capacity, or the game has left it), each once, in the
// file's order: NUL-terminated, one after the other in `pool`. Both arrays
// double: a file may hold hundreds of thousands.
struct UnlistedNames {
    char* pool;
    size_t poolUsed;
    size_t poolCapacity;
    size_t* starts;
    int count;
    int capacity;
    NameIndex index;
};

template <class Item>
int Double(Item*& items, size_t used, size_t& capacity, size_t needed)
{
    if (used + needed <= capacity)
        return 1;
    size_t grown = capacity < 64 ? 64 : capacity;
    while (grown < used + needed) {
        if (grown > ((size_t)-1) / 2 / sizeof(Item))
            return 0;
        grown *= 2;
    }
    void* larger = realloc(items, grown * sizeof(Item));
    if (larger == NULL)
        return 0;
    items = static_cast<Item*>(larger);
    capacity = grown;
    return 1;
}

const char* UnlistedName(const UnlistedNames& kept, int i) { return kept.pool + kept.starts[i]; }

// 0 when the memory for the name cannot be had.
int KeepUnlisted(UnlistedNames& kept, const char* name)
{
    unsigned hash = FoldedNameHash(name, (size_t)-1);
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(kept.index, hash, probe)) >= 0;) {
        if (strcasecmp(UnlistedName(kept, i), name) == 0)
            return 1;
    }
    size_t length = strlen(name) + 1;
    size_t capacity = (size_t)kept.capacity;
    if (!Double(kept.pool, kept.poolUsed, kept.poolCapacity, length) ||
        !Double(kept.starts, (size_t)kept.count, capacity, 1))
        return 0;
    kept.capacity = (int)capacity;
    memcpy(kept.pool + kept.poolUsed, name, length);
    kept.starts[kept.count] = kept.poolUsed;
    kept.poolUsed += length;
    AddToNameIndex(kept.index, hash, kept.count);
    kept.count++;
    return 1;
}

// At least as many as the text has lines.
int LinesAtMost(const char* text)
{
    int lines = 1;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '\n' || *c == '\r')
            lines++;
    }
    return lines;
}

int FindGameIn(const NameIndex& games, int indexed, const char* name)
{
    return indexed ? FindGameIndexed(games, name) : FindGame(name);
}

// Sets marks[i] for every game i that a line of `text` names, as a whole
// line or as start-up reads it (its first 14 characters); the lines that
// name no game go to `unlisted`. 0 when the memory for them cannot be had.
int ReadFavoriteLines(const char* text, unsigned char* marks, UnlistedNames& unlisted)
{
    NameIndex games;
    int indexed = IndexShortNames(games);
    int whole = CreateNameIndex(unlisted.index, LinesAtMost(text));
    char line[SavedLineSize];
    int position = 0;
    while (whole && ReadLine(text, position, line, sizeof line) != NULL) {
        int game = FindGameIn(games, indexed, line);
        if (game < 0 && strlen(line) >= (size_t)FavoriteLineSize) {
            char asStartUpReadsIt[FavoriteLineSize];
            snprintf(asStartUpReadsIt, sizeof asStartUpReadsIt, "%s", line);
            game = FindGameIn(games, indexed, asStartUpReadsIt);
        }
        if (game >= 0)
            marks[game] = 1;
        else
            whole = KeepUnlisted(unlisted, line);
    }
    ReleaseNameIndex(games);
    return whole;
}

// Why the file as it is now cannot take a toggle: it was not read whole,
// and writing it back would lose what was not read.
void RefuseSave(const WholeFileRecord& file)
{
    if (file.state == WholeFileNotRegular)
        MessageBox("%s", "Unable to write favorites file");
    else if (file.state == WholeFileRead)
        MessageBox("Favorites not saved: NUL byte in line %d", NulByteLine(file.text, file.size));
    else
        MessageBox("Favorites not saved: %s", WholeFileProblem(file.state));
}

// The file as it is now, whole and without a NUL (absent: empty); 0 when
// not, with what RefuseSave needs to say why.
int ReadFileAsItIsNow(const char* path, WholeFileRecord& file)
{
    ReadWholeFile(path, file);
    if (file.state == WholeFileAbsent) {
        file.text = CopyText("");
        if (file.text == NULL)
            file.state = WholeFileNoMemory;
        else
            file.state = WholeFileRead;
        file.size = 0;
    }
    return file.state == WholeFileRead && NulByteLine(file.text, file.size) == 0;
}

// The console's lines of the names, written a block at a time: the
// console is line-buffered, and a write per name costs a file of many
// thousands more than all the rest of its reading.
struct ConsoleBlock {
    char text[4096];
    size_t used;
};

void FlushBlock(ConsoleBlock& block)
{
    fwrite(block.text, 1, block.used, stdout);
    block.used = 0;
}

void LogNameLine(ConsoleBlock& block, const char* name)
{
    char line[FavoriteLineSize + 4];
    int length = snprintf(line, sizeof line, "  %s\n", name);
    if (length < 0)
        return;
    if (block.used + (size_t)length > sizeof block.text)
        FlushBlock(block);
    memcpy(block.text + block.used, line, (size_t)length);
    block.used += (size_t)length;
}

}

ConfigBase::ConfigBase(const char* name) : fileName(CopyText(name)), text(NULL)
{
    text = Load();
}

ConfigBase::~ConfigBase()
{
    free(text);
    free(fileName);
}

char* ConfigBase::Load()
{
    if (fileName == NULL)
        return NULL;
    char path[512];
    snprintf(path, sizeof path, "%s", fileName);
    WholeFileRecord file;
    ReadWholeFile(path, file);
    // Without the text the file simply counts as absent.
    if (file.failedAllocation != 0)
        LogLine("Unable to allocate %ld bytes for %s", file.failedAllocation, path);
    if (file.text != NULL)
        LogNulByte(path, file.text, file.size);
    return file.text;
}

ConfigFavorites::ConfigFavorites(const char* name) : ConfigBase(name) {}

ConfigFavorites::~ConfigFavorites() {}

void ConfigFavorites::ParseText()
{
    if (text == NULL) {
        RememberSavedFlags();
        return;
    }
    LogLine("Parsing Favorites");
    // One pass over the catalogue for the whole list instead of a walk per
    // name; without the memory for it, the walk.
    NameIndex games;
    int indexed = IndexShortNames(games);
    char line[FavoriteLineSize];
    int position = 0;
    ConsoleBlock console;
    console.used = 0;
    BeginReadingText(text, &position);
    while (ReadLine(text, position, line, sizeof line) != NULL) {
        LogNameLine(console, line);
        MarkReading(MarkFavoriteLine, line);
        int game = FindGameIn(games, indexed, line);
        if (game >= 0)
            GameCatalogue.entries[game].favorite = 1;
    }
    EndReadingText();
    FlushBlock(console);
    ReleaseNameIndex(games);
    LogLine("done parsing favorites");
    RememberSavedFlags();
}

void MarkFavorite(const char* name)
{
    int game = FindGame(name);
    if (game >= 0)
        GameCatalogue.entries[game].favorite = 1;
}

void SaveFavorites()
{
    ReplacementFile output;
    if (!BeginReplacement(output, FavoritesFilePath)) {
        MessageBox("%s", "Unable to write favorites file");
        return;
    }
    if (!LockReplacementFolder(output)) {
        AbandonReplacement(output);
        MessageBox("%s", "Favorites not saved: another save holds it");
        return;
    }
    // Under the lock: the file as another selector may have left it, with
    // this run's toggles applied to it.
    WholeFileRecord now;
    if (!ReadFileAsItIsNow(output.path, now)) {
        // The lock is not held while the box waits for a button.
        AbandonReplacement(output);
        RefuseSave(now);
        free(now.text);
        return;
    }
    static unsigned char inFile[GameCatalogueCapacity];
    memset(inFile, 0, sizeof inFile);
    UnlistedNames unlisted = { NULL, 0, 0, NULL, 0, 0, { NULL, 0 } };
    int whole = ReadFavoriteLines(now.text, inFile, unlisted);
    free(now.text);
    if (!whole) {
        AbandonReplacement(output);
        MessageBox("%s", "Favorites not saved: no memory to read it");
    } else {
        for (int i = 0; i < GameCatalogue.count; i++) {
            int favorite = GameCatalogue.entries[i].favorite;
            if (favorite != SavedFlag(i) ? favorite : inFile[i]) {
                WriteReplacementText(output, GameCatalogue.entries[i].shortName);
                WriteReplacementText(output, "\r\n");
            }
        }
        for (int i = 0; i < unlisted.count; i++) {
            WriteReplacementText(output, UnlistedName(unlisted, i));
            WriteReplacementText(output, "\r\n");
        }
        if (CommitReplacement(output))
            RememberSavedFlags();
        else
            MessageBox("%s", "Unable to write favorites file");
    }
    free(unlisted.pool);
    free(unlisted.starts);
    ReleaseNameIndex(unlisted.index);
}
