// The weapon file grammar.
#include "game/data/weapon_info.h"

#include "engine/core/error_log.h"
#include "game/data/fund_grammar.h"
#include "game/data/keyword_symbols.h"
#include "game/data/keyword_tables.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/tables/global_tables.h"

#include <boost/spirit/include/classic_loops.hpp>

namespace VDR {

const CWeaponInfo* CWeaponTable::Find(std::int32_t id) const
{
    auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : it->second.get();
}

// Creating an id a second time frees the earlier record and starts again from defaults: the later
// definition wins whole, nothing is merged, and pointers that Find gave for that id no longer
// hold.
CWeaponInfo* CWeaponTable::Create(std::int32_t id)
{
    std::unique_ptr<CWeaponInfo>& slot = m_records[id];
    slot = std::make_unique<CWeaponInfo>();
    return slot.get();
}

namespace {

namespace sp = boost::spirit::classic;

// One load with its include chain: an include re-enters the loader with the same table.
struct WeaponLoad {
    CWeaponTable* table;
    const WeaponFileNames& names;
    CIncludeChain chain;
};

// Declared ahead because the grammar's include action calls it, and it in turn runs the grammar.
void LoadInto(WeaponLoad& load, const std::string& path);

std::int32_t FindName(const orvascoEngine::CNameTable* names, const std::string& key)
{
    // A null name table acts like a table that lacks the key: both give -1.
    return names ? names->Find(key) : -1;
}

struct RankSymbols : KeywordTable {
    RankSymbols() { FillKeywordSymbols(*this, RankKeys); }
};

// Fills the weapon table while it matches: each action writes as soon as its piece of text is
// recognised, and nothing is undone when a later piece fails. A file that stops halfway therefore
// leaves the records read so far, the last perhaps half filled. The state is mutable because
// Spirit hands the grammar to its definition as const.
struct CWeaponParser : sp::grammar<CWeaponParser> {
    explicit CWeaponParser(WeaponLoad& load) : load(load), fund(fundScratch) {}

    WeaponLoad& load;
    // Actions before the first id write into a record nobody keeps.
    mutable CWeaponInfo orphan;
    mutable CWeaponInfo* current = &orphan;
    // The last quoted value read. Actions must use it before the next stringValue overwrites it.
    mutable std::string text;
    // Holds the character of a chara element while its weapon attribute is read into text.
    mutable std::int32_t charaId = -1;
    // The fund grammar is bound to this one object at construction, while current moves on with
    // each weaponinfo; beginFund and endFund copy between the two. It must stay declared before
    // fund.
    mutable CFundValues fundScratch;
    fund_grammar fund;
    // The file read, its text's start and line starts, for messages; the key of the record
    // being read and where its all-range maximum stands.
    std::string file;
    const char* begin = nullptr;
    const std::vector<std::size_t>* lineStarts = nullptr;
    mutable std::string key;
    mutable const char* maxAt = nullptr;

    // A weapon that reaches no distance (its all-range maximum below 1 or below its minimum; a
    // map weapon whose area, thrown or not, reaches no cell) can strike nobody: said where its
    // maximum is written.
    void CheckReach() const
    {
        const CWeaponInfo& w = *current;
        // A THROW area adds its size to the throwing distance: maximum 0 and size 2 give a reach
        // of 2 and no message. A weapon that is not a map weapon is also reported when its maximum
        // is below its minimum, such as minimum 3 and maximum 2.
        const int reach = w.f ? w.allRangeMax + (w.fieldShape == map_weapon_shape::THROW ? w.fieldSize : 0) : w.allRangeMax;
        const bool none = w.f ? reach < 1 : reach < 1 || reach < w.allRangeMin;
        // Without a recorded position there is no place to name, so nothing is said.
        if (!none || !maxAt || !begin)
            return;
        // This is a message and no more; the record stays in the table as it was read.
        orvascoEngine::CErrorLog::Instance().Out(
            "weapon %s: weapon \"%s\" reaches no distance (<all min=\"%d\" max=\"%d\"/>); it strikes nobody, and a "
            "computer unit with no other weapon stays where it is",
            CDefinitionPlace{file, lineStarts, 0}.Describe(static_cast<std::size_t>(maxAt - begin)).c_str(), key.c_str(),
            w.allRangeMin, w.allRangeMax);
    }

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, weapon, include, weaponinfo, demo, bgm, kind, attr, attack,
            corect, need, train, aid, chara, mental, cond, field, special, stringValue;
        // The rules keep references to these tables and do not copy them, so the tables are
        // members that live as long as the rules.
        KeywordTable kindKeys{WeaponKindKeys};
        KeywordTable statusTargetKeys{StatusTargetKeys};
        KeywordTable shapeKeys{MapWeaponShapeKeys};
        KeywordTable attackModeKeys{AttackModeKeys};
        RankSymbols rankKeys;
        BoolKeywords boolKeys;

