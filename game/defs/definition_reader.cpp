#include "game/defs/definition_reader.h"

#include "engine/core/error_log.h"
#include "engine/files/data_file.h"

#include <algorithm>
#include <cstdio>

namespace VDR {

using orvascoEngine::CErrorLog;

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
    while (file.ReadLine(&line) == 0) {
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
    else
        text += (stop.word.empty() ? std::string(" at the end of the text") : " at \"" + stop.word + "\"") +
            (stop.expected.empty() ? std::string() : ": expected " + stop.expected);
    return text + "; what follows was not read";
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
                                  kind, key.c_str(), m_open.front().c_str(), m_filesInLoad);
    }
    return false;
}

bool CIncludeChain::Refuse(const char* kind, const std::string& key, const char* reason)
{
    // The refused name comes first: a long chain is cut at the log's line length.
    std::string chain;
    for (const std::string& entry : m_open)
        chain += (chain.empty() ? "" : " > ") + entry;
    CErrorLog::Instance().Out("%s file \"%s\" not included (%s); open: %s", kind, key.c_str(), reason, chain.c_str());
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
