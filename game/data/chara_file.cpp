// The character file grammar.
#include <memory>

#include "engine/core/error_log.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/defs/definition_reader.h"
#include "game/data/fund_grammar.h"
#include "game/data/keyword_symbols.h"
#include "game/data/keyword_tables.h"
#include "game/tables/global_tables.h"

#include <boost/spirit/include/classic_loops.hpp>

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// What the actions of one parse share.
struct CharaParseState {
    CCharaDatabase* database = nullptr;
    CIncludeChain* chain = nullptr;
    // The definition being read; an orphan when its id was already filed.
    CCharaDefinition* current = nullptr;
    // Owns a dropped repeat while its elements are still being read, so current stays valid;
    // released when the next character begins or the parse state ends.
    std::unique_ptr<CCharaDefinition> orphan;
    std::int32_t currentId = -1;
    // The "<init" block's values and the "<growth" block's learning data.
    CCharaDefinition values;
    CCharaLearning learning;
    // Next free entry of learning.spirits; it runs from 0 to kSpiritSlots and goes back to 0 with
    // each "<growth>" block.
    int spiritSlot = 0;
    CSpiritLearning spirit;
    CSkillLearning skill;
    CIdValue talent;
    // The last quoted value read. The next one overwrites it, so an action has to use or copy it
    // before another string is matched.
    std::string text;
    // The file read and its text's start and line starts, for the messages of names that
    // resolve to nothing (an empty file: a text from no file).
    std::string file;
    const char* begin = nullptr;
    const std::vector<std::size_t>* lineStarts = nullptr;

    // "character file \"x\", line l, column c: " of a place in the text.
    std::string Where(const char* at) const
    {
        return "character " + CDefinitionPlace{file, lineStarts, 0}.Describe(static_cast<std::size_t>(at - begin)) + ": ";
    }
};

std::string Value(const char* first, const char* last)
{
    std::string v(first, last);
    TrimValueEnd(&v);
    return v;
}

// Builds the rules over a state held by reference. Actions run as soon as their piece matches and
// are not undone when a later piece fails, so a character is filed at its id attribute and stays
// in the database even if its "<init" block then stops the parse.
struct CCharaParser : sp::grammar<CCharaParser> {
    explicit CCharaParser(CharaParseState& state) : state(state) {}

    CharaParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, include, character, init, face, map, demo, bgm, nature,
            growthType, penalty, fp, battle, skillCounts, talent, weapon, weaponCost, item, growth, spirit,
            learnSkill;
        KeywordTable natureKeys, growthKeys, spiritKeys, skillKeys, rankKeys;
        fund_grammar fund;

