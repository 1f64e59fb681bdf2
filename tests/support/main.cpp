#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The screen of the tests is SDL's dummy driver unless a test says otherwise.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
