#include "game/app/config_store.h"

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
    CConfigParser(CConfigStore& table, std::int32_t& counter) : table(table), counter(counter) {}

    CConfigStore& table;
    std::int32_t& counter;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, config, entry, idAttribute, srcAttribute;

        explicit definition(const CConfigParser& self)
        {
            using namespace sp;
            CConfigStore& table = self.table;
            std::int32_t& counter = self.counter;
            auto resetCounter = [&counter](const char*, const char*) { counter = 0; };
            auto nextKey = [&counter](const char*, const char*) { ++counter; };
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
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            config = str_p("<config>")[resetCounter] >> *entry >> str_p("</config>");
            entry = str_p("<confinfo") >> idAttribute >> srcAttribute >> str_p("/>")[nextKey];
            idAttribute = str_p("id=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[addKey]] >> ch_p('"');
            srcAttribute = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool ParseConfig(CConfigStore* table, const std::string& text)
{
    std::int32_t counter = 0;
    CConfigParser parser(*table, counter);
    // The text ends at its first 0 byte.
    sp::parse_info<const char*> info = sp::parse(text.c_str(), parser, skip_comment());
    return info.full;
}

void LoadConfig(CConfigStore* table, const std::string& fileName)
{
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    file.Read(fileName);
    std::string text;
    std::string line;
    while (file.ReadLine(&line) == 0)
        text += line;
    file.Close();
    ParseConfig(table, text);
}

} // namespace VDR
