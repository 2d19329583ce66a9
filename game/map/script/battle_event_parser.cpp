// The battle-event grammar: the four records in order, each "<chara", an optional "<atk>" and
// an optional "<def>" block.
#include "game/data/keyword_symbols.h"
#include "game/data/keyword_tables.h"
#include "game/defs/definition_keywords.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/slg_battle_data.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;


// State shared by the grammar's actions. The record pointer is set by the outer element and the
// part pointer by "<atk>" or "<def>", so both are null until then and the rules must keep that
// order. The skill and en fields hold one ability tag until it closes.
struct EventCompile {
    const CSlgBattleData& data;
    BattleEventSet& set;
    BattleEventRecord* record = nullptr;
    BattleEventPart* part = nullptr;
    int skill = 0;
    int en = 0;
};

// Notes on the part being filled that it was written with the element.
auto Wrote(EventCompile& c, int element)
{
    // The part is looked up when the action fires, not when the rule is built, so one shared rule
    // can mark either part. A weapon tag, at position 2, sets bit value 4.
    return [&c, element](const char*, const char*) { c.part->elements |= 1u << element; };
}

std::string ValueOf(const char* first, const char* last)
{
    std::string value(first, last);
    // Blanks before the closing quote are still inside the matched text, so they are cut here.
    TrimValueEnd(&value);
    return value;
}

struct CBattleEventParser : sp::grammar<CBattleEventParser> {
    explicit CBattleEventParser(EventCompile& c) : c(c) {}
    EventCompile& c;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> text, record, atk, def, common, value;
        KeywordTable reactions, damageTypes, skills;
        BoolKeywords bools;

