// Splits one line into fields at a delimiter, with optional quoting and
// escaping. A split costs one allocation: the field pointers followed by
// the fields' characters.
#ifndef GAMESIFTER_STRINGPARSER_H
#define GAMESIFTER_STRINGPARSER_H

#include <assert.h>
#include <stddef.h>

class CParseOptions {
public:
    CParseOptions(unsigned char delimiter, unsigned char quote, unsigned char escape,
                  unsigned char collapseDelimiters, unsigned char ignoreTrailingDelimiter,
                  unsigned char keepQuotes)
        : m_delimiter(delimiter), m_quote(quote), m_escape(escape),
          m_collapseDelimiters(collapseDelimiters),
          m_ignoreTrailingDelimiter(ignoreTrailingDelimiter), m_keepQuotes(keepQuotes)
    {
    }

    unsigned char m_delimiter;
    // 0: no quoting.
    unsigned char m_quote;
    // 0: no escape character.
    unsigned char m_escape;
    // A run of delimiters after a field counts as one.
    unsigned char m_collapseDelimiters;
    // A delimiter at the very end opens no empty last field.
    unsigned char m_ignoreTrailingDelimiter;
    // The quotes that open and close a quoted section stay in the field.
    unsigned char m_keepQuotes;
};

extern const CParseOptions TabDelimitedOptions;
extern const CParseOptions SemicolonDelimitedOptions;
extern const CParseOptions SpaceDelimitedOptions;
// The drivers file's lines.
extern const CParseOptions CommaDelimitedOptions;

class CStringParser {
public:
    CStringParser();
    virtual ~CStringParser();

    void Clear();
    // Replaces the previous result; a null line gives no fields. The field
    // texts live until the next Split or Clear.
    int Split(const char* line, const CParseOptions& options);

    char* GetAt(int nIndex) const
    {
        assert(m_argv != NULL && nIndex >= 0 && nIndex < m_argc);
        return m_argv[nIndex];
    }

    // Both passes of a split. With argv and args null it only counts: the
    // number of fields + 1 and the characters with one NUL per field. With
    // both set it also stores the pointers (then a null one) and the texts.
    static void Parse(const char* line, const CParseOptions& options, int& nPointers, int& nBytes,
                      char** argv, char* args);

    void Dump() const;

    void* m_buffer;
    char** m_argv;
    int m_argc;

private:
    CStringParser(const CStringParser&);
    CStringParser& operator=(const CStringParser&);
};

#endif
