// The scenario file grammar.
#include <memory>

#include "engine/core/error_log.h"
#include "game/data/scenario_table.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// Working state shared by the grammar's actions, which write through a reference because Spirit
// handles the grammar object as const. text holds the latest quoted value; the next value
// overwrites it, so an action has to use it before then.
struct ScenarioParseState {
    CScenarioTable* table = nullptr;
    CIncludeChain* chain = nullptr;
    // The entry being read; held here when its id was filed already.
    CScenarioEntry* current = nullptr;
    std::unique_ptr<CScenarioEntry> orphan;
    std::int32_t kind = 0;
    std::string text;
};

// Actions run while the text is being matched and are not undone when a later part fails, which is
// why scenarios read before a syntax error stay in the table.
struct CScenarioParser : sp::grammar<CScenarioParser> {
    explicit CScenarioParser(ScenarioParseState& state) : state(state) {}

    ScenarioParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, include, scenario, title, expert, step, event, chara, value;

        explicit definition(const CScenarioParser& self)
        {
            using namespace sp;
            ScenarioParseState& s = self.state;
            auto setText = [&s](const char* a, const char* b) { s.text = DefinitionValue(a, b); };
            // current is taken before Insert, because Insert empties entry on success. With a
            // repeated id the new entry moves into orphan, so the actions that follow still have
            // an object to fill, but its contents do not reach the table.
            auto beginScenario = [&s](const char*, const char*) {
                auto entry = std::make_unique<CScenarioEntry>();
                entry->id = s.table->AddName(s.text);
                s.current = entry.get();
                if (!s.table->Insert(entry))
                    s.orphan = std::move(entry);  // the first entry of the id stays filed
            };
            auto setKind = [&s](std::int32_t kind) {
                return [&s, kind](const char*, const char*) { s.kind = kind; };
            };
            // The number is the step count before the push, so the first step gets 0 and the third
            // gets 2. The same number is the key of the step's file.
            auto addStep = [&s](const char*, const char*) {
                auto number = static_cast<std::int32_t>(s.current->steps.size());
                s.current->steps.push_back({s.kind, number});
                s.current->stepFiles[number] = s.text;
            };
            auto addChara = [&s](const char*, const char*) {
                s.current->eventCharacters.insert(GlobalTables().charaIds.Find(s.text));
            };
            // The included file is parsed at this point with a state of its own, so s.text and
            // s.current stay as they are. Its result is dropped: the outer parse goes on even when
            // the include fails.
            auto loadInclude = [&s](const char*, const char*) { LoadScenarioFileIn(s.table, s.text, s.chain); };

            // lexeme_d turns skipping off, so blanks within the value are kept. The action covers
            // only the part before the closing quote.
            value = lexeme_d[(*(anychar_p - ch_p('"')))[setText]] >> ch_p('"');
            file = !declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            root = str_p("<game>") >> *(include | scenario) >> str_p("</game>");
            include = str_p("<include") >> str_p("src=\"") >> value >> str_p("/>")[loadInclude];
            // beginScenario hangs on the closing bracket, when the id is known, and must run
            // before title, expert, step and event, whose actions write through current.
            scenario = str_p("<scenario") >> str_p("id=\"") >> value >> str_p(">")[beginScenario] >> title >>
                       !expert >> *step >> !event >> str_p("</scenario>");
            title = str_p("<title") >> str_p("no=\"") >> int_p[([&s](int v) { s.current->chapter = v; })] >>
                    ch_p('"') >> ch_p('>') >>
                    lexeme_d[(*(anychar_p - str_p("</title>")))[([&s](const char* a, const char* b) {
                        s.current->title = DefinitionValue(a, b);
                    })]] >>
                    str_p("</title>");
            // Without this tag both values keep their INT_MAX default.
            expert = str_p("<expert") >> str_p("normal=\"") >> int_p[([&s](int v) { s.current->normal = v; })] >>
                     ch_p('"') >> str_p("hard=\"") >> int_p[([&s](int v) { s.current->hard = v; })] >> ch_p('"') >>
                     str_p("/>");
            // "<edr" before "<ed": a literal matches the start of a longer tag name.
            step = (str_p("<adv")[setKind(kStepAdventure)] | str_p("<slg")[setKind(kStepMap)] |
                    str_p("<edr")[setKind(kStepEndingReturn)] | str_p("<ed")[setKind(kStepEnding)] |
                    str_p("<end")[setKind(kStepEnd)]) >>
                   str_p("src=\"") >> value >> str_p("/>")[addStep];
            event = str_p("<event>") >> *chara >> str_p("</event>");
            chara = str_p("<chara") >> str_p("id=\"") >> value >> str_p("/>")[addChara];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Adds to the table without clearing it. If no chain is passed, a local one serves the includes of
// this text. The stop offset is set on success too.
bool ParseScenarioText(CScenarioTable* table, const std::string& text, CIncludeChain* chain, size_t* stop)
{
    CIncludeChain own;
    ScenarioParseState state;
    state.table = table;
    state.chain = chain ? chain : &own;
    CScenarioParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    // full requires the whole text to be consumed, so other content after the closing game tag
    // gives false although the scenarios are already filed.
    return info.full;
}

int LoadScenarioFileIn(CScenarioTable* table, const std::string& path, CIncludeChain* chain)
{
    // scope has to outlive the parse below, since the includes met there go through the same
    // chain.
    CIncludeScope scope(*chain, "scenario", path);
    if (!scope.Entered())
        return 1;
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("scenario file %s cannot be read%s", path.c_str(),
                                                 scope.IncludedAt().c_str());
        return 1;
    }
    CParseWatch watch(text);
    size_t stop = 0;
    if (!ParseScenarioText(table, text, chain, &stop)) {
        LogDefinitionStop("scenario", path, lineStarts, watch.Stop(stop));
        return 2;
    }
    return 0;
}

// Starts a new chain for a load from the top; nested includes call LoadScenarioFileIn instead, so
// that they share it.
int LoadScenarioFile(CScenarioTable* table, const std::string& path)
{
    CIncludeChain chain;
    return LoadScenarioFileIn(table, path, &chain);
}

} // namespace VDR