        explicit definition(const CCharaParser& self) : fund(self.state.values.fund)
        {
            using namespace sp;
            CharaParseState& s = self.state;
            FillKeywordSymbols(natureKeys, NatureKeys);
            FillKeywordSymbols(growthKeys, GrowthTypeKeys);
            FillKeywordSymbols(spiritKeys, SpiritKeys);
            FillKeywordSymbols(skillKeys, SkillKeys);
            FillKeywordSymbols(rankKeys, RankKeys);

            auto text = [&s](const char* a, const char* b) { s.text = Value(a, b); };
            // The opening quote belongs to the literal in front of each use. lexeme_d turns off
            // skipping, so blanks inside the value survive; an empty value matches too and leaves
            // text empty.
            auto string = lexeme_d[(*(anychar_p - ch_p('"')))[text]] >> ch_p('"');
            // Holds a reference to the field, not its value: the rule is built once here and
            // writes the field later, on each match. A number outside the int range does not match
            // at all.
            auto intTo = [](std::int32_t& target) {
                return int_p[([&target](int v) { target = v; })] >> ch_p('"');
            };

            // The raw pointer is taken before either move empties definition. Two characters with
            // unlisted keys both get id -1: the first is filed there, the second finds it and
            // becomes an orphan without a message.
            auto beginCharacter = [&s](const char* at, const char*) {
                std::int32_t id = GlobalTables().charaIds.Find(s.text);
                auto definition = std::make_unique<CCharaDefinition>();
                definition->id = id;
                CCharaDefinition* raw = definition.get();
                s.orphan.reset();
                if (s.database->Find(id)) {
                    // The first definition of an id stays; this one is read and dropped.
                    if (id >= 0)
                        orvascoEngine::CErrorLog::Instance().Out(
                            "%scharacter \"%s\" is defined again; the first definition stays, this one is not used",
                            s.Where(at).c_str(), s.text.c_str());
                    s.orphan = std::move(definition);
                } else {
                    s.database->Insert(id, std::move(definition));
                }
                s.current = raw;
                s.currentId = id;
            };
            // Only a character filed before this point can be found, so a listed parent defined
            // further on gives no parent. The current character is already filed, which is how its
            // own id can come back from the lookup.
            auto setParent = [&s](const char*, const char*) {
                // A key not in the list names no character; -1 is only where the first
                // character with an unlisted key of its own was filed.
                const std::int32_t parentId = GlobalTables().charaIds.Find(s.text);
                CCharaDefinition* parent = parentId >= 0 ? s.database->Find(parentId) : nullptr;
                // Never its own parent: every parent is an earlier definition.
                s.current->parent.Reset(parent == s.current ? nullptr : parent);
            };
            // try_emplace keeps the first alias filed for an id, so a repeated definition cannot
            // replace it.
            auto setAlias = [&s](const char*, const char*) {
                GlobalTables().charaAliases.try_emplace(s.currentId, GlobalTables().charaIds.Find(s.text));
            };
            // Clears what the previous character left, so optional elements missing from this
            // block keep their defaults. Assigning in place keeps the object that v and the intTo
            // targets refer to.
            auto beginInit = [&s](const char*, const char*) { s.values = CCharaDefinition(); };
            // Runs at "</init>", so a block that stops halfway hands nothing to current. values
            // gets no id from the file, which is why the id is set after the assignment.
            auto endInit = [&s](const char*, const char*) {
                s.current->AssignValues(s.values);
                s.current->id = s.currentId;
            };
            auto beginGrowth = [&s](const char*, const char*) {
                s.learning = CCharaLearning();
                s.spiritSlot = 0;
            };
            auto endGrowth = [&s](const char*, const char*) { s.current->learning = s.learning; };
            auto addSpirit = [&s](const char*, const char*) {
                if (s.spiritSlot < CCharaLearning::kSpiritSlots)
                    s.learning.spirits[s.spiritSlot++] = s.spirit;
            };
            auto addSkill = [&s](const char*, const char*) { s.learning.InsertSkill(s.skill); };
            auto addTalent = [&s](const char*, const char*) { s.values.talents.push_back(s.talent); };
            // Parses the included file before the outer parse goes on, with a state of its own but
            // the same database and chain. Its characters can thus be parents of those after the
            // include. The result is dropped, so a failed include does not stop the outer file.
            auto loadInclude = [&s](const char*, const char*) { LoadCharaFileIn(s.database, s.text, s.chain); };
            CCharaDefinition& v = s.values;

            file = !declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            root = str_p("<chara>") >> *(this->include | character) >> str_p("</chara>");
            this->include = str_p("<include") >> str_p("src=\"") >> string >> str_p("/>")[loadInclude];
            // The attribute order is fixed: id first, since setParent and setAlias need the
            // character it begins, then the optional parent and train. str_p does not skip between
            // its characters, so a blank beside the equals sign stops the parse.
            character = str_p("<character") >> str_p("id=\"") >> string[beginCharacter] >>
                        !(str_p("parent=\"") >> string[setParent]) >> !(str_p("train=\"") >> string[setAlias]) >>
                        ch_p('>') >> init >> !growth >> str_p("</character>");
            // The element order is fixed, and map and demo are required. "<weapon" also matches
            // the start of "<weaponcost", but the id attribute then fails before any action has
            // run, so *weapon ends there and weaponCost reads the element.
            init = str_p("<init")[beginInit] >> str_p("name=\"") >> string >> ch_p('>') >> !face >> map >> demo >>
                   !bgm >> !nature >> !growthType >> !penalty >> !fp >> !fund >> !battle >> !skillCounts >>
                   *talent >> *weapon >> !weaponCost >> !item >> str_p("</init>")[endInit];
            // The number is looked up now, not later, so a face map loaded afterwards does not
            // fill it in.
            face = str_p("<face") >> str_p("id=\"") >>
                   string[([&v, &s](const char* at, const char*) {
                       v.faceNumber = GlobalTables().faceNames.Find(s.text);
                       // Without a face map (a file read alone) there is nothing to look a key up in.
                       if (v.faceNumber < 0 && GlobalTables().faceNames.Size() > 0)
                           orvascoEngine::CErrorLog::Instance().Out(
                               "%sface \"%s\" is not in the face map; the character has no face and no name plate",
                               s.Where(at).c_str(), s.text.c_str());
                   })] >>
                   str_p("/>");
            map = str_p("<map") >> str_p("src=\"") >> string[([&v, &s](const char*, const char*) { v.mapFile = s.text; })] >>
                  str_p("/>");
            demo = str_p("<demo") >> str_p("src=\"") >>
                   string[([&v, &s](const char*, const char*) { v.demoFile = s.text; })] >> str_p("symbol=\"") >>
                   string[([&v, &s](const char*, const char*) { v.demoSymbol = s.text; })] >> str_p("/>");
            bgm = str_p("<bgm") >> str_p("id=\"") >>
                  string[([&v, &s](const char*, const char*) { v.musicId = GlobalTables().musicNames.Find(s.text); })] >>
                  str_p("/>");
            // The key has to be followed by the closing quote, so a longer word that only begins
            // with a key does not pass.
            nature = str_p("<nature") >> str_p("type=\"") >> natureKeys[([&v](std::int32_t k) { v.nature = k; })] >>
                     ch_p('"') >> str_p("/>");
            growthType = str_p("<growth") >> str_p("type=\"") >>
                         growthKeys[([&v](std::int32_t k) { v.growthType = k; })] >> ch_p('"') >> str_p("/>");
            penalty = str_p("<penalty") >> str_p("value=\"") >> intTo(v.penalty) >> str_p("/>");
            fp = str_p("<fp") >> str_p("value=\"") >> intTo(v.fp) >> str_p("/>");
            battle = str_p("<battle") >> str_p("hp=\"") >> intTo(v.battle[CBattleValues::kHp]) >> str_p("en=\"") >>
                     intTo(v.battle[CBattleValues::kEn]) >> str_p("tough=\"") >>
                     intTo(v.battle[CBattleValues::kTough]) >> str_p("quick=\"") >>
                     intTo(v.battle[CBattleValues::kQuick]) >> str_p("move=\"") >>
                     intTo(v.battle[CBattleValues::kMove]) >> str_p("jump=\"") >>
                     intTo(v.battle[CBattleValues::kJump]) >> str_p("/>");
            // Read and not stored.
            skillCounts = str_p("<skill") >> str_p("fundpower=\"") >> int_p >> ch_p('"') >> str_p("counter=\"") >>
                          int_p >> ch_p('"') >> str_p("attack=\"") >> int_p >> ch_p('"') >> str_p("defence=\"") >>
                          int_p >> ch_p('"') >> str_p("spup=\"") >> int_p >> ch_p('"') >> str_p("/>");
            talent = str_p("<talent") >> str_p("id=\"") >> skillKeys[([&s](std::int32_t k) { s.talent.id = k; })] >>
                     ch_p('"') >> str_p("attr=\"") >> intTo(s.talent.value) >> str_p("/>")[addTalent];
            // Adds an entry for each element, even when Find does not know the name, so positions
            // in weapons follow the file.
            weapon = str_p("<weapon") >> str_p("id=\"") >>
                     string[([&v, &s](const char*, const char*) {
                         v.weapons.push_back(GlobalTables().weaponIds.Find(s.text));
                     })] >>
                     str_p("/>");
            weaponCost = str_p("<weaponcost") >> str_p("type=\"") >>
                         rankKeys[([&v](std::int32_t k) { v.weaponCostRank = k; })] >> ch_p('"') >> str_p("/>");
            item = str_p("<item") >> str_p("num=\"") >> intTo(v.itemSlots) >> str_p("/>");
            // Spirits come first, then skills. A spirit beyond kSpiritSlots matches neither a
            // skill nor "</growth>", so the parse stops and endGrowth does not store the block.
            growth = str_p("<growth>")[beginGrowth] >> repeat_p(0, CCharaLearning::kSpiritSlots)[spirit] >>
                     *learnSkill >> str_p("</growth>")[endGrowth];
            spirit = str_p("<spirit") >> str_p("lv=\"") >> intTo(s.spirit.level) >> str_p("id=\"") >>
                     spiritKeys[([&s](std::int32_t k) { s.spirit.spirit.id = k; })] >> ch_p('"') >>
                     str_p("attr=\"") >> intTo(s.spirit.spirit.value) >> str_p("/>")[addSpirit];
            learnSkill = str_p("<skill") >> str_p("lv=\"") >> intTo(s.skill.level) >> str_p("id=\"") >>
                         skillKeys[([&s](std::int32_t k) { s.skill.skill.id = k; })] >> ch_p('"') >>
                         str_p("attr=\"") >> intTo(s.skill.skill.value) >> str_p("/>")[addSkill];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

namespace {

// Runs one parse with a fresh state, which lets an include start another parse from inside an
// action. stop gets the offset reached, counted from the start of text, on success as well.
bool ParseCharaTextOf(CCharaDatabase* database, const std::string& text, CIncludeChain* chain, size_t* stop,
                      const std::string& file, const std::vector<std::size_t>* lineStarts)
{
    CIncludeChain own;
    CharaParseState state;
    state.database = database;
    // Without a caller's chain, own lives in this call for the whole parse, so nested includes
    // still have a chain to enter.
    state.chain = chain ? chain : &own;
    state.file = file;
    state.begin = text.c_str();
    state.lineStarts = lineStarts;
    CCharaParser parser(state);
    // The text ends at its first 0 byte.
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    return info.full;
}

} // namespace

bool ParseCharaText(CCharaDatabase* database, const std::string& text, CIncludeChain* chain, size_t* stop)
{
    return ParseCharaTextOf(database, text, chain, stop, std::string(), nullptr);
}

// Returns 1 both for a refused Enter and for an unreadable file, 2 for a stopped parse. A refused
// name calls no Leave; each path after a successful Enter calls it once.
int LoadCharaFileIn(CCharaDatabase* database, const std::string& path, CIncludeChain* chain)
{
    if (!chain->Enter("character", path))
        return 1;
    std::string text;
    std::vector<std::size_t> lineStarts;
    int result = 0;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        // It defines nothing: its empty text is not read as well, which would only say so again.
        orvascoEngine::CErrorLog::Instance().Out("character file %s cannot be read%s", path.c_str(),
                                                 chain->IncludedAt().c_str());
        // Leaves only after the message has asked the chain where this file was included.
        chain->Leave();
        return 1;
    }
    CParseWatch watch(text);
    size_t stop = 0;
    if (!ParseCharaTextOf(database, text, chain, &stop, path, &lineStarts)) {
        LogDefinitionStop("character", path, lineStarts, watch.Stop(stop));
        result = 2;
    }
    chain->Leave();
    return result;
}

int LoadCharaFile(CCharaDatabase* database, const std::string& path)
{
    CIncludeChain chain;
    return LoadCharaFileIn(database, path, &chain);
}

} // namespace VDR
