// What the selector's load of one preview costs (IMG_Load and the
// conversion to the 5-6-5 screen with its key), for the same 120x90 picture
// stored in the PNG layouts ImageMagick can write: 8-bit RGB, palettes of
// 8 and 4 bits and 8-bit grey (what tools/fit-previews writes, by the
// picture's colours), beside RGBA, 16-bit samples and interlacing. Each
// benchmark reports the file's size as a counter.
#include "gfx/picture.h"
#include "gfx/screen.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Layout {
    const char* name;
    const char* options;
};

const Layout Layouts[] = {
    { "rgb8", "PNG24" },
    { "rgba8", "PNG32" },
    { "palette8", "-colors 256 PNG8" },
    { "palette4", "-colors 16 -depth 8 PNG" },
    { "grey8", "-colorspace Gray -depth 8 PNG" },
    { "rgb16", "-depth 16 PNG48" },
    { "rgb8_interlaced", "-interlace PNG PNG24" },
};

// Where the pictures are made, removed when the benchmarks end.
struct PictureFolder {
    ~PictureFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
} Pictures;

// The picture in every layout, made once: a fractal from a fixed seed,
// with the detail of a photograph, and two flat blocks as pixel art has.
std::string PictureIn(const Layout& layout)
{
    std::string& folder = Pictures.path;
    if (folder.empty()) {
        char name[] = "/tmp/gamesifter-preview-load-XXXXXX";
        if (mkdtemp(name) == NULL)
            return "";
        folder = name;
    }
    std::string path = folder + "/" + layout.name + ".png";
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        std::string command = "convert -seed 7 -size 120x90 plasma:fractal -fill 'rgb(250,40,40)' -draw "
                              "'rectangle 10,10 50,40 rectangle 70,50 110,80' -strip " +
                              std::string(layout.options) + ":'" + path + "'";
        if (std::system(command.c_str()) != 0)
            return "";
    }
    return path;
}

void LoadPreview(benchmark::State& state, const Layout& layout)
{
    if (ScreenSurface == NULL)
        InitVideo();
    std::string path = PictureIn(layout);
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0) {
        state.SkipWithError("ImageMagick could not write the picture");
        return;
    }
    for (auto _ : state) {
        SDL_Surface* picture = ToScreenPicture(IMG_Load(path.c_str()));
        if (picture == NULL) {
            state.SkipWithError(IMG_GetError());
            return;
        }
        SDL_FreeSurface(picture);
    }
    state.counters["bytes"] = (double)status.st_size;
}

struct Registered {
    Registered()
    {
        for (const Layout& layout : Layouts)
            benchmark::RegisterBenchmark((std::string("PreviewLoad/") + layout.name).c_str(), LoadPreview, layout)
                ->Unit(benchmark::kMicrosecond);
    }
} registered;

}
