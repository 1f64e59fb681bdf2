#include "data/missing.h"

#include "config/casemap.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/nameindex.h"
#include "data/replacefile.h"
#include "data/wholefile.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "platform/stopsignals.h"
#include "report/report.h"

#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

MissingListRecord MissingList;
const char MissingFilePath[] = "./cfg/gamesifter-missing.cfg";
unsigned MissingListLoads = 0;

namespace {

const char RomFolder[] = "./roms/";
const int RecordSize = 16;
const int RecordNameSize = 12;
const char CannotWriteText[] = "Unable to open gamesifter-missing.cfg for writing";
const char CannotReadText[] = "uanble to read or create gamesifter-missing.cfg";
// The file's records are read and written as the struct's bytes.
typedef char RecordIsSixteenBytes[sizeof(MissingRecord) == 16 ? 1 : -1];

// The loaded records by name, so that a lookup costs a hash and about one
// comparison; empty when it could not be allocated (lookups then walk).
NameIndex RecordIndex = { NULL, 0 };

// 1 when the record's name equals `name`, ignoring case. It ends at its
// first NUL or after its 12th byte, so a record without a NUL is never read
// beyond.
int RecordNames(const MissingRecord& record, const char* name)
{
    for (int i = 0; i < RecordNameSize; i++) {
        unsigned char a = (unsigned char)record.name[i], b = (unsigned char)name[i];
        if (a != b && LowerCaseMap.to[a] != LowerCaseMap.to[b])
            return 0;
        if (a == 0)
            return 1;
    }
    return name[RecordNameSize] == '\0';
}

void ReleaseList()
{
    free(MissingList.records);
    ReleaseNameIndex(RecordIndex);
    MissingList.records = NULL;
    MissingList.count = 0;
}

void BuildIndex()
{
    if (!CreateNameIndex(RecordIndex, MissingList.count))
        return;
    for (int i = 0; i < MissingList.count; i++)
        AddToNameIndex(RecordIndex, FoldedNameHash(MissingList.records[i].name, RecordNameSize), i);
}

int PathExists(const char* format, const char* name, char* path, size_t size)
{
    // A cut path would name some other file; no rom has a name that long.
    int length = snprintf(path, size, format, RomFolder, name);
    if (length < 0 || (size_t)length >= size)
        return 0;
    struct stat status;
    return stat(path, &status) == 0;
}

// The records of the file read whole; a file shorter than one record
// gives none.
void TakeRecords(WholeFileRecord& file)
{
    long records = file.size / RecordSize;
    if (records > INT_MAX / RecordSize) {
        MessageBox("Unabled to allocate %d for gamesifter-missing.cfg", INT_MAX);
        free(file.text);
        return;
    }
    if (records == 0) {
        free(file.text);
        return;
    }
    // The text's buffer is the records' array: they are its bytes.
    MissingList.records = reinterpret_cast<MissingRecord*>(file.text);
    MissingList.count = (int)records;
}

// What a rescan would replace must be read whole, or its writing could
// lose what was not read: WholeFileRead or WholeFileAbsent when it can be
// replaced.
WholeFileState StateOfOldFile(const char* path)
{
    WholeFileRecord file;
    ReadWholeFile(path, file);
    free(file.text);
    return file.state;
}

int Replaceable(WholeFileState state) { return state == WholeFileRead || state == WholeFileAbsent; }

void ShowOldFileKept(WholeFileState state) { MessageBox("Missing list kept: %s", WholeFileProblem(state)); }

}

void LoadMissing()
{
    MissingListLoads++;
    ReleaseList();
    WholeFileRecord file;
    ReadWholeFile(MissingFilePath, file);
    if (file.text == NULL && file.state != WholeFileNoMemory) {
        if (ConfigSettings.FilterMissingGames == 0)
            return;
        RescanMissing();
        ReadWholeFile(MissingFilePath, file);
        if (file.text == NULL && file.state != WholeFileNoMemory) {
            MessageBox("%s", CannotReadText);
            return;
        }
    }
    if (file.state == WholeFileNoMemory) {
        long records = (file.failedAllocation - 10) / RecordSize;
        MessageBox("Unabled to allocate %d for gamesifter-missing.cfg",
                   records > INT_MAX / RecordSize ? INT_MAX : (int)records * RecordSize);
        return;
    }
    TakeRecords(file);
    if (MissingList.count > 0)
        BuildIndex();
}

