// The status file grammar: the fifteen growth tables.
#include "engine/core/error_log.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/defs/definition_reader.h"
#include "game/data/fund_grammar.h"
#include "game/data/keyword_symbols.h"
#include "game/data/keyword_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// Carries values between the grammar's actions during one parse: the matched type and level are
// written here first, and the closing tag of a level stores them.
struct StatusParseState {
    CCharaDatabase* database = nullptr;
    std::int32_t type = -1;
    CGrowthEntry entry;
};

struct CStatusParser : sp::grammar<CStatusParser> {
    explicit CStatusParser(StatusParseState& state) : state(state) {}

    // A reference, so the state must outlive the parser; ParseStatusText declares the state first
    // for that reason.
    StatusParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, growth, growthInfo;
        KeywordTable growthKeys;
        fund_grammar fund;

        // The fund grammar is bound to the increments inside the shared entry. The entry is
        // therefore reset by assignment and stays the same object for the whole parse.
        explicit definition(const CStatusParser& self) : fund(self.state.entry.increments)
        {
            using namespace sp;
            StatusParseState& s = self.state;
            FillKeywordSymbols(growthKeys, GrowthTypeKeys);
            // Runs when the lv number matches, before the fund values are read, so increments of
            // the level before do not carry over into this one.
            auto beginEntry = [&s](int level) {
                s.entry = CGrowthEntry();
                s.entry.level = level;
            };
            // Runs at the closing tag, when level and increments are complete. A type without a
            // table is passed over and parsing goes on.
            auto addEntry = [&s](const char*, const char*) {
                // Several "<growth" elements of one type merge into its table.
                if (CGrowthTable* table = s.database->GrowthTable(s.type))
                    table->Insert(s.entry);
            };

            file = !declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            root = str_p("<status>") >> *growth >> str_p("</status>");
            // The type is stored before the first growthinfo is read, because addEntry picks its
            // table by it. An element without any growthinfo still matches and inserts nothing.
            growth = str_p("<growth") >> str_p("type=\"") >> growthKeys[([&s](std::int32_t k) { s.type = k; })] >>
                     ch_p('"') >> ch_p('>') >> *growthInfo >> str_p("</growth>");
            growthInfo = str_p("<growthinfo") >> str_p("lv=\"") >> int_p[beginEntry] >> ch_p('"') >> ch_p('>') >>
                         fund >> str_p("</growthinfo>")[addEntry];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Entries go into the database as they are matched, so a false result can leave the levels before
// the stop inserted. The stop offset is set on success too.
bool ParseStatusText(CCharaDatabase* database, const std::string& text, size_t* stop)
{
    StatusParseState state;
    state.database = database;
    CStatusParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    return info.full;
}

// Returns 0 when the whole text matched, 1 when the file could not be read and 2 when the grammar
// stopped early. After 1 the database is unchanged.
int LoadStatusFile(CCharaDatabase* database, const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("status file %s cannot be read", path.c_str());
        return 1;
    }
    CParseWatch watch(text);
    size_t stop = 0;
    if (!ParseStatusText(database, text, &stop)) {
        LogDefinitionStop("status", path, lineStarts, watch.Stop(stop));
        return 2;
    }
    return 0;
}

} // namespace VDR
