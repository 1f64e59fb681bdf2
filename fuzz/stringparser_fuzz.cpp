// Splits the fuzzer's bytes with every option set, checking that the fields
// lie in the one block and that the counting pass sized it exactly.
#include "data/stringparser.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {


void SplitAndCheck(const std::string& line, const CParseOptions& options)
{
    int nPointers = 0, nBytes = 0;
    CStringParser::Parse(line.c_str(), options, nPointers, nBytes, nullptr, nullptr);
    Check(nPointers >= 1 && nBytes >= nPointers - 1);
    // Every field ends in a NUL and no byte of the line is copied twice.
    Check(nBytes <= (int)line.size() + nPointers - 1);

    CStringParser parser;
    int count = parser.Split(line.c_str(), options);
    Check(count == nPointers - 1);
    Check(parser.m_argc == count);
    if (line.empty()) {
        Check(count == 0 && parser.m_argv != nullptr && parser.m_argv[0] == nullptr);
        return;
    }
    Check(parser.m_argv != nullptr && static_cast<void*>(parser.m_argv) == parser.m_buffer);
    Check(parser.m_argv[count] == nullptr);
    const char* characters = reinterpret_cast<const char*>(parser.m_argv + nPointers);
    const char* next = characters;
    for (int i = 0; i < count; i++) {
        const char* field = parser.GetAt(i);
        Check(field == next);
        next = field + strlen(field) + 1;
    }
    Check(next == characters + nBytes);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    // The first byte picks extra options; the rest is the line.
    unsigned char selector = size > 0 ? data[0] : 0;
    std::string line = FuzzText(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    SplitAndCheck(line, TabDelimitedOptions);
    SplitAndCheck(line, SemicolonDelimitedOptions);
    SplitAndCheck(line, SpaceDelimitedOptions);
    SplitAndCheck(line, CommaDelimitedOptions);
    SplitAndCheck(line, CParseOptions(',', '"', '\\', 0, 1, 0));
    SplitAndCheck(line, CParseOptions(selector & 1 ? ' ' : ',', selector & 2 ? '\'' : '"',
                                      selector & 4 ? '\\' : (selector & 8 ? '"' : 0), selector & 16,
                                      selector & 32, selector & 64));
    return 0;
}
