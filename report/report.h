// Console log lines, the modal message box and the fatal stop.
#ifndef GAMESIFTER_REPORT_H
#define GAMESIFTER_REPORT_H

#if defined(__GNUC__)
#define GAMESIFTER_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define GAMESIFTER_PRINTF(f, a)
#endif

// Writes the formatted text (cut at 1023 characters) and a line feed.
void LogLine(const char* format, ...) GAMESIFTER_PRINTF(1, 2);

// Echoes the text to the console, shows it in white on black and waits for
// one button press; the text stays on the screen afterwards.
void MessageBox(const char* format, ...) GAMESIFTER_PRINTF(1, 2);

// Returns once none of the 19 buttons is held.
void WaitForButtonRelease();

// The message box, then the end of the program with status 0.
void FatalError(const char* format, ...) GAMESIFTER_PRINTF(1, 2);

// The end of a fatal stop, for a reader that has shown its own message box.
void StopProgram();

// When set, message boxes and fatal stops go here instead of to the screen
// and the exit: `messageBox` receives the text of every box (after its
// console line), and `fatalStop`, called in place of the exit, must not
// return. The card checker collects them this way.
struct ReportSinkRecord {
    void (*messageBox)(const char* text);
    void (*fatalStop)();
};

extern ReportSinkRecord ReportSink;

#endif
