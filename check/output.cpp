#include "check/output.h"

#include "check/doubling.h"
#include "config/readingplace.h"
#include "data/copytext.h"
#include "data/nameindex.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

CheckOutputRecord CheckOutput;

namespace {

struct ReportLine {
    int fileRank;
    CheckPlace place;
    int sequence;
    // A box or stop the selector shows, not a warning of the checker's.
    int shown;
    char* text;
};

ReportLine* Lines = NULL;
int LineCount = 0;
int LineCapacity = 0;

// Files in the order they were first reported about.
const char** Files = NULL;
int FileCount = 0;
int FileCapacity = 0;

void (*AfterStop)() = NULL;

// Where the line count of the text being read has got to, so that the
// places of a file read from start to end cost one pass over it.
struct LineCache {
    const char* text;
    int offset;
    int line;
    int lineStart;
} Counted = { NULL, 0, 1, 0 };

// Files by name, so that a report about each of thousands of pictures does
// not walk all the files named before it. Room: files it has room for.
NameIndex FileIndex = { NULL, 0 };
int FileIndexRoom = 0;

unsigned FileHash(const char* fileName) { return FoldedNameHash(fileName, (size_t)-1); }

void IndexFiles(int room)
{
    ReleaseNameIndex(FileIndex);
    FileIndexRoom = 0;
    if (!CreateNameIndex(FileIndex, room))
        return;
    FileIndexRoom = room;
    for (int i = 0; i < FileCount; i++)
        AddToNameIndex(FileIndex, FileHash(Files[i]), i);
}

int KnownFileRank(const char* fileName)
{
    if (FileIndexRoom == 0) {
        for (int i = 0; i < FileCount; i++) {
            if (strcmp(Files[i], fileName) == 0)
                return i;
        }
        return -1;
    }
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(FileIndex, FileHash(fileName), probe)) >= 0;) {
        if (strcmp(Files[i], fileName) == 0)
            return i;
    }
    return -1;
}

int FileRank(const char* fileName)
{
    // Reports mostly come in runs about one file.
    static int lastRank = -1;
    if (lastRank >= 0 && strcmp(Files[lastRank], fileName) == 0)
        return lastRank;
    int known = KnownFileRank(fileName);
    if (known >= 0)
        return lastRank = known;
    MakeRoomDoubling(Files, FileCount, FileCapacity);
    const char* copy = CopyText(fileName);
    Files[FileCount] = copy != NULL ? copy : "";
    FileCount++;
    if (FileCount > FileIndexRoom)
        IndexFiles(2 * FileCount);
    else
        AddToNameIndex(FileIndex, FileHash(Files[FileCount - 1]), FileCount - 1);
    return lastRank = FileCount - 1;
}

// A line feed ends a line; so does a carriage return not followed by one.
CheckPlace PlaceOfOffset(const char* text, int offset, int withColumn)
{
    if (Counted.text != text || Counted.offset > offset) {
        Counted.text = text;
        Counted.offset = 0;
        Counted.line = 1;
        Counted.lineStart = 0;
    }
    for (int i = Counted.offset; i < offset && text[i] != '\0'; i++) {
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) {
            Counted.line++;
            Counted.lineStart = i + 1;
        }
    }
    Counted.offset = offset;
    CheckPlace place;
    place.line = Counted.line;
    place.column = withColumn ? offset - Counted.lineStart + 1 : 0;
    return place;
}

void AddLine(const char* fileName, CheckPlace place, const char* text, int shown)
{
    MakeRoomDoubling(Lines, LineCount, LineCapacity);
    ReportLine& line = Lines[LineCount];
    line.fileRank = FileRank(fileName);
    line.place = place;
    line.sequence = LineCount;
    line.shown = shown;
    line.text = CopyText(text);
    LineCount++;
}

void AddWarning(const char* fileName, CheckPlace place, const char* format, va_list arguments)
{
    char text[4096];
    int length = snprintf(text, sizeof text, "%s", "warning: ");
    vsnprintf(text + length, sizeof text - length, format, arguments);
    CheckOutput.warnings++;
    AddLine(fileName, place, text, 0);
}

const char NeverReached[] = "after the selector has stopped: ";

// Every file is read to the end, but the selector shows nothing after its
// first stop: what comes later is marked so, and not counted.
void AddShownLine(const char* text)
{
    if (!CheckOutput.stopped) {
        AddLine(CheckOutput.fileName, CurrentPlace(), text, 1);
        return;
    }
    char marked[4096 + sizeof NeverReached];
    snprintf(marked, sizeof marked, "%s%s", NeverReached, text);
    AddLine(CheckOutput.fileName, CurrentPlace(), marked, 1);
}

void RecordBox(const char* text)
{
    if (!CheckOutput.stopped)
        CheckOutput.boxes++;
    AddShownLine(text);
}

void RecordStop()
{
    AddShownLine("fatal: the selector stops after this message");
    if (!CheckOutput.stopped) {
        // The box of the stop was counted as a box; it is a stop instead.
        CheckOutput.boxes--;
        CheckOutput.stops++;
        CheckOutput.stopped = 1;
    }
    AfterStop();
}

