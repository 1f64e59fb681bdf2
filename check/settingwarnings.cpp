#include "check/settingwarnings.h"

#include "check/output.h"
#include "check/stages.h"
#include "config/settings.h"

#include <stdio.h>
#include <string.h>

namespace {

// Such a value was reported with its cause.
int BeganWithPlus(const char* keyword)
{
    // The pointer is NULL when no setting's value began with "+".
    return CardPlaces.plusValueSetting != NULL && strcmp(CardPlaces.plusValueSetting, keyword) == 0;
}

// "no Repeat-Delay" when the file does not give it, else "Repeat-Delay 0".
void Describe(char* text, int size, const char* keyword, CheckPlace place, int value)
{
    // With no line noted, the value is the one the settings hold without the file's say, so the
    // text names the absence and not a number.
    if (place.line == 0)
        snprintf(text, size, "no %s", keyword);
    else
        snprintf(text, size, "%s %d", keyword, value);
}

// The setting's line when the file gives it; else the other's, else the file.
CheckPlace PlaceOf(CheckPlace place, CheckPlace otherwise) { return place.line != 0 ? place : otherwise; }

// Two short times give one joint warning instead of two. If the file has only "Repeat-Rate 0" and
// the delay is 0 as well, it reads "no Repeat-Delay and Repeat-Rate 0" and stands at the rate's
// line.
void WarnAboutRepeat()
{
    const ConfigSettingsRecord& settings = ConfigSettings;
    int delayTooShort = settings.RepeatDelay <= 0 && !BeganWithPlus("Repeat-Delay");
    int rateTooShort = settings.RepeatRate <= 0 && !BeganWithPlus("Repeat-Rate");
    char delay[64], rate[64];
    Describe(delay, sizeof delay, "Repeat-Delay", CardPlaces.repeatDelay, settings.RepeatDelay);
    Describe(rate, sizeof rate, "Repeat-Rate", CardPlaces.repeatRate, settings.RepeatRate);
    if (delayTooShort && rateTooShort)
        Warn(MainFile, PlaceOf(CardPlaces.repeatDelay, CardPlaces.repeatRate),
             "%s and %s: a held button repeats at once and then as fast as the list is drawn, so a tap moves many "
             "rows; Repeat-Delay 400 and Repeat-Rate 60 wait 0.4 s, then repeat about 16 times a second",
             delay, rate);
    else if (delayTooShort)
        Warn(MainFile, CardPlaces.repeatDelay,
             "%s: a held button repeats at once, so a tap moves more than one row; Repeat-Delay 400 waits 0.4 s "
             "before the first repeat",
             delay);
    else if (rateTooShort)
        Warn(MainFile, CardPlaces.repeatRate,
             "%s: once a held button repeats, it repeats as fast as the list is drawn, too fast to stop on a row; "
             "Repeat-Rate 60 repeats about 16 times a second",
             rate);
}

// Zero and negative values part ways here: at 0 previews load too eagerly, below 0 they do not
// load at all. Any positive value passes without a warning.
void WarnAboutPreviewDelay()
{
    int freq = ConfigSettings.UpdateImageFreq;
    if (freq > 0 || BeganWithPlus("Update-Image-Freq"))
        return;
    char setting[64];
    Describe(setting, sizeof setting, "Update-Image-Freq", CardPlaces.updateImageFreq, freq);
    if (freq == 0)
        Warn(MainFile, CardPlaces.updateImageFreq,
             "%s: while no button is held the list is drawn again every millisecond, and each preview loads the "
             "moment the cursor stops, between taps too; Update-Image-Freq 300 waits until the buttons rest for "
             "0.3 s",
             setting);
    else
        Warn(MainFile, CardPlaces.updateImageFreq,
             "%s: a time below 0 never passes, so no preview is ever shown; Update-Image-Freq 300 waits until the "
             "buttons rest for 0.3 s",
             setting);
}

}

// A stop recorded in any stage of the reading, not just in the main file, keeps both checks from
// running.
void WarnAboutHardSettings()
{
    // After a stop the selector shows no list at all.
    if (CheckOutput.stopped)
        return;
    WarnAboutRepeat();
    WarnAboutPreviewDelay();
}
