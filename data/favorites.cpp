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

// The names of the file that no game of the catalogue has (the catalogue
// was cut at its capacity, or the game has left it), each once, in the
// file's order. The array doubles: a file may hold hundreds of thousands.
struct UnlistedFavorite {
    char name[FavoriteLineSize];
};
struct UnlistedNames {
    UnlistedFavorite* names;
    int count;
    int capacity;
    NameIndex index;
};

// 0 when the memory for the name cannot be had.
int KeepUnlisted(UnlistedNames& kept, const char* name)
{
    unsigned hash = FoldedNameHash(name, (size_t)-1);
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(kept.index, hash, probe)) >= 0;) {
        if (strcasecmp(kept.names[i].name, name) == 0)
            return 1;
    }
    if (kept.count == kept.capacity) {
        int grown = kept.capacity < 16 ? 16 : kept.capacity * 2;
        void* larger = grown > kept.capacity ? realloc(kept.names, (size_t)grown * sizeof(UnlistedFavorite)) : NULL;
        if (larger == NULL)
            return 0;
        kept.names = static_cast<UnlistedFavorite*>(larger);
        kept.capacity = grown;
    }
    snprintf(kept.names[kept.count].name, sizeof kept.names[kept.count].name, "%s", name);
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

// Sets marks[i] for every game i that a line of `text` names, as start-up
// reads the file; the lines that name no game go to `unlisted`. 0 when the
// memory for them cannot be had.
int ReadFavoriteLines(const char* text, unsigned char* marks, UnlistedNames& unlisted)
{
    NameIndex games;
    int indexed = IndexShortNames(games);
    int whole = CreateNameIndex(unlisted.index, LinesAtMost(text));
    char line[FavoriteLineSize];
    int position = 0;
    while (whole && ReadLine(text, position, line, sizeof line) != NULL) {
        int game = indexed ? FindGameIndexed(games, line) : FindGame(line);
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

// The file as it is now, whole and without a NUL (absent: empty); 0 after
// the box that says why not.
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
    if (file.state == WholeFileRead && NulByteLine(file.text, file.size) == 0)
        return 1;
    RefuseSave(file);
    free(file.text);
    file.text = NULL;
    return 0;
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
    BeginReadingText(text, &position);
    while (ReadLine(text, position, line, sizeof line) != NULL) {
        LogLine("  %s", line);
        MarkReading(MarkFavoriteLine, line);
        int game = indexed ? FindGameIndexed(games, line) : FindGame(line);
        if (game >= 0)
            GameCatalogue.entries[game].favorite = 1;
    }
    EndReadingText();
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
        AbandonReplacement(output);
        return;
    }
    static unsigned char inFile[GameCatalogueCapacity];
    memset(inFile, 0, sizeof inFile);
    UnlistedNames unlisted = { NULL, 0, 0, { NULL, 0 } };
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
            WriteReplacementText(output, unlisted.names[i].name);
            WriteReplacementText(output, "\r\n");
        }
        if (CommitReplacement(output))
            RememberSavedFlags();
        else
            MessageBox("%s", "Unable to write favorites file");
    }
    free(unlisted.names);
    ReleaseNameIndex(unlisted.index);
}
