/*
 * Builds the inputs for measuring patterns: titles put together from word lists, drivers-file
 * lines made of them, random patterns and two kinds of long pattern. The random choices draw from
 * a std::mt19937 that is passed by reference down through the helpers, so one extra draw, or a
 * list of another length, changes what a seed yields from there on. Titles and patterns share the
 * same words, which gives a random pattern a chance to match. TitleList goes the other way and
 * turns finished titles into a pattern.
 */
#include "bench/pattern_samples.h"

#include <cctype>
#include <cstring>
#include <set>

namespace {

// Broad atoms (".", brackets, \\w, \\S) a random pattern holds at most.
const int BroadAtomsAtMost = 4;

// Atom puts these into patterns unescaped, so a word must not be empty or hold a regular
// expression's special characters; a leading "(" would also make Sequence take it for a group.
const char* const Words[] = { "Pac", "Space", "Galaxy", "Street", "Fighter", "Dragon", "Ninja", "Man", "Super",
                              "Mega", "Turbo", "Racer", "Star", "Force", "Knight", "Zone", "Thunder", "Blade",
                              "Crystal", "Castle", "Rally", "Heavy", "Metal", "Moon", "Double", "Final", "Golden",
                              "Axe", "Mission", "Raiden", "Cadillacs", "Dinosaurs", "Puzzle", "Bobble", "Bubble",
                              "Magic", "Sword", "Legend", "Kung-Fu", "Master", "World", "Cup", "Soccer", "Hero",
                              "Wonder", "Boy", "Battle", "Garegga", "Shock", "Troopers", "Strikers", "Warriors",
                              "Kart", "Duel", "Blast", "Tiger", "Road", "Robo", "Army", "Saturn" };
const char* const Numbers[] = { "II", "III", "IV", "2", "3", "'88", "'94", "64", "2000", "Zero" };
const char* const Regions[] = { "World", "US", "Japan", "Europe", "Asia", "Korea", "Brazil", "Hispanic" };
const char* const Details[] = { "set 1", "set 2", "set 3", "rev A", "rev 2.1", "bootleg", "prototype",
                                "Ver. 2.0", "910522", "older", "hack", "2 players" };

template <size_t N>
const char* Pick(const char* const (&list)[N], std::mt19937& random)
{
    return list[random() % N];
}

// Both ends are included: for 1 and 4 the remainder is 0 to 3 and the count 1 to 4. `most` must
// not be below `least`, as the modulus would reach zero at one less. A word may come twice.
std::string Words_(std::mt19937& random, int least, int most)
{
    int count = least + (int)(random() % (unsigned)(most - least + 1));
    std::string words;
    for (int i = 0; i < count; i++)
        words += std::string(i ? " " : "") + Pick(Words, random);
    return words;
}

// The name proper ends at the first " (", since no word, number or subtitle holds one; TitleList
// cuts there.
std::string Title(std::mt19937& random)
{
    std::string title = Words_(random, 1, 4);
    if (random() % 10 < 3)
        title += std::string(" ") + Pick(Numbers, random);
    if (random() % 10 < 3)
        title += (random() % 2 ? ": " : " - ") + Words_(random, 2, 5);
    if (random() % 10 < 7) {
        title += std::string(" (") + Pick(Regions, random);
        if (random() % 2)
            title += std::string(", ") + Pick(Details, random);
        title += ")";
    }
    if (random() % 10 == 0)
        title += std::string(" (") + Pick(Details, random) + ")";
    return title;
}

std::string ShortName(std::mt19937& random)
{
    std::string name;
    int length = 3 + (int)(random() % 6);
    // The first character comes from the 26 letters alone, the later ones from the digits too.
    for (int i = 0; i < length; i++)
        name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % (i == 0 ? 26 : 36)];
    return name;
}

// One atom of a random pattern, or a group of them.
std::string Atom(std::mt19937& random, int& broad, int depth);

std::string Sequence(std::mt19937& random, int& broad, int depth, bool& repeats)
{
    std::string sequence;
    int count = 1 + (int)(random() % 4);
    for (int i = 0; i < count; i++) {
        std::string atom = Atom(random, broad, depth);
        bool group = atom[0] == '(';
        // A group with a repeat anywhere inside gets none of its own, so "(A|B)" may become
        // "(A|B)+" but "(A*|B)" stays as it is and repeats never nest.
        bool inner = group && atom.find_first_of("*+?") != std::string::npos;
        if (!inner && random() % 3 == 0) {
            atom += "*+?"[random() % 3];
            repeats = true;
        }
        repeats = repeats || inner;
        sequence += atom;
    }
    return sequence;
}

// `broad` counts over the whole pattern, nested groups included, while `depth` lets groups nest
// three deep at most. A broad atom or group refused by its limit falls through to a word, so an
// atom is never empty and the recursion ends.
std::string Atom(std::mt19937& random, int& broad, int depth)
{
    unsigned kind = random() % 10;
    if (kind < 2 && broad < BroadAtomsAtMost) {
        broad++;
        const char* const broadAtoms[] = { ".", "[^ ]", "[^)]", "\\w", "\\S" };
        return broadAtoms[random() % 5];
    }
    if (kind == 2)
        return random() % 2 ? "[A-Z]" : "[0-9]";
    if (kind == 3 && depth < 3) {
        std::string group = "(";
        int branches = 1 + (int)(random() % 3);
        for (int b = 0; b < branches; b++) {
            bool repeats = false;
            group += (b ? "|" : "") + Sequence(random, broad, depth + 1, repeats);
        }
        return group + ")";
    }
    std::string word = Pick(Words, random);
    for (char& c : word)
        c = (char)toupper((unsigned char)c);
    // A prefix of at least one letter: "AXE" gives "A", "AX" or "AXE".
    return kind == 4 ? word.substr(0, 1) : word.substr(0, 1 + random() % word.size());
}

}

