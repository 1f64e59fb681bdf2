// Reads the fuzzer's bytes as a -state text, then makes the state again:
// the selection it restores stays inside the groups and filters that
// exist, the quick-filter text inside its buffer, the menu's switches
// inside their values, and the state made from it reads back to the same
// selection and switches, carrying the switches only when they differ
// from the file's.
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {


const char* const Config =
    "Driver-Locations {\n"
    "    standard \"./romrunner.gpe\"\n"
    "    fast     \"./romrunner-fast.gpe\"\n"
    "}\n"
    "Filter-Group \"Makers\" {\n"
    "    \"Namco\"  MANUFACTURER EQUALS NAMCO\n"
    "    \"Capcom\" MANUFACTURER EQUALS CAPCOM\n"
    "}\n"
    "Filter-Group \"Empty\" {\n"
    "}\n"
    "Filter-Group \"Years\" {\n"
    "    \"Eighties\" YEAR STARTS WITH 198\n"
    "}\n";

char Text[][16] = {"Pac-Man", "pacman", "1980", "Namco", "", "Maze", "Arcade",
                   "Street Fighter", "sf", "1987", "Capcom", "", "Fighting", "Versus"};

void SetUpCard()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (int g = 0; g < 2; g++) {
        GameEntry& game = GameCatalogue.entries[g];
        char** fields[] = {&game.description, &game.shortName, &game.year, &game.manufacturer,
                           &game.cloneOf, &game.genre, &game.category};
        for (int f = 0; f < 7; f++)
            *fields[f] = Text[g * 7 + f];
        game.visible = 1;
    }
    GameCatalogue.count = 2;
    Check(RunCatchingExit([] { ParseConfig(Config); }));
    Check(ConfigSettings.GroupCount == 3 && ConfigSettings.DriverLocationCount == 2);
}

// Everything a later screen relies on after a restore.
void CheckSelection()
{
    FilterGroup* group = GetCurrentGroup();
    Check(group != nullptr && ConfigSettings.CurrentGroup >= 0 && ConfigSettings.CurrentGroup < 3);
    Check(group->count == 0 || (group->currentFilterIndex >= 0 && group->currentFilterIndex < group->count));
    Check(strlen(QuickFilterText) <= 24);
    if (QuickFilter != nullptr)
        Check(strlen(QuickFilter->description) <= 26);
    Filter* filter = CurrentFilter();
    if (filter != nullptr)
        Check(filter->cursor >= -1);
    Check(ConfigSettings.CurrentDriverLocation >= 0 && ConfigSettings.CurrentDriverLocation < 2);
    Check(ConfigSettings.OptimalDriverDisabled == 0 || ConfigSettings.OptimalDriverDisabled == 1);
    Check(ConfigSettings.FilterMissingGames == 0 || ConfigSettings.FilterMissingGames == 1);
}

void SwitchesAsTheFileSetsThem()
{
    ConfigSettings.CurrentDriverLocation = ConfigSettings.ConfiguredDriverLocation;
    ConfigSettings.OptimalDriverDisabled = ConfigSettings.ConfiguredOptimalDriverDisabled;
    ConfigSettings.FilterMissingGames = ConfigSettings.ConfiguredFilterMissingGames;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    SetUpCard();
    std::string state = FuzzText(data, size);
    QuickFilterText[0] = '\0';
    ConfigSettings.CurrentGroup = 0;
    for (int g = 0; g < ConfigSettings.GroupCount; g++)
        ConfigSettings.Groups[g].currentFilterIndex = 0;
    SwitchesAsTheFileSetsThem();

    // A quoted text broken by a line end is a fatal stop; nothing to check then.
    if (!RunCatchingExit([&] { RestoreSelectionState(state.c_str()); }))
        return 0;
    CheckSelection();
    if (CurrentFilter() == nullptr)
        return 0;

    char made[128];
    memset(made, '#', sizeof made);
    MakeSelectionState(made, 100);
    Check(memchr(made, '\0', 100) != nullptr && made[100] == '#');
    int group = ConfigSettings.CurrentGroup;
    int filter = GetCurrentGroup()->currentFilterIndex;
    int row = CurrentFilter()->cursor;
    std::string text = QuickFilterText;
    const int switches[] = {ConfigSettings.CurrentDriverLocation, ConfigSettings.OptimalDriverDisabled,
                            ConfigSettings.FilterMissingGames};

    // The same selection with the file's switches: five fields, which the
    // state with switches extends by exactly three.
    char plain[128];
    SwitchesAsTheFileSetsThem();
    MakeSelectionState(plain, sizeof plain);
    ConfigSettings.CurrentDriverLocation = switches[0];
    ConfigSettings.OptimalDriverDisabled = switches[1];
    ConfigSettings.FilterMissingGames = switches[2];
    char carried[128];
    MakeSelectionState(carried, sizeof carried);
    bool asTheFile = switches[0] == ConfigSettings.ConfiguredDriverLocation &&
                     switches[1] == ConfigSettings.ConfiguredOptimalDriverDisabled &&
                     switches[2] == ConfigSettings.ConfiguredFilterMissingGames;
    char extended[160];
    snprintf(extended, sizeof extended, "%s,%d,%d,%d", plain, switches[0], switches[1] ? 0 : 1, switches[2]);
    Check(strcmp(carried, asTheFile ? plain : extended) == 0);
    SwitchesAsTheFileSetsThem();

    Check(RunCatchingExit([&] { RestoreSelectionState(made); }));
    CheckSelection();
    Check(ConfigSettings.CurrentGroup == group && GetCurrentGroup()->currentFilterIndex == filter);
    // The text goes between the quotes unescaped, as the keyboard only types
    // letters and digits; a hand-made text with a quote, or opening with a
    // parenthesis, cannot come back the same.
    if (text.find('"') != std::string::npos || text[0] == '(')
        return 0;
    Check(CurrentFilter()->cursor == row && text == QuickFilterText);
    Check(ConfigSettings.CurrentDriverLocation == switches[0] && ConfigSettings.OptimalDriverDisabled == switches[1] &&
          ConfigSettings.FilterMissingGames == switches[2]);
    return 0;
}
