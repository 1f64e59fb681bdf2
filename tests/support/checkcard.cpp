#include "checkcard.h"

#include <SDL.h>
#include <sys/stat.h>

#include <regex>

void WritePicture(const std::string& path, int width, int height)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 40, 90, 160));
    ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);
}

void WriteExecutable(const std::string& path)
{
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), 0755);
}

void CheckedCard::SetUp()
{
    CardTest::SetUp();
    card = dir + "/card";
    std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", card, std::filesystem::copy_options::recursive);
    WriteExecutable(card + "/romrunner.gpe");
    WriteExecutable(card + "/romrunner-fast.gpe");
    WritePicture(card + "/skins/gp2xmenu.bmp", 320, 240);
    std::string drivers = ReadFile(card + "/cfg/gamesifter-drivers.cfg");
    std::regex shortName("^(?:\"[^\"\\n]*\"|[^#\\n\",][^,\\n]*),([a-z0-9]+),", std::regex::multiline);
    for (std::sregex_iterator m(drivers.begin(), drivers.end(), shortName), end; m != end; ++m) {
        std::string name = (*m)[1];
        WritePicture(card + "/images/" + name + ".png", 120, 90);
        if (!FileExists(card + "/roms/" + name + ".zip"))
            WriteFile(card + "/roms/" + name + ".zip", "rom");
    }
}

RunResult CheckedCard::Check(const std::vector<std::string>& args)
{
    std::vector<std::string> all(args);
    all.push_back(card);
    return RunBinary(GAMESIFTER_CHECK_BINARY, all);
}

void CheckedCard::Edit(const std::string& file, const std::string& from, const std::string& to)
{
    std::string path = card + "/" + file;
    std::string text = ReadFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    WriteFile(path, text);
}
