// The battle-list grammar. Every element takes effect as it is matched, so a file cut short
// keeps what it read before the cut.
#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/data/keyword_symbols.h"
#include "game/adventure/script_keywords.h"
#include "game/data/scenario_table.h"
#include "game/data/train_grammar.h"
#include "game/defs/definition_reader.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/script/script_keywords.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;
using orvascoEngine::ref_ptr;

// What the grammar's actions share while one file is read.
struct BattleListRead {
    BattleListRead(CSlgBattleData& data, CSlgWorld& world) : data(data), world(world) {}

    CSlgBattleData& data;
    CSlgWorld& world;
    // Where a map script that stops is reported: the file, the joined text and its line starts.
    std::string file;
    // Start of the whole text. Actions subtract it from the start of their match to get an offset,
    // so the text must stay in place until the parse ends.
    const char* begin = nullptr;
    const std::vector<std::size_t>* lineStarts = nullptr;

    // Number for the next stored train block. It is reset once before the blocks, so those inside
    // an expert section and those outside share one numbering.
    int trainCounter = 0;
    CRosterRecord train;
    // The train grammar gets this address when it is built, so a new block resets the record by
    // assignment and the record never moves.
    CRosterRecord* trainTarget = &train;
    int expertLevel = -1;
    bool readExpert = false;
    // Next id to give out. The flag block and the id block both use it and each sets it back to 0
    // at its opening tag.
    int counter = 0;
    // The last quoted value read. The next one overwrites it, so an action at the end of an
    // element must use it before another value is matched.
    std::string name;
    bool hasInit = false;
    int init = 0;
    // Where the "<fun" element being read starts.
    std::size_t funAt = 0;
    // The condition list being filled and the world's setter of its active index.
    std::vector<std::unique_ptr<CSlgCondition>>* list = nullptr;
    void (CSlgWorld::*setIndex)(int) = nullptr;
    bool expertList = false;
    ref_ptr<CCommandList> function;

    bool FreshStart() { return world.IsFreshStart(); }

    // Read when the section's level is what the flag "VICTORY" and variable -3 give: 1 when
    // the flag is not 0 (an absent flag reads -1) and the expert condition is not switched off.
    void TestExpert()
    {
        // Without a progress store victoryZero is false, so the level comes out as 1 unless the
        // expert condition is switched off. With "VICTORY" at 0 it is 0, and a section of level 0
        // is read while one of level 1 is skipped.
        VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kCond);
        VDR_KEYWORD_HIT(g_expertWords, expertLevel);
        const CProgressStore* store = ProgressOf(world);
        const bool victoryZero = store && store->TestFlag("VICTORY", 0);
        const int t = !victoryZero && !world.ExpertSwitchedOff() ? 1 : 0;
        readExpert = expertLevel == t;
    }

    bool HardTestPasses()
    {
        // A missing store or scenario fails the test, so a "hard" index is then ignored and the
        // one from "init" stands.
        const CProgressStore* store = ProgressOf(world);
        if (!store || !world.scenario)
            return false;
        return orvascoEngine::IsValueReached(*world.scenario, store->Summary().ints[CProgressSummary::kProficiency]);
    }

    void BeginList(std::vector<std::unique_ptr<CSlgCondition>>* l, void (CSlgWorld::*setter)(int), bool expert)
    {
        // Must run at the list's opening tag, before its attributes and checks: SetIndex calls
        // through setIndex and each check is pushed to list, and both are null until the first
        // list opens.
        list = l;
        setIndex = setter;
        expertList = expert;
    }
    // The rest of the function is not compiled: said with the place of the first element that
    // did not match.
    void LogScriptStop(std::size_t bodyOffset, const CParseStop& stop)
    {
        LogParseStop("battle list", CDefinitionPlace{file, lineStarts, bodyOffset}, stop, "map script " + name);
    }
    void SetIndex(int value, bool hard)
    {
        // Unless the map starts fresh, the world keeps the index it already has. A hard value also
        // needs the proficiency test.
        if (!FreshStart() || (hard && !HardTestPasses()))
            return;
        // A negative expert index is left alone by both attributes: with the index at -1, init="0"
        // changes nothing.
        if (expertList && world.ExpertIndex() < 0)
            return;
        (world.*setIndex)(value);
    }
};

