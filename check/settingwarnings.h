// Settings that make the selector hard to use on the console: buttons that
// repeat at once, a list drawn again all the time, previews never shown.
#ifndef GAMESIFTER_CHECK_SETTINGWARNINGS_H
#define GAMESIFTER_CHECK_SETTINGWARNINGS_H

// After ReadCard, once the main file was read to its end or its last word.
void WarnAboutHardSettings();

#endif
