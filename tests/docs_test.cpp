// Every example of docs/card.md, run through the checker on the bundled
// card with the example in place of its file, gives the output the page
// shows after it.
#include "support/checkcard.h"

#include <regex>

namespace {

struct DocExample {
    std::string file;
    std::string content;
    std::string output;
    int line;
};

// "<!-- example: FILE -->", a fenced block, "<!-- output -->", a fenced block.
std::vector<DocExample> Examples()
{
    std::string page = ReadFile(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    std::regex example("<!-- example: ([^ ]+) -->\n```\n([^`]*)```\n<!-- output -->\n```\n([^`]*)```\n");
    std::vector<DocExample> examples;
    for (std::sregex_iterator m(page.begin(), page.end(), example), end; m != end; ++m) {
        int line = 1 + (int)std::count(page.begin(), page.begin() + m->position(), '\n');
        examples.push_back({(*m)[1], (*m)[2], (*m)[3], line});
    }
    return examples;
}

class DocExamples : public CheckedCard {};

TEST_F(DocExamples, GiveTheOutputThePageShows)
{
    std::vector<DocExample> examples = Examples();
    std::string page = ReadFile(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    size_t markers = 0;
    for (size_t at = page.find("<!-- example:"); at != std::string::npos; at = page.find("<!-- example:", at + 1))
        markers++;
    // A marker whose blocks do not follow the pattern would go unchecked.
    ASSERT_EQ(examples.size(), markers);
    ASSERT_GE(examples.size(), 8u);
    std::string pristine = dir + "/pristine";
    std::filesystem::copy(card, pristine, std::filesystem::copy_options::recursive);
    for (const DocExample& e : examples) {
        std::filesystem::remove_all(card);
        std::filesystem::copy(pristine, card, std::filesystem::copy_options::recursive);
        WriteFile(card + "/" + e.file, e.content);
        RunResult run = Check();
        EXPECT_EQ(run.out, e.output) << "docs/card.md:" << e.line;
    }
}

}