std::string ValueOf(const char* first, const char* last)
{
    // The value rule runs up to the closing quote and so takes in blanks before it, which is why
    // the end is trimmed.
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

// Spirit hands the grammar around as const. What the actions change therefore sits behind a
// reference, in a BattleListRead that must outlive the parse.
struct CSlgParser : sp::grammar<CSlgParser> {
    explicit CSlgParser(BattleListRead& r) : r(r) {}
    BattleListRead& r;

    template <class ScannerT>
    struct definition {
        // Spirit keeps rules, symbol tables and grammars by reference inside an expression, so
        // these have to be members; as locals of the constructor they would be gone when the parse
        // runs.
        sp::rule<ScannerT> file, declaration, factory, map, victory, effect, trainBlock, expertSection, flagBlock,
            flagEntry, idBlock, idEntry, defBlock, defEntry, conditionLists, vic, lose, expert, listAttributes,
            check, battle, fun, value;
        KeywordTable factoryKeys, expertKeys;
        train_grammar train;

        explicit definition(const CSlgParser& self) : train(self.r.trainTarget)
        {
            using namespace sp;
            // The actions run long after this constructor has returned. Capturing these references
            // binds to the objects behind them, which live on; a plain local must not be captured
            // by reference.
            BattleListRead& r = self.r;
            CSlgBattleData& data = r.data;
            FillKeywordSymbols(factoryKeys, FactoryKeywords);
            FillKeywordSymbols(expertKeys, ExpertKeywords);
            auto quote = ch_p('"');
            auto name = [&r](const char* f, const char* l) { r.name = ValueOf(f, l); };
            // Matches an empty value too and leaves the closing quote for the caller to match. The
            // lexeme keeps blanks inside a value.
            value = lexeme_d[*(anychar_p - ch_p('"'))];

            // The order of elements is fixed, and "!" marks those that may be absent; the id block
            // may not. An optional element that fails halfway gives back its text but not what its
            // actions have done.
            file = declaration >> str_p("<slg>") >> !factory >> map >> victory >> !effect >>
                   eps_p[([&r](const char*, const char*) { r.trainCounter = 0; })] >>
                   *(trainBlock | expertSection) >> !flagBlock >> idBlock >> !defBlock >> !conditionLists >>
                   *battle >> *fun >> str_p("</slg>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // An unknown keyword makes the optional element fail; the map element then meets
            // "<factory" and the parse ends there.
            factory = str_p("<factory") >> str_p("id=\"") >> factoryKeys[([&data](std::int32_t v) {
                          VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kFactory);
                          data.mapKind = v;
                      })] >>
                      quote >> str_p("/>");
            // The file name is stored as soon as the value is matched, before the closing "/>",
            // unlike the victory and effect elements, which wait for it.
            map = str_p("<map") >> str_p("src=\"") >>
                  value[([&data](const char* f, const char* l) {
                      VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kMap);
                      data.mapFile = ValueOf(f, l);
                  })] >> quote >>
                  str_p("/>");
            victory = str_p("<victory") >> str_p("src=\"") >> value[name] >> quote >>
                      str_p("/>")[([&r, &data](const char*, const char*) {
                          VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kVictory);
                          data.LoadResultPanels(r.name);
                      })];
            effect = str_p("<effect") >> str_p("src=\"") >> value[name] >> quote >>
                     str_p("/>")[([&r, &data](const char*, const char*) {
                         VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kEffect);
                         data.SetEffectFile(r.name);
                     })];

            // A block is stored only once it has been read whole.
            trainBlock = (eps_p[([&r](const char*, const char*) { r.train = CRosterRecord(); })] >>
                          train)[([&r, &data](const char*, const char*) { data.AddTrainRecord(r.trainCounter++, r.train); })];
            // The level is stored first, since the test at ">" compares against it. The two
            // conditions are opposites, so one branch runs: train blocks are read, or the text up
            // to the first "</cond>" is passed over. A skipped section does not advance
            // trainCounter, so later blocks are numbered as if it were absent.
            expertSection =
                str_p("<cond") >> str_p("expert=\"") >> expertKeys[([&r](std::int32_t v) { r.expertLevel = v; })] >>
                quote >> ch_p('>')[([&r](char) { r.TestExpert(); })] >>
                ((eps_p([&r] { return r.readExpert; }) >> *trainBlock) |
                 (eps_p([&r] { return !r.readExpert; }) >> lexeme_d[*(anychar_p - str_p("</cond>"))])) >>
                str_p("</cond>");

            flagBlock = str_p("<flag>")[([&r](const char*, const char*) { r.counter = 0; })] >> *flagEntry >>
                        str_p("</flag>");
            // hasInit is cleared per entry; otherwise an entry without "init" would take over the
            // value of the one before.
            flagEntry = str_p("<id")[([&r](const char*, const char*) { r.hasInit = false; })] >> str_p("name=\"") >>
                        value[name] >> quote >>
                        !(str_p("init=\"") >> int_p[([&r](int v) {
                              r.hasInit = true;
                              r.init = v;
                          })] >>
                          quote) >>
                        str_p("/>")[([&r, &data](const char*, const char*) {
                            VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kFlag);
                            // Ids follow the order in the file. The third entry, with init="5",
                            // names variable 2 and sets it to 5 on a fresh start.
                            data.variableNames.Add(r.name, r.counter);
                            // On a map that does not start fresh the names are still entered, but
                            // the variables keep their values.
                            if (r.hasInit && r.FreshStart())
                                r.world.SetVariable(r.counter, r.init);
                            ++r.counter;
                        })];

            idBlock = str_p("<id>")[([&r](const char*, const char*) { r.counter = 0; })] >> *idEntry >> str_p("</id>");
            // Unit ids count from 0 in file order, so moving or inserting an entry changes the id
            // of those after it.
            idEntry = str_p("<map") >> str_p("slg=\"") >> value[name] >> quote >>
                      str_p("/>")[([&r, &data](const char*, const char*) {
                          VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kId);
                          data.unitNames.Add(r.name, r.counter++);
                      })];

            // Comes before the condition lists, battles and functions, so the names are declared
            // by the time those texts are compiled.
            defBlock = str_p("<def>") >> *defEntry >> str_p("</def>");
            defEntry = str_p("<fun") >> str_p("name=\"") >> value[name] >> quote >>
                       str_p("/>")[([&r, &data](const char*, const char*) {
                           VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kDef);
                           data.DeclareFunction(r.name);
                       })];

            // All three lists must be present in this order once the first one is.
            conditionLists = vic >> lose >> expert;
            // "init" must stand before "hard", so a hard index that passes its test replaces the
            // initial one: init="0" hard="2" ends at 2 on a fresh start. A list without a check
            // does not match.
            listAttributes = !(str_p("init=\"") >> int_p[([&r](int v) { r.SetIndex(v, false); })] >> quote) >>
                             !(str_p("hard=\"") >> int_p[([&r](int v) { r.SetIndex(v, true); })] >> quote) >>
                             ch_p('>') >> +check;
            vic = str_p("<vic")[([&r, &data](const char*, const char*) {
                      r.BeginList(&data.victoryList, &CSlgWorld::SetVictoryIndex, false);
                  })] >>
                  listAttributes >> str_p("</vic>");
            lose = str_p("<lose")[([&r, &data](const char*, const char*) {
                       r.BeginList(&data.loseList, &CSlgWorld::SetLoseIndex, false);
                   })] >>
                   listAttributes >> str_p("</lose>");
            // The last argument turns on the extra test in SetIndex for a negative expert index.
            expert = str_p("<expert")[([&r, &data](const char*, const char*) {
                         r.BeginList(&data.expertList, &CSlgWorld::SetExpertIndex, true);
                     })] >>
                     listAttributes >> str_p("</expert>");
            check = str_p("<check>") >> lexeme_d[*(anychar_p - str_p("</check>"))][([&r, &data](const char* f,
                                                                                               const char* l) {
                        std::unique_ptr<CSlgCondition> tree;
                        // Set before compiling so that the compiler's messages can be placed in
                        // the whole file rather than in this fragment.
                        data.place.offset = static_cast<std::size_t>(f - r.begin);
                        if (data.compilers.condition)
                            tree = data.compilers.condition(data, std::string(f, l));
                        // Without a condition compiler a null entry is pushed, so the list still
                        // has one entry per check and later ones keep their index.
                        r.list->push_back(std::move(tree));
                    })] >>
                    str_p("</check>");

            battle = str_p("<battle") >> str_p("name=\"") >> value[name] >> quote >> ch_p('>') >>
                     lexeme_d[*(anychar_p - str_p("</battle>"))][([&r, &data](const char* f, const char* l) {
                         std::shared_ptr<BattleEventSet> set;
                         data.place.offset = static_cast<std::size_t>(f - r.begin);
                         if (data.compilers.battleEvents)
                             set = data.compilers.battleEvents(data, std::string(f, l));
                         // Without a compiler the name is still added, with a null set.
                         data.AddBattleEvents(r.name, std::move(set));
                     })] >>
                     str_p("</battle>");
            // The function takes its id when its body has ended.
            fun = str_p("<fun")[([&r](const char* f, const char*) { r.funAt = static_cast<std::size_t>(f - r.begin); })] >>
                  str_p("name=\"") >> value[name] >> quote >> ch_p('>') >>
                  lexeme_d[*(anychar_p - str_p("</fun>"))][([&r, &data](const char* f, const char* l) {
                      // Drops what an earlier function may have left, so a missing compiler cannot
                      // reuse it.
                      r.function = ref_ptr<CCommandList>();
                      if (data.compilers.script) {
                          const std::string body(f, l);
                          // Starts at the end, so a compiler that leaves it untouched counts as
                          // having read the whole body.
                          std::size_t stop = body.size();
                          data.place.offset = static_cast<std::size_t>(f - r.begin);
                          // Made before the compile and asked after it, as LoadSlgBattleFile does
                          // for the whole text.
                          CParseWatch watch(body);
                          // Set just for the time of the compile, and cleared right after it.
                          data.scriptName = r.name;
                          r.function = data.compilers.script(r.world, data, body, &stop);
                          data.scriptName.clear();
                          // Only white space and comments after the stop: the script compiled whole.
                          if (stop < body.size())
                              stop = static_cast<std::size_t>(sp::parse(body.c_str() + stop, *skip_comment()).stop -
                                                              body.c_str());
                          // For a body of 40 characters that stopped at 37 with three line breaks
                          // left, stop has moved to 40 and nothing is logged.
                          if (stop < body.size())
                              r.LogScriptStop(static_cast<std::size_t>(f - r.begin), watch.Stop(stop));
                      }
                      // An empty list stands in for a script that gave none, so the closing tag
                      // has something to append to and the name is still registered.
                      if (!r.function)
                          r.function = ref_ptr<CCommandList>(new CCommandList, true);
                  })] >>
                  str_p("</fun>")[([&r, &data](const char*, const char*) {
                      // Ends the function's commands with a return, also when its script stopped
                      // early. A body whose "</fun>" is missing has been compiled but is not
                      // registered.
                      r.function->Append(new CReturnCommand);
                      data.RegisterFunction(r.name, r.function);
                      data.functionAt.emplace(r.name, r.funAt);
                      r.function = ref_ptr<CCommandList>();
                  })];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Fills data and changes world while it reads; a false result undoes neither. The caller may pass
