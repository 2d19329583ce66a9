#include "game/defs/definition_reader.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "game/defs/skip_comment.h"

#include <algorithm>
#include <cstdio>

namespace VDR {

using orvascoEngine::CErrorLog;

namespace {

// The words of a UTF-8 line shown in its message: enough to find the line by.
constexpr std::size_t kMaxShownCharacters = 16;

// A file's name inside the game's folder, from its normal form (the form the chain keys it by).
std::string GameFileName(const std::string& key)
{
    const std::string base = orvascoEngine::GetBaseFolder();
    return key.compare(0, base.size(), base) == 0 ? key.substr(base.size()) : key;
}

} // namespace

int ReadDefinitionText(const std::string& name, std::string* text) { return ReadDefinitionText(name, text, nullptr); }

int ReadDefinitionText(const std::string& name, std::string* text, std::vector<std::size_t>* lineStarts)
{
    text->clear();
    if (lineStarts)
        lineStarts->clear();
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    int r = file.Read(name);
    std::string line;
    // A file saved as UTF-8 reads on as CP932, its words as other characters: its first line
    // that shows it is said. One that starts with a byte-order mark is left to the grammar,
    // which stops there and says so.
    bool encodingSaid = false;
    for (std::size_t number = 1; file.ReadLine(&line) == 0; ++number) {
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            encodingSaid = true;
        if (!encodingSaid) {
            const std::size_t at = orvascoEngine::FindUtf8NotCp932(line);
            if (at != std::string::npos) {
                encodingSaid = true;
                CErrorLog::Instance().Out("text file \"%s\", line %zu, column %zu: \"%s\" is UTF-8, not Shift-JIS; the "
                                          "file is read as Shift-JIS and its text shows as other characters",
                                          name.c_str(), number, at + 1,
                                          orvascoEngine::Utf8WordAsSjis(line, at, kMaxShownCharacters).c_str());
            }
        }
        if (lineStarts)
            lineStarts->push_back(text->size());
        *text += line;
    }
    file.Close();
    return r;
}

void DefinitionTextPosition(const std::vector<std::size_t>& lineStarts, std::size_t offset, std::size_t* line,
                            std::size_t* column)
{
    // The last line starting at or before the offset; empty lines share their start with the next.
    auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    const std::size_t index = after == lineStarts.begin() ? 0 : static_cast<std::size_t>(after - lineStarts.begin()) - 1;
    const std::size_t start = lineStarts.empty() ? 0 : lineStarts[index];
    *line = index + 1;
    *column = offset - start + 1;
}

std::string CDefinitionPlace::Describe(std::size_t offsetInPiece) const
{
    const std::size_t at = offset + offsetInPiece;
    std::size_t line = 1, column = at + 1;
    if (lineStarts)
        DefinitionTextPosition(*lineStarts, at, &line, &column);
    char where[64];
    std::snprintf(where, sizeof where, ", line %zu, column %zu", line, column);
    return "file \"" + file + "\"" + where;
}

std::string DescribeParseStop(const CDefinitionPlace& place, const CParseStop& stop, const std::string& what)
{
    const std::size_t at = place.offset + stop.offset;
    std::size_t line = 1, column = at + 1;
    if (place.lineStarts)
        DefinitionTextPosition(*place.lineStarts, at, &line, &column);
    char where[64];
    std::snprintf(where, sizeof where, " stopped at line %zu, column %zu", line, column);
    std::string text = what + where;
    if (stop.openComment)
        text += ": the comment \"<!--\" there is not closed by \"-->\"";
    else if (stop.byteOrderMark)
        text += " at a UTF-8 byte-order mark: the file is not Shift-JIS";
    else
        text += (stop.word.empty() ? std::string(" at the end of the text") : " at \"" + stop.word + "\"") +
            (stop.expected.empty() ? std::string() : ": expected " + stop.expected);
    return text + "; what follows was not read" + (stop.unread.empty() ? std::string() : ": " + stop.unread);
}

void LogParseStop(const char* kind, const CDefinitionPlace& place, const CParseStop& stop, const std::string& what)
{
    const std::string text = DescribeParseStop(place, stop, what);
    if (place.file.empty())
        CErrorLog::Instance().Out("%s: %s", kind, text.c_str());
    else
        CErrorLog::Instance().Out("%s file \"%s\": %s", kind, place.file.c_str(), text.c_str());
}

void LogParseStop(const char* kind, const CDefinitionPlace& place, std::size_t offsetInPiece, const std::string& what)
{
    CParseStop stop;
    stop.offset = offsetInPiece;
    stop.word = "";
    LogParseStop(kind, place, stop, what);
}

void LogDefinitionStop(const char* kind, const std::string& name, const std::vector<std::size_t>& lineStarts,
                       const CParseStop& stop)
{
    LogParseStop(kind, CDefinitionPlace{name, &lineStarts, 0}, stop);
}

std::vector<std::size_t> TextLineStarts(const std::string& text)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

bool CIncludeChain::Enter(const char* kind, const std::string& name)
{
    if (Depth() == 0) {
        m_filesInLoad = 0;
        m_loadRefusalLogged = false;
    }
    // Names are compared in their normal form, so "a\b" and "a/b" are one file.
    std::string key = orvascoEngine::NormalizePath(name);
    bool open = false;
    for (const std::string& entry : m_open)
        open = open || entry == key;
    if (open)
        return Refuse(kind, key, "already open");
    if (Depth() >= kMaxIncludeDepth)
        return Refuse(kind, key, "too deep");
    if (m_filesInLoad >= kMaxFilesPerLoad)
        return RefuseForLoad(kind, key);
    m_open.push_back(key);
    m_names.push_back(name);
    m_openKeys.emplace_back();
    ++m_filesInLoad;
    return true;
}

bool CIncludeChain::RefuseForLoad(const char* kind, const std::string& key)
{
    if (!m_loadRefusalLogged) {
        m_loadRefusalLogged = true;
        CErrorLog::Instance().Out("%s file \"%s\" not read: the load of \"%s\" has read %d files; the rest of it "
                                  "is skipped",
                                  kind, GameFileName(key).c_str(), GameFileName(m_open.front()).c_str(), m_filesInLoad);
    }
    return false;
}

namespace {

// Where the includer's text names the file key, as "\"file\", line l, column c" of the value;
// just the includer's name when no attribute value there names it. The file is read again:
// a refusal is rare, and no loader has to hand its text and place over for it.
std::string WhereNamed(const std::string& includer, const std::string& key)
{
    // Built by appending: GCC 12 takes `"x" + std::string(...)` here for an overlapping copy.
    std::string where(1, '"');
    where += GameFileName(orvascoEngine::NormalizePath(includer));
    where += '"';
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    if (file.Read(includer) != 0)
        return where;
    const std::string fileName = orvascoEngine::GetFileName(key);
    std::string line;
    for (std::size_t number = 1; file.ReadLine(&line) == 0; ++number) {
        for (std::size_t at = line.find("=\""); at != std::string::npos; at = line.find("=\"", at + 2)) {
            const std::size_t end = line.find('"', at + 2);
            if (end == std::string::npos)
                break;
            std::string value = line.substr(at + 2, end - at - 2);
            TrimValueEnd(&value);
            value.erase(0, value.find_first_not_of(" \t"));
            // Only a value ending in the same file name is put into its normal form.
            if (orvascoEngine::GetFileName(value) != fileName || orvascoEngine::NormalizePath(value) != key)
                continue;
            char place[64];
            std::snprintf(place, sizeof place, ", line %zu, column %zu", number, at + 3);
            return where + place;
        }
    }
    return where;
}

} // namespace

std::string CIncludeChain::IncludedAt() const
{
    if (m_names.size() < 2)
        return std::string();
    return ", named in " + WhereNamed(m_names[m_names.size() - 2], m_open.back());
}

bool CIncludeChain::Refuse(const char* kind, const std::string& key, const char* reason)
{
    // The refused name comes first: a long chain is cut at the log's line length.
    std::string chain;
    for (const std::string& entry : m_open)
        chain += (chain.empty() ? "" : " > ") + GameFileName(entry);
    std::string named;
    if (!m_names.empty()) {
        named = ", named in ";
        named += WhereNamed(m_names.back(), key);
    }
    CErrorLog::Instance().Out("%s file \"%s\" not included (%s)%s; open: %s", kind, GameFileName(key).c_str(), reason,
                              named.c_str(), chain.c_str());
    return false;
}

bool CIncludeChain::EnterOnce(const char* kind, const std::string& name, const std::string& variant)
{
    if (Depth() == 0) {
        m_filesInLoad = 0;
        m_loadRefusalLogged = false;
    }
    // The name part is the normal form, as Enter compares it; a 0 byte cannot be in a name.
    std::string readKey = orvascoEngine::NormalizePath(name);
    readKey += '\0';
    readKey += variant;
    // An open file goes on to Enter, which logs the cycle. A pair read already would add
    // nothing: skipped without a word, as a file that two others include is.
    bool open = false;
    for (const std::string& entry : m_openKeys)
        open = open || entry == readKey;
    if (!open && m_read.count(readKey))
        return false;
    if (!open && m_filesInLoad >= kMaxFilesPerLoad)
        return RefuseForLoad(kind, orvascoEngine::NormalizePath(name));
    if (!Enter(kind, name))
        return false;
    m_openKeys.back() = readKey;
    m_read.insert(readKey);
    return true;
}

void CIncludeChain::Unread()
{
    if (!m_openKeys.empty())
        m_read.erase(m_openKeys.back());
}

} // namespace VDR
