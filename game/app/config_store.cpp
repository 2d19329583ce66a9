#include "game/app/config_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "engine/files/data_file.h"
#include "game/defs/skip_comment.h"

namespace VDR {

std::string CConfigStore::Get(const std::string& key) const
{
    return GetById(m_names.Find(key));
}

std::string CConfigStore::GetById(std::int32_t id) const
{
    auto it = m_values.find(id);
    return it == m_values.end() ? std::string() : it->second;
}

void CConfigStore::Clear()
{
    m_values.clear();
    m_names.Clear();
}

CConfigStore& ConfigStore()
{
    static CConfigStore table;
    return table;
}

namespace {

namespace sp = boost::spirit::classic;

// <?xml ... ?> <config> <confinfo id="KEY" src="VALUE"/> ... </config>
struct CConfigParser : sp::grammar<CConfigParser> {
    CConfigParser(CConfigStore& table, std::int32_t& counter, const char*& reached)
        : table(table), counter(counter), reached(reached)
    {
    }

    CConfigStore& table;
    std::int32_t& counter;
    // The end of the last whole piece read (declaration, "<config>", entry).
    const char*& reached;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, config, entry, idAttribute, srcAttribute;

        explicit definition(const CConfigParser& self)
        {
            using namespace sp;
            CConfigStore& table = self.table;
            std::int32_t& counter = self.counter;
            const char*& reached = self.reached;
            auto resetCounter = [&counter, &reached](const char*, const char* last) {
                counter = 0;
                reached = last;
            };
            auto nextKey = [&counter, &reached](const char*, const char* last) {
                ++counter;
                reached = last;
            };
            auto pieceEnd = [&reached](const char*, const char* last) { reached = last; };
            auto addKey = [&table, &counter](const char* first, const char* last) {
                std::string key(first, last);
                TrimValueEnd(&key);
                table.AddKey(key, counter);
            };
            auto setValue = [&table, &counter](const char* first, const char* last) {
                std::string value(first, last);
                TrimValueEnd(&value);
                table.SetValue(counter, value);
            };

            file = declaration >> config;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>")[pieceEnd];
            config = str_p("<config>")[resetCounter] >> *entry >> str_p("</config>");
            entry = str_p("<confinfo") >> idAttribute >> srcAttribute >> str_p("/>")[nextKey];
            idAttribute = str_p("id=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[addKey]] >> ch_p('"');
            srcAttribute = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

namespace {

// The parse over joined text; *stop is the offset where it ended.
bool ParseConfigText(CConfigStore* table, const std::string& text, std::size_t* stop)
{
    std::int32_t counter = 0;
    const char* reached = text.c_str();
    CConfigParser parser(*table, counter, reached);
    // The text ends at its first 0 byte.
    sp::parse_info<const char*> info = ParseDefinition(text.c_str(), parser);
    // A literal that fails part way keeps what it matched: the stop is after the last whole
    // piece (or after "</config>"), then past the blanks and comments that follow it.
    if (info.hit)
        reached = info.stop;
    const char* end = text.c_str() + std::strlen(text.c_str());
    reached = sp::parse(reached, end, *skip_comment()).stop;
    *stop = static_cast<std::size_t>(reached - text.c_str());
    return info.full;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// One line saying where the reading of a damaged key file stopped: its line and column (from
// 1, in the file as written) and the word there. Every data file is found through this file,
// so without it the screen stays black and every loader after it fails on an empty name.
void LogConfigStop(const std::string& fileName, const std::string& text, const std::vector<std::size_t>& lineStarts,
                   std::size_t stop)
{
    const std::size_t at = std::min(stop, text.size());
    // The line of that offset: the last one starting at or before it.
    auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), at);
    const std::size_t index =
        after == lineStarts.begin() ? 0 : static_cast<std::size_t>(after - lineStarts.begin()) - 1;
    const std::size_t lineStart = lineStarts.empty() ? 0 : lineStarts[index];
    const std::size_t lineEnd = index + 1 < lineStarts.size() ? lineStarts[index + 1] : text.size();
    // The word: up to a blank or the line's end, at most 32 bytes, whole double-byte characters.
    std::size_t end = at;
    while (end < lineEnd && text[end] != '\0' && !IsBlank(text[end]) && end - at < 32) {
        const bool lead = orvascoEngine::IsSjisLeadByte(static_cast<unsigned char>(text[end]));
        if (lead && end + 1 >= lineEnd)
            break;
        end += lead ? 2 : 1;
    }
    std::string word = "the end of the file";
    if (at < text.size() && text[at] != '\0') {
        word.assign(1, '"');
        word.append(text, at, end - at);
        word += '"';
    }
    orvascoEngine::CErrorLog::Instance().Out(
        "key table \"%s\": reading stopped at line %zu, column %zu, at %s; no key from there on is read",
        fileName.c_str(), index + 1, at - lineStart + 1, word.c_str());
}

} // namespace

bool ParseConfig(CConfigStore* table, const std::string& text)
{
    std::size_t stop = 0;
    return ParseConfigText(table, text, &stop);
}

void LoadConfig(CConfigStore* table, const std::string& fileName)
{
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    const int read = file.Read(fileName);
    std::string text;
    std::string line;
    std::vector<std::size_t> lineStarts;
    while (file.ReadLine(&line) == 0) {
        lineStarts.push_back(text.size());
        text += line;
    }
    file.Close();
    std::size_t stop = 0;
    if (!ParseConfigText(table, text, &stop) && read == 0)
        LogConfigStop(fileName, text, lineStarts, stop);
}

} // namespace VDR
