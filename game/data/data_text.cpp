/*
 * Joins the lines of a definition file into one string for parsing, and keeps a list of open names
 * that stops endless includes. A name is entered before its file is read and left afterwards.
 * Leave drops the newest name, so each Enter that returned true needs one Leave, and a refused one
 * needs none.
 */
#include "game/data/data_text.h"

#include "engine/core/error_log.h"
#include "engine/files/data_file.h"

namespace VDR {

int ReadDataText(const std::string& name, std::string* text)
{
    text->clear();
    orvascoEngine::CDataFile file;
    int result = file.Read(name);
    std::string line;
    while (file.ReadLine(&line) == 0)
        *text += line;
    file.Close();
    return result;
}

bool CLoadChain::Enter(const std::string& name)
{
    // Names compare as the data-file reader resolves them.
    std::string key = orvascoEngine::NormalizePath(name);
    bool open = false;
    for (const std::string& n : m_open)
        open = open || n == key;
    // With 16 names open a seventeenth is refused; a repeated name is reported as already open
    // even then.
    if (open || m_open.size() >= kMaxDepth) {
        std::string chain;
        for (const std::string& n : m_open)
            chain += n + " > ";
        chain += key;
        orvascoEngine::CErrorLog::Instance().Out("include skipped (%s): %s",
                                                 open ? "already open" : "too deep", chain.c_str());
        return false;
    }
    m_open.push_back(key);
    return true;
}

void LogStoppedParse(const char* kind, const std::string& name, size_t offset, size_t size)
{
    orvascoEngine::CErrorLog::Instance().Out("%s file %s: parse stopped at offset %zu of %zu", kind, name.c_str(),
                                             offset, size);
}

} // namespace VDR
