// The common frame of every definition file: the whole file is read through CDataFile and its
// lines are joined without separators into one string, on which a file kind's grammar runs up
// to the first NUL byte. Includes go through a CIncludeChain so that a file that reaches itself
// again, or a chain deeper than kMaxIncludeDepth, is skipped with one log line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VDR {

// Reads the named data file and joins its lines (CR LF or LF removed); returns the result of
// CDataFile::Read (0 read; otherwise text is empty).
int ReadDefinitionText(const std::string& name, std::string* text);
// The same, also giving where each line starts in the joined text (for line and column in logs).
int ReadDefinitionText(const std::string& name, std::string* text, std::vector<std::size_t>* lineStarts);
// Line and column, both from 1, of an offset in a joined text with those line starts (one
// line when there are none).
void DefinitionTextPosition(const std::vector<std::size_t>& lineStarts, std::size_t offset, std::size_t* line,
                            std::size_t* column);

// Where a piece of a definition file's joined text lies (a condition, a script inside a
// battle list), so that the piece's own grammar can name the file, line and column.
struct CDefinitionPlace {
    std::string file;
    const std::vector<std::size_t>* lineStarts = nullptr;  // null: one line
    std::size_t offset = 0;                                // of the piece's first byte

    // "file \"name\", line l, column c" for an offset inside the piece.
    std::string Describe(std::size_t offsetInPiece) const;
};

// Logs a definition file whose text did not match to its end, naming the line and column of
// the offset in its joined text (lineStarts from ReadDefinitionText).
void LogDefinitionStop(const char* kind, const std::string& name, const std::vector<std::size_t>& lineStarts,
                       std::size_t offset);

// The files of one loader that are open in the current include chain.
class CIncludeChain {
public:
    static constexpr int kMaxIncludeDepth = 16;

    // True when name may be loaded now (it is then entered); false when it is open already
    // or the chain is full, which is logged with the chain.
    bool Enter(const char* kind, const std::string& name);
    // Leaves the file entered last.
    void Leave() { m_open.pop_back(); }
    int Depth() const { return static_cast<int>(m_open.size()); }

private:
    std::vector<std::string> m_open;
};

// Enters a file into a chain for the life of the scope.
class CIncludeScope {
public:
    CIncludeScope(CIncludeChain& chain, const char* kind, const std::string& name)
        : m_chain(chain), m_entered(chain.Enter(kind, name))
    {
    }
    ~CIncludeScope()
    {
        if (m_entered)
            m_chain.Leave();
    }
    CIncludeScope(const CIncludeScope&) = delete;
    CIncludeScope& operator=(const CIncludeScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    CIncludeChain& m_chain;
    bool m_entered;
};

} // namespace VDR