int CompareLines(const void* left, const void* right)
{
    const ReportLine& a = *static_cast<const ReportLine*>(left);
    const ReportLine& b = *static_cast<const ReportLine*>(right);
    if (a.fileRank != b.fileRank)
        return a.fileRank < b.fileRank ? -1 : 1;
    if (a.place.line != b.place.line)
        return a.place.line < b.place.line ? -1 : 1;
    return a.sequence < b.sequence ? -1 : (a.sequence > b.sequence ? 1 : 0);
}

int CompareSequence(const void* left, const void* right)
{
    const int a = static_cast<const ReportLine*>(left)->sequence, b = static_cast<const ReportLine*>(right)->sequence;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The selector's boxes and stops go back into the places the sort gave
// them in the order it shows them, which is the order they were made in;
// the warnings keep their file and line order around them.
void PutShownLinesInTheirOrder()
{
    int shownCount = 0;
    for (int i = 0; i < LineCount; i++)
        shownCount += Lines[i].shown;
    if (shownCount < 2)
        return;
    ReportLine* shown = static_cast<ReportLine*>(malloc(shownCount * sizeof(ReportLine)));
    if (shown == NULL)
        return;
    for (int i = 0, k = 0; i < LineCount; i++) {
        if (Lines[i].shown)
            shown[k++] = Lines[i];
    }
    qsort(shown, shownCount, sizeof(ReportLine), CompareSequence);
    for (int i = 0, k = 0; i < LineCount; i++) {
        if (Lines[i].shown)
            Lines[i] = shown[k++];
    }
    free(shown);
}

// A box shows a line end or any control character as a glyph on its one
// line; the listing writes them as C escapes, and a backslash as two, so
// that each report is one line and reads back unchanged. Bytes from 128 up
// are Latin-1 letters or parts of UTF-8 ones and stay as they are.
void PrintOnOneLine(FILE* out, const char* text)
{
    static const char Escaped[] = "\a\b\t\n\v\f\r\\";
    static const char Letters[] = "abtnvfr\\";
    for (const char* c = text; *c; c++) {
        // Runs of plain characters in one write: a long report is mostly them.
        size_t plain = 0;
        while (c[plain] != '\0' && c[plain] != '\\' && (unsigned char)c[plain] >= 0x20 && c[plain] != 0x7f)
            plain++;
        if (plain > 0) {
            fwrite(c, 1, plain, out);
            c += plain - 1;
            continue;
        }
        unsigned char byte = (unsigned char)*c;
        const char* special = strchr(Escaped, *c);
        if (special != NULL)
            fprintf(out, "\\%c", Letters[special - Escaped]);
        else if (byte < 0x20 || byte == 0x7f)
            fprintf(out, "\\x%02x", byte);
        else
            fputc(byte, out);
    }
}

const char* Plural(int count) { return count == 1 ? "" : "s"; }

}

void StartCheckOutput(void (*fatalStop)())
{
    fflush(stdout);
    int console = dup(fileno(stdout));
    CheckOutput.out = console >= 0 ? fdopen(console, "w") : NULL;
    if (CheckOutput.out == NULL)
        CheckOutput.out = stderr;
    if (freopen("/dev/null", "w", stdout) == NULL)
        fprintf(CheckOutput.out, "gamesifter-check: the selector's console lines cannot be silenced\n");
    AfterStop = fatalStop;
    ReportSink.messageBox = RecordBox;
    ReportSink.fatalStop = RecordStop;
}

void CheckFile(const char* fileName, int columns)
{
    // Files are listed in the order they are read, whatever is said first.
    FileRank(fileName);
    CheckOutput.fileName = fileName;
    CheckOutput.columns = columns;
    CheckOutput.place.line = 0;
    CheckOutput.place.column = 0;
}

CheckPlace CurrentPlace()
{
    int offset = ReadingOffset();
    if (offset < 0)
        return CheckOutput.place;
    return PlaceOfOffset(ReadingPlace.text, offset, CheckOutput.columns);
}

void Warn(const char* fileName, CheckPlace place, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    AddWarning(fileName, place, format, arguments);
    va_end(arguments);
}

void WarnHere(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    AddWarning(CheckOutput.fileName, CurrentPlace(), format, arguments);
    va_end(arguments);
}

int FinishCheckOutput()
{
    if (LineCount > 0)
        qsort(Lines, LineCount, sizeof(ReportLine), CompareLines);
    PutShownLinesInTheirOrder();
    FILE* out = CheckOutput.out;
    for (int i = 0; i < LineCount; i++) {
        const ReportLine& line = Lines[i];
        PrintOnOneLine(out, Files[line.fileRank]);
        fputc(':', out);
        if (line.place.line > 0)
            fprintf(out, "%d:", line.place.line);
        if (line.place.line > 0 && line.place.column > 0)
            fprintf(out, "%d:", line.place.column);
        fputc(' ', out);
        PrintOnOneLine(out, line.text);
        fputc('\n', out);
    }
    int boxes = CheckOutput.boxes, stops = CheckOutput.stops, warnings = CheckOutput.warnings;
    if (boxes + stops + warnings == 0)
        fprintf(out, "No problems found.\n");
    else
        fprintf(out, "%d message box%s, %d fatal stop%s, %d warning%s.\n", boxes, boxes == 1 ? "" : "es", stops,
                Plural(stops), warnings, Plural(warnings));
    fflush(out);
    if (boxes + stops > 0)
        return 2;
    return warnings > 0 ? 1 : 0;
}