        explicit definition(const CBattleEventParser& self)
        {
            using namespace sp;
            // The actions keep a reference to this object, so it must outlive the parse;
            // BattleEventParse holds it on its stack for that long.
            EventCompile& c = self.c;
            FillKeywordSymbols(reactions, kReactionWords);
            FillKeywordSymbols(damageTypes, kDamageWords);
            FillKeywordSymbols(skills, SkillKeys);
            auto quote = ch_p('"');
            // lexeme_d turns skipping off inside the quotes, so the spaces within a message
            // survive. A value may be empty but cannot contain a quote.
            value = lexeme_d[*(anychar_p - ch_p('"'))];
            // Makes the action that points the following rules at one of the four records. It runs
            // on the opening tag, before the record rule writes anything.
            auto select = [&c](int i) {
                return [&c, i](const char*, const char*) { c.record = &c.set.records[static_cast<size_t>(i)]; };
            };

            // What both parts may end with: any number of abilities, then a message, then a backup
            // message, in that order. Resetting en at each "<ability" keeps a tag without one from
            // inheriting the previous tag's. "<msg" also matches the start of "<msg_backup", but
            // then fails at the id, and the optional group backs out so the next one can try.
            common = *(str_p("<ability")[([&c](const char*, const char*) { c.en = 0; })] >> str_p("id=\"") >>
                       skills[([&c](std::int32_t v) { c.skill = v; })] >> quote >>
                       !(str_p("en=\"") >> int_p[([&c](int v) { c.en = v; })] >> quote) >>
                       str_p("/>")[([&c](const char*, const char*) {
                           // Stored only when the tag closes, so a broken tag adds no skill. The
                           // set merges repeats while the EN adds up: one skill listed twice with
                           // en 5 gives one entry and 10 EN.
                           c.part->skills.insert(c.skill);
                           c.part->skillEn += c.en;
                           c.part->elements |= 1u << battle_event_element::kAbility;
                       })]) >>
                     !(str_p("<msg") >> str_p("id=\"") >>
                       value[([&c](const char* f, const char* l) { c.part->message = ValueOf(f, l); })] >> quote >>
                       str_p("/>")[Wrote(c, battle_event_element::kMsg)]) >>
                     !(str_p("<msg_backup") >> str_p("id=\"") >>
                       value[([&c](const char* f, const char* l) { c.part->backupMessage = ValueOf(f, l); })] >>
                       quote >> str_p("/>")[Wrote(c, battle_event_element::kMsgBackup)]);

            // The weapon is required; its en, ct and death attributes are optional but must come
            // in this order. Without a damage tag the blow keeps 0 absolute damage. For RATIO the
            // number is stored as a percentage and resolved later against the receiving unit's HP:
            // 50 against 300 HP becomes 150.
            atk = str_p("<atk>")[([&c](const char*, const char*) { c.part = &c.record->action; })] >>
                  str_p("<weapon") >> str_p("id=\"") >> value[([&c](const char* f, const char* l) {
                      c.record->action.weaponId = GlobalTables().weaponIds.Find(ValueOf(f, l));
                  })] >>
                  quote >> !(str_p("en=\"") >> int_p[([&c](int v) { c.record->action.weaponEn = v; })] >> quote) >>
                  !(str_p("ct=\"") >>
                    bools[([&c](int v) { c.record->action.critical = static_cast<std::uint8_t>(v); })] >> quote) >>
                  !(str_p("death=\"") >>
                    bools[([&c](int v) { c.record->action.death = static_cast<std::uint8_t>(v); })] >> quote) >>
                  str_p("/>")[Wrote(c, battle_event_element::kWeapon)] >>
                  !(str_p("<damage") >>
                    !(str_p("type=\"") >> damageTypes[([&c](std::int32_t v) { c.record->action.damageType = v; })] >>
                      quote) >>
                    str_p("value=\"") >> int_p[([&c](int v) { c.record->action.damage = v; })] >> quote >>
                    str_p("/>")[Wrote(c, battle_event_element::kDamage)]) >>
                  common >> str_p("</atk>")[Wrote(c, battle_event_element::kAtk)];

            // Subtracting 3 turns the word's position into the reaction code: HIT 0 becomes -3,
            // DEF -2 and AVOID -1. Without this block the record keeps -4, no reaction.
            def = str_p("<def>")[([&c](const char*, const char*) { c.part = &c.record->result; })] >>
                  str_p("<action") >> str_p("id=\"") >>
                  reactions[([&c](std::int32_t v) { c.record->result.reaction = v - 3; })] >> quote >>
                  str_p("/>")[Wrote(c, battle_event_element::kAction)] >> common >>
                  str_p("</def>")[Wrote(c, battle_event_element::kDef)];

            // The unit's name is resolved to its id at once through the battle data. Either block
            // may be left out, but a blow must come before a reaction.
            record = str_p("<chara") >> str_p("id=\"") >> value[([&c](const char* f, const char* l) {
                         c.record->unitId = c.data.FindUnitId(ValueOf(f, l));
                     })] >>
                     quote >> str_p("/>") >> !atk >> !def;

            // All four elements must be present in this order, each with its "<chara" tag. The
            // closing ">" in the literal keeps "<attack>" from matching "<attack_back>". end_p
            // makes leftover text count as an incomplete match.
            text = str_p("<attack>")[select(0)] >> record >> str_p("</attack>") >>
                   str_p("<counter>")[select(1)] >> record >> str_p("</counter>") >>
                   str_p("<attack_back>")[select(2)] >> record >> str_p("</attack_back>") >>
                   str_p("<counter_back>")[select(3)] >> record >> str_p("</counter_back>") >> end_p;
        }
        const sp::rule<ScannerT>& start() const { return text; }
    };
};

} // namespace

std::shared_ptr<BattleEventSet> BattleEventParse(const CSlgBattleData& data, const std::string& text,
                                                 std::size_t* stop)
{
    // Created before the parse because the actions write straight into it. What they wrote before
    // a mismatch stays, so the caller can receive a partly filled set, with defaults in the rest.
    auto set = std::make_shared<BattleEventSet>();
    EventCompile compile{data, *set};
    CBattleEventParser parser(compile);
    CParseWatch watch(text);
    sp::parse_info<const char*> info = ParseDefinition(text.c_str(), parser);
    // The log gets the position from the watch, while *stop below gets the parser's own end
    // offset, so the two may differ.
    if (!info.full)
        LogParseStop("battle list", data.place, watch.Stop(static_cast<std::size_t>(info.stop - text.c_str())),
                     "battle events");
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - text.c_str());
    return set;
}

} // namespace VDR
