// The common frame of every definition file: the whole file is read through CDataFile and its
// lines are joined without separators into one string, on which a file kind's grammar runs up
// to the first NUL byte. Includes go through a CIncludeChain so that a file that reaches itself
// again, or a chain deeper than kMaxIncludeDepth, is skipped with one log line. Every load stops
// one outermost load after kMaxFilesPerLoad files: a file that includes the next one several
// times would otherwise read the last one fan-out ^ depth times. Loaders whose second read of a
// file adds nothing also read each (file, prefix) pair once.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "game/defs/parse_watch.h"

namespace VDR {

// Coordinates and radii read from definition files (a sprite's rectangle and anchor, a ring
// menu's place and radius) are held to this far either side of 0: far past any plane
// (kMaxImageSide) or screen, so no real file changes, while the sums and differences of a few
// of them (a sprite's width less its anchor, a ring item around its centre) stay inside int.
inline constexpr int kMaxDefinitionCoordinate = 1 << 20;
inline int BoundDefinitionCoordinate(int value)
{
    return value < -kMaxDefinitionCoordinate ? -kMaxDefinitionCoordinate
                                             : value > kMaxDefinitionCoordinate ? kMaxDefinitionCoordinate : value;
}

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

// The one report of a parse that stopped short, for every grammar: the kind of file, its name,
// what stopped, the line and column (from 1) where the grammar failed, the word there and what
// was expected, as
// "<kind> file \"name\": <what> stopped at line l, column c at \"word\": expected <what it
// takes>; what follows was not read". A comment left open there is said so in place of the
// expectation. A piece of a file (a map script, an effect) names itself as what; a text from no
// file (an empty place.file) is reported as "<kind>: <what> stopped at ...".
void LogParseStop(const char* kind, const CDefinitionPlace& place, const CParseStop& stop,
                  const std::string& what = "parse");
// The same, from Spirit's stop alone (no word, no expectation): for a parse run without a watch.
void LogParseStop(const char* kind, const CDefinitionPlace& place, std::size_t offsetInPiece,
                  const std::string& what = "parse");
// LogParseStop of a whole definition file whose text did not match to its end (lineStarts from
// ReadDefinitionText).
void LogDefinitionStop(const char* kind, const std::string& name, const std::vector<std::size_t>& lineStarts,
                       const CParseStop& stop);
// The text of that report, without the kind and file ("parse stopped at line l, column c at ...").
std::string DescribeParseStop(const CDefinitionPlace& place, const CParseStop& stop,
                              const std::string& what = "parse");
// Where the lines of a text start, counting its own line feeds (for a text read from no file).
std::vector<std::size_t> TextLineStarts(const std::string& text);

// The files of one loader that are open in the current include chain, and, for a loader that
// reads each file once, the files its target has read.
class CIncludeChain {
public:
    static constexpr int kMaxIncludeDepth = 16;
    // How many files one outermost load may enter. A fan-out of includes reads the files it
    // reaches fan-out ^ depth times, and prefixes make every path through it a new (file,
    // prefix) pair, so neither the depth nor reading each pair once is bound enough; the
    // sample game's largest load reads three files.
    static constexpr int kMaxFilesPerLoad = 256;

    // True when name may be loaded now (it is then entered); false when it is open already
    // or the chain is full, which is logged with the chain, and false for every file past
    // kMaxFilesPerLoad in one outermost load (logged once per load, with the refused file and
    // the outermost one).
    bool Enter(const char* kind, const std::string& name);
    // Enter for a target that a second read of the same file under the same prefix would not
    // change (every name keeps its first record). Also false, quietly, for a (name, variant)
    // pair this target has read already, and false for every file past kMaxFilesPerLoad in one
    // outermost load (logged once per load, with the refused file and the outermost one).
    bool EnterOnce(const char* kind, const std::string& name, const std::string& variant);
    // The file entered last counts as not read (it could not be read; a later load may try it).
    void Unread();
    // Forgets which files were read (the target was emptied).
    void ForgetRead() { m_read.clear(); }
    // Leaves the file entered last.
    void Leave()
    {
        m_open.pop_back();
        m_names.pop_back();
        m_openKeys.pop_back();
    }
    int Depth() const { return static_cast<int>(m_open.size()); }
    // Where the file that includes the one entered last names it (", named in \"file\", line l,
    // column c", as a refusal says it); empty when no file of the chain includes it.
    std::string IncludedAt() const;
    // Whether the outermost load under way (or the last one) has skipped a file for its count.
    bool LoadCut() const { return m_loadRefusalLogged; }

private:
    // Logs that key is refused for reason, with the place that names it in the file that
    // includes it and the open chain, as the game names the files; false.
    bool Refuse(const char* kind, const std::string& key, const char* reason);
    // Logs, once per outermost load, that key is refused for the load's count of files; false.
    bool RefuseForLoad(const char* kind, const std::string& key);

    std::vector<std::string> m_open;
    // For each open file, its name as it was given (the includer's file is read again by it
    // to find the include that a refusal names).
    std::vector<std::string> m_names;
    // For each open file, its key among the files read (empty when entered by Enter).
    std::vector<std::string> m_openKeys;
    std::set<std::string> m_read;
    // Files read by the outermost load under way, and whether it has logged its refusal.
    int m_filesInLoad = 0;
    bool m_loadRefusalLogged = false;
};

// Enters a file into a chain for the life of the scope.
class CIncludeScope {
public:
    CIncludeScope(CIncludeChain& chain, const char* kind, const std::string& name)
        : m_chain(chain), m_entered(chain.Enter(kind, name))
    {
    }
    // Through CIncludeChain::EnterOnce.
    CIncludeScope(CIncludeChain& chain, const char* kind, const std::string& name, const std::string& variant)
        : m_chain(chain), m_entered(chain.EnterOnce(kind, name, variant))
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
    // CIncludeChain::IncludedAt of the file this scope entered.
    std::string IncludedAt() const { return m_entered ? m_chain.IncludedAt() : std::string(); }
    // The file could not be read: a later load may try it again.
    void Unread()
    {
        if (m_entered)
            m_chain.Unread();
    }

private:
    CIncludeChain& m_chain;
    bool m_entered;
};

} // namespace VDR