// null for stop when it does not need the offset.
bool ParseSlgBattleText(CSlgBattleData& data, const std::string& text, CSlgWorld& world, std::size_t* stop,
                        const std::string& file, const std::vector<std::size_t>* lineStarts)
{
    BattleListRead read(data, world);
    read.file = file;
    read.begin = text.c_str();
    read.lineStarts = lineStarts;
    data.place = CDefinitionPlace{file, lineStarts, 0};
    CSlgParser parser(read);
    // The text ends at its first 0 byte.
    sp::parse_info<const char*> info = ParseDefinition(text.c_str(), parser);
    // The line starts go with the text; the file's name stays for the lists' messages.
    data.place.lineStarts = nullptr;
    data.place.offset = 0;
    // The list as a whole acts once it has been read whole; only then is it known which calls
    // reach no function.
    if (info.full) {
        VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kSlg);
        // Takes the caller's pointer, since the copy in data.place has just been cleared.
        data.CheckCalls(lineStarts);
    }
    // Dropped after a failed read as well, so calls from this text are not checked against a later
    // one.
    data.calls.clear();
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - text.c_str());
    return info.full;
}

// True means the file could be read, not that it matched to its end: a stop is logged and the part
// before it stays in data.
bool LoadSlgBattleFile(CSlgBattleData& data, const std::string& path, CSlgWorld& world)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (path.empty() || ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("battle list \"%s\" cannot be read", path.c_str());
        return false;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!ParseSlgBattleText(data, text, world, &stop, path, &lineStarts))
        LogDefinitionStop("battle list", path, lineStarts, watch.Stop(stop));
    return true;
}

std::unique_ptr<CSlgBattleData> LoadBattleDataOf(int battleNumber, CSlgWorld& world, CGuiDef* guiDefinitions,
                                                 IMapEventCommands* events)
{
    auto data = std::make_unique<CSlgBattleData>();
    // Set before the load because the grammar calls into the data while it is still reading.
    data->guiDefinitions = guiDefinitions;
    data->eventCommands = events;
    // Without a scenario the path is empty, which the loader reports as unreadable, so the result
    // is null.
    const std::string path = world.scenario ? world.scenario->GetStepFile(battleNumber) : std::string();
    if (!LoadSlgBattleFile(*data, path, world))
        return nullptr;
    return data;
}

} // namespace VDR
