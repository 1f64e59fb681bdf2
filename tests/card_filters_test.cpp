// The bundled card shows something under each of its filters, and each
// switch of the menu's Adv column has games to act on.
#include "support/harness.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "filter/engine.h"
#include "platform/test_platform.h"

#include "filter_fixture.h"

namespace {

class BundledCard : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", dir, std::filesystem::copy_options::recursive |
                                                                   std::filesystem::copy_options::overwrite_existing);
        ConsoleCapture quiet;
        quiet.Start();
        int status = CatchExit([] { ReadConfig(); });
        quiet.Stop();
        ASSERT_EQ(status, -1);
    }
};

TEST_F(BundledCard, EveryFilterShowsSomeGames)
{
    ASSERT_GE(ConfigSettings.GroupCount, 4);
    for (int g = 0; g < ConfigSettings.GroupCount; g++) {
        ConfigSettings.CurrentGroup = g;
        FilterGroup& group = ConfigSettings.Groups[g];
        ASSERT_GT(group.count, 0) << group.name;
        for (int f = 0; f < group.count; f++) {
            group.currentFilterIndex = f;
            ApplyFilter();
            size_t shown = VisibleGames().size();
            EXPECT_GT(shown, 0u) << group.name << " / " << group.filters[f].description;
            if (g > 0 || f > 0) {
                EXPECT_LT(shown, (size_t)GameCatalogue.count) << group.name << " / " << group.filters[f].description;
            }
        }
    }
}

TEST_F(BundledCard, AdvCommandsHaveSomethingToShow)
{
    EXPECT_EQ(ConfigSettings.DriverLocationCount, 2);
    EXPECT_GE(ConfigSettings.OptimizedDriverCount, 1);
    // Hidden at once when Filter Missing Games is switched on: games
    // without a rom, listed in the shipped missing file.
    EXPECT_EQ(ConfigSettings.FilterMissingGames, 0);
    EXPECT_GT(MissingList.count, 0);
    for (int i = 0; i < MissingList.count; i++)
        EXPECT_FALSE(FileExists(std::string("roms/") + MissingList.records[i].name + ".zip"));
    int favorites = 0;
    for (int i = 0; i < GameCatalogue.count; i++)
        favorites += GameCatalogue.entries[i].favorite;
    EXPECT_GT(favorites, 0);
}

}