        explicit definition(const CWeaponParser& self)
        {
            using namespace sp;
            // The actions run after this constructor has returned, so they capture this pointer by
            // value. The parser must outlive the definition.
            const CWeaponParser* g = &self;
            auto keep = [g](const char* f, const char* l) { g->text = DefinitionValue(f, l); };
            // An int, keyword or bool attribute: its literal, the value, the closing quote.
            auto intField = [g](const char* literal, std::int32_t CWeaponInfo::*field) {
                // The literal carries the opening quote: for value="40", str_p takes the text up
                // to and including that quote, int_p reads 40 and ch_p takes the closing quote.
                return str_p(literal) >> int_p[([g, field](int v) { g->current->*field = v; })] >> ch_p('"');
            };
            // The table comes by reference because the parser built here goes on referring to it;
            // a by-value parameter would be gone when the rule runs.
            auto keyField = [g](const char* literal, KeywordTable& keys, std::int32_t CWeaponInfo::*field) {
                return str_p(literal) >> keys[([g, field](int v) { g->current->*field = v; })] >> ch_p('"');
            };
            auto boolField = [g, this](const char* literal, bool CWeaponInfo::*field) {
                return str_p(literal) >> boolKeys[([g, field](int v) { g->current->*field = v != 0; })]
                    >> ch_p('"');
            };
            auto newRecord = [g](const char*, const char*) {
                // Later actions write through current, so it has to point to the new record before
                // the name is read. A key missing from the weapon names creates its record under
                // -1.
                g->current = g->load.table->Create(FindName(g->load.names.weapons, g->text));
                g->key = g->text;
                // Cleared so that CheckReach cannot point to the maximum of the weapon before.
                g->maxAt = nullptr;
            };
            auto setName = [g](const char*, const char*) { g->current->name = g->text; };
            auto setDemo = [g](const char*, const char*) { g->current->demoSource = g->text; };
            auto setBgm = [g](const char*, const char*) {
                g->current->battleMusic = FindName(g->load.names.bgm, g->text);
            };
            auto setChara = [g](const char*, const char*) { g->charaId = FindName(g->load.names.charas, g->text); };
            auto addPartner = [g](const char*, const char*) {
                // An entry for a character already listed keeps its weapon.
                g->current->partners.emplace(g->charaId, FindName(g->load.names.weapons, g->text));
            };
            // Starts from the bonus already in the record, so a value the fund element does not
            // set keeps what it had. endFund copies back after the whole element has matched; one
            // that fails partway leaves statusBonus alone.
            auto beginFund = [g](const char*, const char*) { g->fundScratch = g->current->statusBonus; };
            auto endFund = [g](const char*, const char*) { g->current->statusBonus = g->fundScratch; };
            auto setFieldSource = [g](const char*, const char*) { g->current->fieldSource = g->text; };
            // Loads the included file completely before this one goes on. The nested load has its
            // own parser, so text and current here are untouched, but both fill the same table: a
            // weapon defined after the include replaces an included one with the same id.
            auto loadInclude = [g](const char*, const char*) { LoadInto(g->load, g->text); };

            // The optional end lets the skipper take what trails the root element.
            file = declaration >> str_p("<weapon>") >> *(include | weaponinfo) >> str_p("</weapon>") >> !end_p;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // The star also accepts nothing, so an empty value matches and sets text from an empty
            // range.
            stringValue = lexeme_d[(*(anychar_p - ch_p('"')))[keep]] >> ch_p('"');
            // The action hangs on the closing "/>", so a broken include element loads nothing.
            include = str_p("<include") >> str_p("src=\"") >> stringValue >> str_p("/>")[loadInclude];
            // The children must come in this order; bgm, need and aid may be left out, and their
            // fields then keep the defaults of the new record. CheckReach waits for the closing
            // tag because it needs both the attr flags and the field element inside aid.
            weaponinfo = str_p("<weaponinfo") >> str_p("id=\"") >> stringValue[newRecord] >> str_p("name=\"")
                >> stringValue[setName] >> ch_p('>') >> demo >> !bgm >> kind >> attr >> attack >> corect >> !need
                >> train >> !aid >> str_p("</weaponinfo>")[([g](const char*, const char*) { g->CheckReach(); })];
            demo = str_p("<demo") >> str_p("src=\"") >> stringValue[setDemo] >> str_p("/>");
            bgm = str_p("<bgm") >> str_p("src=\"") >> stringValue[setBgm] >> str_p("/>");
            kind = str_p("<kind") >> keyField("type=\"", kindKeys, &CWeaponInfo::kind) >> str_p("/>");
            attr = str_p("<attr") >> boolField("p=\"", &CWeaponInfo::p) >> boolField("m=\"", &CWeaponInfo::m)
                >> boolField("t=\"", &CWeaponInfo::t) >> boolField("f=\"", &CWeaponInfo::f) >> str_p("/>");
            // The all-range maximum is spelled out instead of using intField because its position
            // is needed too: l is the end of the literal, which is where the number begins.
            attack = str_p("<attack>")
                >> str_p("<power") >> intField("value=\"", &CWeaponInfo::power) >> str_p("/>")
                >> str_p("<all") >> intField("min=\"", &CWeaponInfo::allRangeMin)
                >> str_p("max=\"")[([g](const char*, const char* l) { g->maxAt = l; })]
                >> int_p[([g](int v) { g->current->allRangeMax = v; })] >> ch_p('"') >> str_p("/>")
                >> str_p("<core") >> intField("min=\"", &CWeaponInfo::coreRangeMin)
                >> intField("max=\"", &CWeaponInfo::coreRangeMax) >> str_p("/>")
                >> str_p("<height") >> intField("value=\"", &CWeaponInfo::height) >> str_p("/>")
                >> str_p("</attack>");
            corect = str_p("<corect") >> intField("hit=\"", &CWeaponInfo::hitCorrection)
                >> intField("ct=\"", &CWeaponInfo::criticalCorrection) >> str_p("/>");
            need = str_p("<need") >> intField("mental=\"", &CWeaponInfo::moraleNeed)
                >> intField("ballet=\"", &CWeaponInfo::ammunition) >> intField("en=\"", &CWeaponInfo::enCost)
                >> str_p("/>");
            train = str_p("<train") >> keyField("type=\"", rankKeys, &CWeaponInfo::upgradeRank) >> str_p("/>");
            // A fund element may stand alone or before a mental element; a group with a single
            // chara matches none of the three and stops at "</aid>".
            aid = str_p("<aid") >> lexeme_d[*(anychar_p - ch_p('>'))] >> ch_p('>')
                >> !(repeat_p(2, 5)[chara] | cond | (!(eps_p[beginFund] >> g->fund[endFund]) >> !mental))
                >> !field >> !special >> str_p("</aid>");
            // Both attributes pass through text, so setChara must store the id before the weapon
            // value replaces it; addPartner then joins the two.
            chara = str_p("<chara") >> str_p("id=\"") >> stringValue[setChara] >> str_p("weapon=\"")
                >> stringValue[addPartner] >> str_p("/>");
            mental = str_p("<mental") >> intField("value=\"", &CWeaponInfo::moraleChange) >> str_p("/>");
            cond = str_p("<cond") >> keyField("type=\"", statusTargetKeys, &CWeaponInfo::conditionTarget)
                >> intField("value=\"", &CWeaponInfo::conditionValue) >> str_p("/>");
            field = str_p("<field") >> keyField("type=\"", shapeKeys, &CWeaponInfo::fieldShape)
                >> boolField("friend=\"", &CWeaponInfo::fieldFriend) >> intField("size=\"", &CWeaponInfo::fieldSize)
                >> str_p("src=\"") >> stringValue[setFieldSource] >> str_p("/>");
            special = str_p("<special") >> keyField("type=\"", attackModeKeys, &CWeaponInfo::attackMode)
                >> str_p("/>");
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

// Returns whether the whole text was matched. stopOffset and lineStarts may be null. The text must
// stay alive and unchanged during the call, since the parser keeps pointers into it.
bool ParseInto(WeaponLoad& load, const std::string& text, std::size_t* stopOffset, const std::string& file,
               const std::vector<std::size_t>* lineStarts)
{
    CWeaponParser parser(load);
    // The text ends at its first 0 byte.
    const char* begin = text.c_str();
    // Set before parsing starts, because CheckReach uses these while the parse is still running.
    parser.file = file;
    parser.begin = begin;
    parser.lineStarts = lineStarts;
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    if (stopOffset)
        *stopOffset = static_cast<std::size_t>(info.stop - begin);
    return info.full;
}

void LoadInto(WeaponLoad& load, const std::string& path)
{
    // The scope lasts until this function returns, so it still covers this path while nested
    // includes load. When it is not entered, the file is skipped.
    CIncludeScope scope(load.chain, "weapon", path);
    if (!scope.Entered())
        return;
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("weapon file \"%s\" cannot be read%s", path.c_str(),
                                                 scope.IncludedAt().c_str());
        return;
    }
    // An empty file gets its own message here and is not parsed, so it is not reported as a syntax
    // stop.
    if (text.empty()) {
        orvascoEngine::CErrorLog::Instance().Out("weapon file \"%s\" is empty: no weapons", path.c_str());
        return;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    // A stop is logged, not rolled back: the weapons read before it stay in the table.
    if (!ParseInto(load, text, &stop, path, &lineStarts))
        LogDefinitionStop("weapon", path, lineStarts, watch.Stop(stop));
}

} // namespace

WeaponFileNames GlobalWeaponFileNames()
{
    CGlobalTables& tables = GlobalTables();
    // Points into the global tables and copies nothing, so the names see ids added later.
    return {&tables.weaponIds, &tables.charaIds, &tables.musicNames};
}

void LoadWeaponFile(CWeaponTable* table, const std::string& path, const WeaponFileNames& names)
{
    // Each outside call starts with an empty include chain; includes below it share this one load
    // object.
    WeaponLoad load{table, names, {}};
    LoadInto(load, path);
}

// Unlike LoadWeaponFile, it does not log where parsing stopped but returns false, and the records
// made up to then remain. Include elements in the text still read their files.
bool ParseWeaponText(CWeaponTable* table, const std::string& text, const WeaponFileNames& names)
{
    WeaponLoad load{table, names, {}};
    return ParseInto(load, text, nullptr, std::string(), nullptr);
}

} // namespace VDR