std::vector<SampleGame> SampleGames(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<SampleGame> games;
    std::set<std::string> names;
    while ((int)games.size() < count) {
        SampleGame game;
        game.description = Title(random);
        game.shortName = ShortName(random);
        // A game whose short name is taken is dropped whole and another drawn. Descriptions may
        // repeat.
        if (names.insert(game.shortName).second)
            games.push_back(game);
    }
    return games;
}

std::string SampleDriversFile(const std::vector<SampleGame>& games)
{
    std::string file;
    // The description is quoted because titles can hold commas, as in "(Japan, set 2)". The fields
    // after the short name are counted in LongLineGames too, so both must change together.
    for (const SampleGame& game : games)
        file += "\"" + game.description + "\"," + game.shortName + ",1990,Maker,,Genre,Category\n";
    return file;
}

std::vector<SampleGame> LongLineGames(int count, unsigned seed)
{
    std::vector<SampleGame> games = SampleGames(count, seed);
    // The fixed tail is 27 characters, so a short name of 5 leaves 511 - (2 + 1 + 5 + 27) = 476
    // for the description. The newline is not counted.
    for (SampleGame& game : games) {
        // The line's quotes, commas and the other fields around it.
        size_t room = 511 - (2 + 1 + game.shortName.size() + strlen(",1990,Maker,,Genre,Category"));
        std::string text = game.description;
        while (text.size() < room)
            text += " " + game.description;
        game.description = text.substr(0, room);
        // No blank at the end, where the reader would keep it all the same.
        if (game.description.back() == ' ')
            game.description.back() = 'X';
    }
    return games;
}

namespace {

// A candidate as users write them: branches of words, brackets and groups.
std::string WordShape(std::mt19937& random)
{
    int broad = 0;
    std::string pattern;
    // The "^" binds to the first branch only, as "|" separates more loosely.
    if (random() % 3 == 0)
        pattern += "^";
    int branches = 1 + (int)(random() % 4);
    for (int b = 0; b < branches; b++) {
        bool repeats = false;
        if (b && random() % 4 == 0)
            pattern += "|\\<";
        else
            pattern += b ? "|" : "";
        pattern += Sequence(random, broad, 0, repeats);
        if (random() % 4 == 0)
            pattern += random() % 2 ? "$" : "\\b";
    }
    return pattern;
}

// A candidate of the kind that once passed the class untried and cost a
// filter's whole budget: a group of many one-letter branches, then broad
// runs among word and end assertions.
std::string BranchesAndRunsShape(std::mt19937& random)
{
    // The empty start stands twice to be drawn twice as often. "K|" makes a lone K an alternative
    // to all that follows. The moduli below repeat the lengths of these lists.
    const char* const starts[] = { "", "", "^", "X?", "K|", "A", "\\<" };
    const char* const runs[] = { ".*", "\\S*", "\\w*", "\\W*", "[^ ]+", ".+" };
    const char* const anchors[] = { "\\b", "\\B", "\\<", "\\>", "\\'", "$" };
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -";
    std::string pattern = starts[random() % 7];
    pattern += "(";
    int branches = 3 + (int)(random() % 34);
    // The -1 keeps the string's closing null out of the draw.
    for (int b = 0; b < branches; b++)
        pattern += std::string(b ? "|" : "") + letters[random() % (sizeof letters - 1)];
    pattern += ")";
    int parts = 1 + (int)(random() % 5);
    for (int p = 0; p < parts; p++) {
        if (random() % 2)
            pattern += runs[random() % 6];
        if (random() % 3)
            pattern += anchors[random() % 6];
        if (random() % 4 == 0)
            pattern += letters[random() % 26];
    }
    return pattern;
}

}

std::string RandomPatternShape(std::mt19937& random)
{
    return random() % 3 == 0 ? BranchesAndRunsShape(random) : WordShape(random);
}

std::string TitleList(const std::vector<SampleGame>& games, size_t characters)
{
    std::string list = "^(";
    for (size_t i = 0; i < games.size(); i++) {
        std::string title = games[i].description;
        std::string upper;
        for (char c : title.substr(0, title.find(" (")))
            upper += (char)toupper((unsigned char)c);
        std::string entry;
        for (char c : upper)
            entry += std::string(strchr(".[]()*+?{}|^$\\", c) ? "\\" : "") + c;
        entry += "( \\(.*\\))?";
        // The 3 are the "|" before the entry and the closing ")$", which keeps the result within
        // `characters`. The first title that does not fit ends the list, even if a later one
        // would; with none fitting the result is "^()$".
        if (list.size() + entry.size() + 3 > characters)
            break;
        list += (i ? "|" : "") + entry;
    }
    return list + ")$";
}

std::string BoundedBranches(size_t characters, unsigned seed)
{
    std::mt19937 random(seed);
    std::string pattern;
    for (;;) {
        std::string branch = "[^ -]{0," + std::to_string(random() % 16) + "}" +
                             (char)('A' + random() % 26) + "[^ ]{" + std::to_string(1 + random() % 4) + "}" +
                             (random() % 2 ? "$" : "");
        // The 1 is for the joining "|". A branch has at most 20 characters, as "[^ -]{0,15}A[^
        // ]{4}$" has, so the result ends at most 20 short of the limit. It is empty when the first
        // branch does not fit.
        if (pattern.size() + branch.size() + 1 > characters)
            return pattern;
        pattern += (pattern.empty() ? "" : "|") + branch;
    }
}