void LoadMissingWritingNothing()
{
    if (MissingFilePresent()) {
        LoadMissing();
        return;
    }
    ReleaseList();
    if (ConfigSettings.FilterMissingGames == 0)
        return;
    // A rescan that could write the file would let the load read it.
    if (!CouldReplace(MissingFilePath)) {
        MessageBox("%s", CannotWriteText);
        MessageBox("%s", CannotReadText);
    } else {
        WholeFileState old = StateOfOldFile(MissingFilePath);
        if (!Replaceable(old)) {
            ShowOldFileKept(old);
            MessageBox("%s", CannotReadText);
        }
    }
}

int IsMissing(const char* name)
{
    if (MissingList.count == 0)
        return 0;
    if (RecordIndex.slots == NULL)
        return IsMissingByWalk(name);
    unsigned hash = FoldedNameHash(name, (size_t)-1);
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(RecordIndex, hash, probe)) >= 0;) {
        if (RecordNames(MissingList.records[i], name))
            return 1;
    }
    return 0;
}

int IsMissingByWalk(const char* name)
{
    for (int i = 0; i < MissingList.count; i++) {
        if (RecordNames(MissingList.records[i], name))
            return 1;
    }
    return 0;
}

void RescanMissing()
{
    SDL_Rect progressBand, messageBand;
    MakeRect(&progressBand, 0, 60, 320, 20);
    MakeRect(&messageBand, 0, 80, 320, 20);
    MissingRecord record;
    record.cr = '\r';
    record.lf = '\n';
    record.nul = '\0';
    record.spare = '\0';

    // Before any rom is probed or anything drawn.
    ReplacementFile output;
    if (!BeginReplacement(output, MissingFilePath)) {
        MessageBox("%s", CannotWriteText);
        return;
    }
    WholeFileState old = StateOfOldFile(output.path);
    if (!Replaceable(old)) {
        AbandonReplacement(output);
        ShowOldFileKept(old);
        return;
    }
    if (ScreenSurface == NULL)
        InitVideo();
    SetTextColour(255, 255, 255, 255);
    gfxPrimitivesSetFont(Font7x13Bold, 7, 13);
    char path[512];
    for (int i = 0; i < GameCatalogue.count; i++) {
        // A stop between two games leaves the old file as it was.
        if (StopSignalled()) {
            AbandonReplacement(output);
            EndIfStopSignalled();
        }
        const char* name = GameCatalogue.entries[i].shortName;
        SDL_FillRect(ScreenSurface, &progressBand, 0);
        DrawText(100, 60, "[%d/%d] %s", i + 1, GameCatalogue.count, name);
        if (!PathExists("%s%s.zip", name, path, sizeof path)) {
            int present = PathExists("%s%s", name, path, sizeof path);
            printf("Searching for %s (%s)\n", path, present ? "yes" : "no");
            if (!present) {
                size_t length = strlen(name);
                // A cut name could hide a present game whose name starts
                // the same, so a name that does not fit is left out.
                if (length >= (size_t)RecordNameSize) {
                    LogLine("%s: short name longer than 11 characters, not recorded", name);
                } else {
                    memset(record.name, ' ', sizeof record.name);
                    memcpy(record.name, name, length + 1);
                    WriteReplacement(output, &record, sizeof record);
                }
                SDL_FillRect(ScreenSurface, &messageBand, 0);
                DrawText(100, 80, "%s not found", name);
            }
        }
        PlatformFlip(ScreenSurface);
    }
    if (!CommitReplacement(output))
        MessageBox("%s", CannotWriteText);
}

int RomPresent(const char* shortName)
{
    char path[512];
    return PathExists("%s%s.zip", shortName, path, sizeof path) || PathExists("%s%s", shortName, path, sizeof path);
}

// As LoadMissing takes it: a file it reads without a rescan.
int MissingFilePresent()
{
    WholeFileState state = StateOfOldFile(MissingFilePath);
    return state == WholeFileRead || state == WholeFileNoMemory;
}
