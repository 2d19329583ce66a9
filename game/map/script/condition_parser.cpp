// The condition grammar. One compile runs over one text; its nodes are appended to the tree as
// soon as their start literal is read, so a text cut short keeps what it began.
#include <algorithm>
#include <unordered_map>

#include "engine/core/error_log.h"
#include "game/data/keyword_symbols.h"
#include "game/map/script/condition.h"
#include "game/map/script/kept_grammar.h"
#include "game/map/script/script_keywords.h"
#include "game/map/script/slg_battle_data.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// What one compile reads into. The grammar's actions hold on to this object, so a grammar that
// is kept between compiles finds it again, bound by Begin.
struct CondCompile {
    const CSlgBattleData* data = nullptr;
    CCondAnd* root = nullptr;
    CCondGroup* current = nullptr;
    std::vector<CCondGroup*> open;
    // Subtree heights of the finished groups and negations (a leaf is 1).
    std::unordered_map<const CSlgCondition*, int> heights;
    // "<not>"s read whose "</not>" is still to come: each will wrap what its text leaves.
    int pendingNots = 0;
    bool tooDeep = false;
    // The start of the last "<or>", "<and>", "<not>" or "</not>" read, and of the one that was
    // refused as too deep (where the log says the text stops).
    const char* tagAt = nullptr;
    const char* deepAt = nullptr;

    // The start of the text being compiled, for the places of its names.
    const char* begin = nullptr;

    // A "<flag" whose name no list declares reads and writes variable or flag -1: said where
    // the name stands, in the battle list or in the map script being compiled.
    void LogUnknownName(const char* at, const std::string& name, bool global) const
    {
        const std::string place = data->place.Describe(begin ? static_cast<std::size_t>(at - begin) : 0);
        const std::string where =
            data->scriptName.empty() ? "battle list " + place : "map script " + data->scriptName + ", " + place;
        if (global)
            orvascoEngine::CErrorLog::Instance().Out("%s: <flag> names progress flag \"%s\", which the game's flag "
                                                     "list does not hold; the condition uses flag -1 in its place",
                                                     where.c_str(), name.c_str());
        else
            orvascoEngine::CErrorLog::Instance().Out("%s: <flag> names variable \"%s\", which the <flag> block does "
                                                     "not declare; the condition uses variable -1 in its place",
                                                     where.c_str(), name.c_str());
    }

    CCondFlag* flag = nullptr;
    CCondPhase* phase = nullptr;
    CCondBattle* battle = nullptr;
    CCondChara* chara = nullptr;
    CCondDeath* death = nullptr;
    CCondDeathLive* deathLive = nullptr;
    int listKind = -1;

    // Binds a record at its start to a new text's data and tree.
    void Begin(const CSlgBattleData& d, CCondAnd* r)
    {
        data = &d;
        root = r;
        current = r;
    }
    // The level of the nodes in the current list (the root's children are level 2).
    int ChildLevel() const { return static_cast<int>(open.size()) + 2; }
    int Height(const CSlgCondition* node) const
    {
        auto it = heights.find(node);
        return it == heights.end() ? 1 : it->second;
    }

    template <class Node>
    Node* Append()
    {
        auto node = std::make_unique<Node>();
        Node* p = node.get();
        current->children.push_back(std::move(node));
        return p;
    }

    void MarkTooDeep()
    {
        if (!tooDeep)
            deepAt = tagAt;
        tooDeep = true;
    }
    // A group is opened only where its own children still fit in the tree, below the
    // negations that will wrap it.
    bool CanOpen()
    {
        if (ChildLevel() + pendingNots + 1 <= kMaxConditionLevels)
            return true;
        MarkTooDeep();
        return false;
    }
    template <class Group>
    void Open()
    {
        Group* group = Append<Group>();
        open.push_back(current);
        current = group;
    }
    void Close()
    {
        if (open.empty())
            return;
        int h = 0;
        for (const auto& child : current->children)
            h = std::max(h, Height(child.get()));
        heights[current] = h + 1;
        current = open.back();
        open.pop_back();
    }
    // A negation is read only where it and at least a leaf inside it fit, so that nested
    // "<not>"s are refused at the limit before the reading goes deeper.
    bool CanOpenNot()
    {
        if (ChildLevel() + pendingNots + 1 <= kMaxConditionLevels) {
            ++pendingNots;
            return true;
        }
        MarkTooDeep();
        return false;
    }
    bool CanWrap()
    {
        if (current->children.empty())
            return true;
        if (ChildLevel() + Height(current->children.back().get()) <= kMaxConditionLevels)
            return true;
        MarkTooDeep();
        return false;
    }
    void Wrap()
    {
        --pendingNots;
        if (current->children.empty())
            return;
        std::unique_ptr<CSlgCondition> last = std::move(current->children.back());
        const int h = Height(last.get());
        heights.erase(last.get());
        auto negation = std::make_unique<CCondNot>(std::move(last));
        heights[negation.get()] = h + 1;
        current->children.back() = std::move(negation);
    }
};

