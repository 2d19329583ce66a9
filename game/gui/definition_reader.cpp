#include "game/gui/definition_reader.h"

#include "engine/core/error_log.h"
#include "engine/files/data_file.h"

namespace VDR {

using orvascoEngine::CErrorLog;

int ReadDefinitionText(const std::string& name, std::string* text)
{
    text->clear();
    orvascoEngine::CDataFile file;
    int r = file.Read(name);
    std::string line;
    while (file.ReadLine(&line) == 0)
        *text += line;
    file.Close();
    return r;
}

void LogDefinitionStop(const char* kind, const std::string& name, std::size_t offset)
{
    CErrorLog::Instance().Out("%s file \"%s\": parse stopped at offset %zu", kind, name.c_str(), offset);
}

bool CIncludeChain::Enter(const char* kind, const std::string& name)
{
    // Names are compared in their normal form, so "a\b" and "a/b" are one file.
    std::string key = orvascoEngine::NormalizePath(name);
    bool open = false;
    for (const std::string& entry : m_open)
        open = open || entry == key;
    if (!open && Depth() < kMaxIncludeDepth) {
        m_open.push_back(key);
        return true;
    }
    // The refused name comes first: a long chain is cut at the log's line length.
    std::string chain;
    for (const std::string& entry : m_open)
        chain += (chain.empty() ? "" : " > ") + entry;
    CErrorLog::Instance().Out("%s file \"%s\" not included (%s); open: %s", kind, key.c_str(),
                              open ? "already open" : "too deep", chain.c_str());
    return false;
}

} // namespace VDR
