// Every example of docs/card.md, run through the checker on the bundled
// card made whole with the example's files in place of the card's, gives
// the output the page shows after it.
#include "support/checkcard.h"

#include <regex>

namespace {

struct DocExample {
    std::vector<std::pair<std::string, std::string>> files;
    std::string output;
    int line;
};

const char ExampleFile[] = "<!-- example: ([^ ]+) -->\n```\n([^`]*)```\n";

// One or more of "<!-- example: FILE -->" and a fenced block, then
// "<!-- output -->" and a fenced block.
std::vector<DocExample> Examples(const std::string& page)
{
    std::regex example(std::string("((?:") + ExampleFile + ")+)<!-- output -->\n```\n([^`]*)```\n");
    std::regex file(ExampleFile);
    std::vector<DocExample> examples;
    for (std::sregex_iterator m(page.begin(), page.end(), example), end; m != end; ++m) {
        DocExample e;
        std::string files = (*m)[1];
        for (std::sregex_iterator f(files.begin(), files.end(), file); f != end; ++f)
            e.files.push_back({(*f)[1], (*f)[2]});
        e.output = (*m)[m->size() - 1];
        e.line = 1 + (int)std::count(page.begin(), page.begin() + m->position(), '\n');
        examples.push_back(e);
    }
    return examples;
}

size_t Count(const std::string& page, const std::string& marker)
{
    size_t count = 0;
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1))
        count++;
    return count;
}

// Every rom and preview there, so the missing-games list would name games
// that have their rom: the examples go without it.
class DocExamples : public CheckedBundledCard {
protected:
    void SetUp() override
    {
        CheckedBundledCard::SetUp();
        MakeCardWhole(card);
        std::filesystem::remove(card + "/cfg/gamesifter-missing.cfg");
    }
};

TEST_F(DocExamples, GiveTheOutputThePageShows)
{
    std::string page = ReadFile(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    std::vector<DocExample> examples = Examples(page);
    size_t files = 0;
    for (const DocExample& e : examples)
        files += e.files.size();
    // A marker whose blocks do not follow the pattern would go unchecked.
    ASSERT_EQ(examples.size(), Count(page, "<!-- output -->"));
    ASSERT_EQ(files, Count(page, "<!-- example:"));
    ASSERT_GE(examples.size(), 8u);
    EXPECT_EQ(Check().out, "No problems found.\n");
    std::string pristine = dir + "/pristine";
    std::filesystem::copy(card, pristine, std::filesystem::copy_options::recursive);
    for (const DocExample& e : examples) {
        std::filesystem::remove_all(card);
        std::filesystem::copy(pristine, card, std::filesystem::copy_options::recursive);
        for (const auto& file : e.files)
            WriteFile(card + "/" + file.first, file.second);
        RunResult run = Check();
        // The page shows what one run measured; the rest must match.
        EXPECT_EQ(WithoutTrialFigures(run.out), WithoutTrialFigures(e.output)) << "docs/card.md:" << e.line;
    }
}

}
