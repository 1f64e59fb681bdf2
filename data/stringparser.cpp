#include "data/stringparser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const CParseOptions TabDelimitedOptions('\t', '"', 0, 0, 1, 0);
const CParseOptions SemicolonDelimitedOptions(';', '"', 0, 0, 1, 0);
const CParseOptions SpaceDelimitedOptions(' ', '"', 0, 1, 1, 0);
const CParseOptions CommaDelimitedOptions(',', '"', 0, 0, 1, 0);

namespace {

// One scan's output: in the counting pass only the counts move.
struct FieldWriter {
    char** argv;
    char* args;
    int& nPointers;
    int& nBytes;
    int field;

    FieldWriter(char** pointers, char* characters, int& pointerCount, int& byteCount)
        : argv(pointers), args(characters), nPointers(pointerCount), nBytes(byteCount), field(0)
    {
    }

    void Begin()
    {
        nPointers++;
        if (argv != NULL)
            argv[field++] = args + nBytes;
    }
    void Copy(unsigned char c)
    {
        if (args != NULL)
            args[nBytes] = (char)c;
        nBytes++;
    }
    void CopyRun(const unsigned char* from, size_t length)
    {
        if (args != NULL)
            memcpy(args + nBytes, from, length);
        nBytes += (int)length;
    }
    void End() { Copy('\0'); }
    void Finish()
    {
        if (argv != NULL)
            argv[field] = NULL;
    }

private:
    FieldWriter(const FieldWriter&);
    FieldWriter& operator=(const FieldWriter&);
};

}

CStringParser::CStringParser() : m_buffer(NULL), m_argv(NULL), m_argc(0) {}

CStringParser::~CStringParser() { Clear(); }

void CStringParser::Clear()
{
    if (m_buffer == NULL)
        return;
    free(m_buffer);
    m_buffer = NULL;
    m_argv = NULL;
    m_argc = 0;
}

int CStringParser::Split(const char* line, const CParseOptions& options)
{
    Clear();
    if (line == NULL)
        return 0;
    int nPointers = 0, nBytes = 0;
    Parse(line, options, nPointers, nBytes, NULL, NULL);
    void* block = malloc((size_t)nBytes + (size_t)nPointers * sizeof(char*));
    if (block == NULL)
        return 0;
    m_buffer = block;
    m_argv = static_cast<char**>(block);
    Parse(line, options, nPointers, nBytes, m_argv, reinterpret_cast<char*>(m_argv + nPointers));
    m_argc = nPointers - 1;
    return m_argc;
}

void CStringParser::Parse(const char* line, const CParseOptions& options, int& nPointers, int& nBytes,
                          char** argv, char* args)
{
    assert((argv == NULL) == (args == NULL));
    nBytes = 0;
    nPointers = 1;
    FieldWriter out(argv, args, nPointers, nBytes);
    if (line == NULL || line[0] == '\0') {
        out.Finish();
        return;
    }
    const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
    const unsigned char quote = options.m_quote;
    const unsigned char escape = options.m_escape;
    const unsigned char delimiter = options.m_delimiter;
    // The characters that the rules below act on; runs of all the others
    // are copied whole.
    unsigned char special[256];
    memset(special, 0, sizeof special);
    special[0] = 1;
    special[delimiter] = 1;
    special[quote] = 1;
    special[escape] = 1;
    int quoted = 0;
    size_t pos = 0;
    out.Begin();
    for (;;) {
        unsigned char c = text[pos];
        if (!special[c]) {
            size_t end = pos + 1;
            while (!special[text[end]])
                end++;
            out.CopyRun(text + pos, end - pos);
            pos = end;
            c = text[pos];
        }
        if (escape != 0 && c == escape) {
            int run = 0;
            while (text[pos] == escape) {
                run++;
                pos++;
            }
            c = text[pos];
            if (quote != 0 && c == quote) {
                for (int i = 0; i < run / 2; i++)
                    out.Copy(escape);
                if (run % 2 != 0) {
                    // An escaped quote is plain data.
                    out.Copy(quote);
                    pos++;
                    continue;
                }
            } else {
                for (int i = 0; i < run; i++)
                    out.Copy(escape);
            }
        }
        if (quote != 0 && c == quote) {
            if (quoted && text[pos + 1] == quote) {
                out.Copy(quote);
                pos += 2;
                continue;
            }
            quoted = !quoted;
            if (options.m_keepQuotes)
                out.Copy(quote);
            pos++;
            continue;
        }
        if (c == '\0') {
            out.End();
            break;
        }
        if (!quoted && c == delimiter) {
            out.End();
            pos++;
            if (options.m_collapseDelimiters) {
                while (text[pos] == delimiter)
                    pos++;
            }
            if (text[pos] == '\0') {
                if (!options.m_ignoreTrailingDelimiter) {
                    out.Begin();
                    out.End();
                }
                break;
            }
            out.Begin();
            continue;
        }
        out.Copy(c);
        pos++;
    }
    out.Finish();
}

void CStringParser::Dump() const
{
    printf("Count of args = %d\n", m_argc);
    for (int i = 0; i < m_argc; i++)
        printf("Arg[%d] = <%s>\n", i, m_argv[i]);
}