std::string ValueOf(const char* first, const char* last)
{
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

struct CSlgCondParser : sp::grammar<CSlgCondParser> {
    explicit CSlgCondParser(CondCompile& c) : c(c) {}
    CondCompile& c;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> text, cond, flag, phase, deathLive, death, chara, battle, victory, orGroup, andGroup,
            notGroup, value, charaThird;
        KeywordTable sides, unitKinds, battleKinds, flagOps, sideTests, compares, listKinds;

        explicit definition(const CSlgCondParser& self)
        {
            using namespace sp;
            CondCompile& c = self.c;
            FillKeywordSymbols(sides, CondSideKeywords);
            FillKeywordSymbols(unitKinds, CondUnitKindKeywords);
            FillKeywordSymbols(battleKinds, CondBattleKindKeywords);
            FillKeywordSymbols(flagOps, CondFlagOpKeywords);
            FillKeywordSymbols(sideTests, CondSideTestKeywords);
            FillKeywordSymbols(compares, CondCompareKeywords);
            FillKeywordSymbols(listKinds, CondListKeywords);

            auto quote = ch_p('"');
            value = lexeme_d[*(anychar_p - ch_p('"'))];

            text = *cond;
            cond = flag | phase | deathLive | death | chara | battle | victory | orGroup | andGroup | notGroup;

            flag = str_p("<flag")[([&c](const char*, const char*) { c.flag = c.Append<CCondFlag>(); })] >>
                   !(str_p("type=\"") >> flagOps[([&c](std::int32_t v) { c.flag->operation = v; })] >> quote) >>
                   str_p("name=\"") >> value[([&c](const char* f, const char* l) {
                       const std::string name = ValueOf(f, l);
                       const int op = c.flag->operation;
                       const bool global = op == cond_flag::COND_GLOBAL || op == cond_flag::SET_GLOBAL ||
                                           op == cond_flag::CALC_GLOBAL;
                       c.flag->id = global ? GlobalTables().flagIds.Find(name) : c.data->FindVariableId(name);
                       if (c.flag->id < 0)
                           c.LogUnknownName(f, name, global);
                   })] >>
                   quote >> str_p("value=\"") >> int_p[([&c](int v) { c.flag->value = v; })] >> quote >> str_p("/>");

            phase = str_p("<phase")[([&c](const char*, const char*) { c.phase = c.Append<CCondPhase>(); })] >>
                    !(str_p("cond=\"") >> compares[([&c](std::int32_t v) { c.phase->compare = v; })] >> quote) >>
                    !(str_p("turn=\"") >> int_p[([&c](int v) { c.phase->turn = v; })] >> quote) >>
                    !(str_p("phase=\"") >> sides[([&c](std::int32_t v) { c.phase->side = v; })] >> quote) >>
                    str_p("/>");

            deathLive =
                str_p("<death_live")[([&c](const char*, const char*) { c.deathLive = c.Append<CCondDeathLive>(); })] >>
                str_p("phase=\"") >> sides[([&c](std::int32_t v) { c.deathLive->side = v; })] >> quote >> ch_p('>') >>
                *(str_p("<chara") >> str_p("id=\"") >> value[([&c](const char* f, const char* l) {
                      c.deathLive->ids.insert(c.data->FindUnitId(ValueOf(f, l)));
                  })] >>
                  quote >> str_p("/>")) >>
                str_p("</death_live>");

            death = str_p("<death")[([&c](const char*, const char*) { c.death = c.Append<CCondDeath>(); })] >>
                    str_p("type=\"") >> sideTests[([&c](std::int32_t v) { c.death->kind = v; })] >> quote >>
                    str_p("phase=\"") >> sides[([&c](std::int32_t v) { c.death->side = v; })] >> quote >> str_p("/>");

            chara = str_p("<chara")[([&c](const char*, const char*) { c.chara = c.Append<CCondChara>(); })] >>
                    str_p("id=\"") >> value[([&c](const char* f, const char* l) {
                        const std::string name = ValueOf(f, l);
                        c.chara->unitRef = name == "TARGET" ? cond_unit::kTarget
                                           : name == "CTRL" ? cond_unit::kActing
                                                            : c.data->FindUnitId(name);
                    })] >>
                    quote >> str_p("type=\"") >> unitKinds[([&c](std::int32_t v) { c.chara->kind = v; })] >> quote >>
                    charaThird >> str_p("/>");
            charaThird =
                (eps_p([&c] { return c.chara->kind == cond_unit::CHARA; }) >> str_p("id=\"") >>
                 value[([&c](const char* f, const char* l) {
                     c.chara->value = GlobalTables().charaIds.Find(ValueOf(f, l));
                 })] >>
                 quote) |
                (eps_p([&c] { return c.chara->kind == cond_unit::ID; }) >> str_p("id=\"") >>
                 value[([&c](const char* f, const char* l) { c.chara->value = c.data->FindUnitId(ValueOf(f, l)); })] >>
                 quote) |
                (eps_p([&c] { return c.chara->kind != cond_unit::CHARA && c.chara->kind != cond_unit::ID; }) >>
                 str_p("value=\"") >> int_p[([&c](int v) { c.chara->value = v; })] >> quote);

            battle = str_p("<battle")[([&c](const char*, const char*) { c.battle = c.Append<CCondBattle>(); })] >>
                     str_p("id=\"") >>
                     value[([&c](const char* f, const char* l) { c.battle->unitId = c.data->FindUnitId(ValueOf(f, l)); })] >>
                     quote >>
                     !(str_p("kind=\"") >> battleKinds[([&c](std::int32_t v) { c.battle->kind = v; })] >> quote >>
                       str_p("value=\"") >> int_p[([&c](int v) { c.battle->value = v; })] >> quote) >>
                     str_p("/>");

            victory = str_p("<victory") >> str_p("type=\"") >> listKinds[([&c](std::int32_t v) { c.listKind = v; })] >>
                      quote >> str_p("/>")[([&c](const char*, const char*) {
                          c.current->children.push_back(std::make_unique<CCondVictory>(c.listKind));
                      })];

            auto tag = [&c](const char* f, const char*) { c.tagAt = f; };
            orGroup = (str_p("<or>")[tag] >> eps_p([&c] { return c.CanOpen(); }))[([&c](const char*, const char*) {
                          c.Open<CCondOr>();
                      })] >>
                      text >> str_p("</or>")[([&c](const char*, const char*) { c.Close(); })];
            andGroup = (str_p("<and>")[tag] >> eps_p([&c] { return c.CanOpen(); }))[([&c](const char*, const char*) {
                           c.Open<CCondAnd>();
                       })] >>
                       text >> str_p("</and>")[([&c](const char*, const char*) { c.Close(); })];
            // "<not>" opens no list: "</not>" negates the last node of the current one.
            notGroup = (str_p("<not>")[tag] >> eps_p([&c] { return c.CanOpenNot(); })) >> text >>
                       (str_p("</not>")[tag] >> eps_p([&c] { return c.CanWrap(); }))[([&c](const char*, const char*) {
                           c.Wrap();
                       })];
        }
        const sp::rule<ScannerT>& start() const { return text; }
    };
};

} // namespace

std::unique_ptr<CCondAnd> CondParse(const CSlgBattleData& data, const std::string& text, std::size_t* stop)
{
    auto root = std::make_unique<CCondAnd>();
    CKeptGrammarUse<CondCompile, CSlgCondParser> kept;
    CondCompile& compile = kept.GetCompile();
    compile.Begin(data, root.get());
    compile.begin = text.c_str();
    // The text ends at its first 0 byte.
    CParseWatch watch(text);
    sp::parse_info<const char*> info = ParseDefinition(text.c_str(), kept.GetGrammar());
    if (!info.full && !compile.tooDeep)
        LogParseStop("battle list", data.place, watch.Stop(static_cast<std::size_t>(info.stop - text.c_str())),
                     "condition");
    if (compile.tooDeep)
        orvascoEngine::CErrorLog::Instance().Out(
            "condition: nested deeper than %d levels in %s", kMaxConditionLevels,
            data.place.Describe(static_cast<std::size_t>((compile.deepAt ? compile.deepAt : info.stop) - text.c_str()))
                .c_str());
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - text.c_str());
    return root;
}

} // namespace VDR
