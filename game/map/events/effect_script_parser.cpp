// The effect-script grammar. Each element collects its attributes, then appends its pushes and
// its command as soon as it has matched whole.
#include <climits>

#include "engine/core/error_log.h"
#include "game/data/keyword_symbols.h"
#include "game/defs/definition_reader.h"
#include "game/defs/definition_keywords.h"
#include "game/gui/help_window.h"
#include "game/gui/script_commands.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/core_commands.h"
#include "game/map/states/view_states.h"
#include "game/map/events/effect_arguments.h"
#include "game/map/events/effect_commands.h"
#include "game/map/events/effect_script.h"
#include "game/map/script/script_builders.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// A command counts its element name, and the true/false word it was given, each time its first
// command runs.
VDR_KEYWORD_FAMILY(g_effectTagWords, KeywordGroup::BattleEvents, "effect script command", EffectTagKeywords);
VDR_KEYWORD_FAMILY(g_effectBoolWords, KeywordGroup::BattleEvents, "effect script true/false", EffectBoolKeywords);

// The working state of one parse. All elements share one set of attribute fields: the tag of an
// element with attributes clears them, the attributes fill them, and the closing "/>" turns them
// into commands. World and help are held by reference, so this must not outlive the call that made
// it.
struct EffectCompile {
    EffectCompile(CSlgWorld& world, CCommandList* list, const HelpCommandMaker& help, const CSlgBattleData* data)
        : world(world), list(list), help(help), data(data)
    {
    }

    CSlgWorld& world;
    CCommandList* list;
    const HelpCommandMaker& help;
    // May be null; every unit and effect symbol name then resolves to -1.
    const CSlgBattleData* data;

    // The attributes of the element being read.
    int no = 0, kind = 0, target = 0, value = 0, x = 0, y = 0, frame = 0, edging = 0, priority = 0, flag = 0;
    // Kept as text until the element ends, because in load the symbol comes before the effect
    // attribute that tells where to look it up.
    std::string name;
    // The command the element being read starts at, and its true/false word (-1: none).
    int from = 0;
    int boolWord = -1;

    // The list's size before the element appends anything is the index of its first command. With
    // 10 commands in the list, from is 10, and EndElement puts its marks on the command at that
    // index.
    void BeginElement()
    {
        from = list->Size();
        boolWord = -1;
    }
    void EndElement(int tag)
    {
        VDR_KEYWORD_MARK(*list, g_effectTagWords, tag, from);
        if (boolWord >= 0)
            VDR_KEYWORD_MARK(*list, g_effectBoolWords, boolWord, from);
    }
    // x and y have a start value of their own, since scroll needs an omitted coordinate to differ
    // from a written 0. boolWord is not cleared here but in BeginElement, which also runs for nop.
    void Reset(int xy)
    {
        no = kind = target = value = frame = edging = priority = flag = 0;
        x = y = xy;
        name.clear();
    }
    void Push(int v) { list->Append(NewPushCommand(v)); }
    // None of these three lookups can stop the parse: the id they return is compiled as it is, and
    // -1 stands in when there is nothing to search.
    int Unit(const std::string& n) const { return data ? data->FindUnitId(n) : -1; }
    int EffectSymbol(const std::string& n) const { return data ? data->effectSymbols.FindSymbolId(n) : -1; }
    int CommonSymbol(const std::string& n) const { return world.symbols ? world.symbols->FindSymbolId(n) : -1; }
};

// The value is read without skipping, so blanks before the closing quote are part of the match and
// have to be trimmed before a name is looked up. Blanks inside the name stay.
std::string ValueOf(const char* first, const char* last)
{
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

// Keeps no result of its own: the actions write through c, which has to live as long as the parser
// is used.
struct CSlgEffectScriptParser : sp::grammar<CSlgEffectScriptParser> {
    explicit CSlgEffectScriptParser(EffectCompile& c) : c(c) {}
    EffectCompile& c;

    template <class ScannerT>
    struct definition {
        // Rules are members because an expression holds a rule by reference, and start() hands
        // text out long after the constructor has ended. The auto expressions below can be locals,
        // as they are copied into the rules that use them.
        sp::rule<ScannerT> text, element, value, load, addevent, addmap, del, wait, ctrl, nop, scroll, back, mapchip,
            skip, help, xy;
        KeywordTable sources, targets, mapTargets, ctrls, scrolls, chipTypes, chipCtrls, skipFlags, helps;
        BoolKeywords bools;

        explicit definition(const CSlgEffectScriptParser& self)
        {
            using namespace sp;
            EffectCompile& c = self.c;
            FillKeywordSymbols(sources, EffectSourceKeywords);
            FillKeywordSymbols(targets, EffectTargetKeywords);
            FillKeywordSymbols(mapTargets, MapTargetKeywords);
            FillKeywordSymbols(ctrls, EffectCtrlKeywords);
            FillKeywordSymbols(scrolls, ScrollTypeKeywords);
            FillKeywordSymbols(chipTypes, MapChipTypeKeywords);
            FillKeywordSymbols(chipCtrls, MapChipCtrlKeywords);
            // Filled by hand, as the value is not the position. The cast comes before the
            // subtraction so that position 0 gives -1 instead of wrapping round as an unsigned
            // size.
            for (size_t i = 0; i < SkipFlagKeywords.size(); ++i)
                skipFlags.add(SkipFlagKeywords[i], static_cast<std::int32_t>(i) - 1);
            // Word and topic are paired by index, so the two arrays must keep the same order, with
            // a topic for every word.
            for (size_t i = 0; i < EffectHelpKeywords.size(); ++i)
                helps.add(EffectHelpKeywords[i], EffectHelpTopics[i]);

            auto quote = ch_p('"');
            value = lexeme_d[*(anychar_p - ch_p('"'))];
            // Makes the action that stores a parsed value in one field. The inner capture refers
            // to the field itself and not to the parameter, so it still holds when the action runs
            // during the parse.
            auto setInt = [](int& field) { return [&field](int v) { field = v; }; };
            // As setInt, but also notes the word for EndElement to mark; an element without such
            // an attribute keeps -1.
            auto setBool = [&c](int& field) {
                return [&c, &field](int v) {
                    field = v;
                    c.boolWord = v;
                };
            };
            auto setName = [&c](const char* f, const char* l) { c.name = ValueOf(f, l); };
            // Tied to the tag, so the fields are cleared before the first attribute is read and
            // nothing carries over from the element before.
            auto start = [&c](int xy) { return [&c, xy](const char*, const char*) { c.Reset(xy); }; };
            // Name, equals sign and opening quote are one literal, so blanks between them do not
            // match. Attributes must also come in the order a rule lists them.
            auto no = str_p("no=\"") >> int_p[setInt(c.no)] >> quote;
            // Each coordinate may be left out and then keeps the value Reset gave it; if both are
            // written, x comes first.
            xy = !(str_p("x=\"") >> int_p[setInt(c.x)] >> quote) >> !(str_p("y=\"") >> int_p[setInt(c.y)] >> quote);
            // A unit's id and a cell's index both go to c.value, so the closing action can pass on
            // one place whichever was written.
            auto chara = str_p("chara=\"") >> value[([&c](const char* f, const char* l) {
                             c.value = c.Unit(ValueOf(f, l));
                         })] >>
                         quote;
            auto index = str_p("index=\"") >> int_p[setInt(c.value)] >> quote;
            // A unit target names its unit, a cell target its index; nothing else is read.
            auto targetIs = [&c](int target) { return eps_p([&c, target]() { return c.target == target; }); };
            // The screen branch carries a condition too: without it a unit target with no chara
            // attribute would fall through and pass as a screen target.
            auto eventPlace = (targetIs(EffectAddEventArguments::kUnit) >> chara) |
                              (targetIs(EffectAddEventArguments::kCell) >> index) |
                              targetIs(EffectAddEventArguments::kScreen);
            auto mapPlace = (targetIs(EffectAddMapArguments::kUnit) >> chara) |
                            (targetIs(EffectAddMapArguments::kCell) >> index);

            // Appending waits for the closing "/>", here and in the other elements, so one that
            // breaks off halfway leaves nothing in the list.
            load = str_p("<load")[start(0)] >> no >> str_p("symbol=\"") >> value[setName] >> quote >>
                   str_p("effect=\"") >> sources[setInt(c.kind)] >> quote >>
                   str_p("/>")[([&c](const char*, const char*) {
                       const bool common = c.kind == EffectLoadArguments::kCommon;
                       // With no="1", symbol="BEACON" and effect="COMMON" the pushes are 1, the id
                       // BEACON has among the common symbols, and 1.
                       EffectLoadArguments{c.kind, common ? c.CommonSymbol(c.name) : c.EffectSymbol(c.name), c.no}
                           .Append(c.list);
                       c.list->Append(new CEffectLoadCommand());
                   })];

            addevent = str_p("<addevent")[start(0)] >> no >> str_p("target=\"") >> targets[setInt(c.target)] >>
                       quote >> eventPlace >> xy >> str_p("/>")[([&c](const char*, const char*) {
                           // The braces follow the struct's field order, and as all are integers a
                           // swapped pair would still compile. For target="MAP" index="12" x="0"
                           // y="-8" and number 1 the pushes are -8, 0, 12, 2, 1.
                           EffectAddEventArguments{c.y, c.x, c.value, c.target, c.no}.Append(c.list);
                           c.list->Append(new CEffectAddEventCommand());
                       })];

            // Needs its own word table and place rule: MAP is 0 here but 2 in addevent, where 0 is
            // the screen.
            addmap = str_p("<addmap")[start(0)] >> no >> str_p("target=\"") >> mapTargets[setInt(c.target)] >>
                     quote >> mapPlace >> xy >> str_p("/>")[([&c](const char*, const char*) {
                         EffectAddMapArguments{c.y, c.x, c.value, c.target, c.no}.Append(c.list);
                         c.list->Append(new CEffectAddMapCommand());
                     })];

            del = str_p("<del")[start(0)] >> no >> str_p("/>")[([&c](const char*, const char*) {
                      EffectNumberArguments{c.no}.Append(c.list);
                      c.list->Append(new CEffectDelCommand());
                  })];

            wait = str_p("<wait")[start(0)] >> no >> str_p("/>")[([&c](const char*, const char*) {
                       EffectNumberArguments{c.no}.Append(c.list);
                       // No command takes this number off; the called state pops it in its OnInit.
                       c.list->Append(new CCallStateCommand(effect_state::kEffectWait));
                   })];

            ctrl = str_p("<ctrl")[start(0)] >> no >> str_p("type=\"") >> ctrls[setInt(c.kind)] >> quote >>
                   str_p("value=\"") >> bools[setBool(c.flag)] >> quote >> str_p("/>")[([&c](const char*, const char*) {
                       EffectCtrlArguments{c.flag, c.kind, c.no}.Append(c.list);
                       c.list->Append(new CEffectCtrlCommand());
                   })];

            // Clears no fields, because it reads none.
            nop = str_p("<nop") >> str_p("/>")[([&c](const char*, const char*) { c.list->Append(new CYieldCommand()); })];

            // The type decides which attributes may follow: 0 takes a cell index, 1 a unit's name,
            // 2 the optional coordinates and then frame and edging, both required. Each branch
            // tests the kind first, so attributes of another type stop the parse.
            scroll = str_p("<scroll")[start(INT_MAX)] >> str_p("type=\"") >> scrolls[setInt(c.kind)] >> quote >>
                     ((eps_p(([&c]() { return c.kind == 0; })) >> str_p("index=\"") >>
                       int_p[setInt(c.value)] >> quote) |
                      (eps_p(([&c]() { return c.kind == 1; })) >> str_p("chara=\"") >>
                       value[([&c](const char* f, const char* l) { c.value = c.Unit(ValueOf(f, l)); })] >> quote) |
                      (eps_p(([&c]() { return c.kind == 2; })) >> xy >> str_p("frame=\"") >>
                       int_p[setInt(c.frame)] >> quote >> str_p("edging=\"") >> int_p[setInt(c.edging)] >> quote)) >>
                     str_p("/>")[([&c](const char*, const char*) {
                         if (c.kind == 2) {
                             // For x="100" frame="30" edging="50" with no y this hands over edging
                             // 50, frame 30, y INT_MAX and x 100.
                             ViewScrollArguments{c.edging, c.frame, c.y, c.x}.Append(c.list);
                             c.list->Append(new CCallStateCommand(effect_state::kViewScroll));
                             return;
                         }
                         // Kinds 0 and 1 share one command; the kind goes along because value is a
                         // cell index for one and a unit id for the other.
                         CenterOnArguments{c.value, c.kind}.Append(c.list);
                         c.list->Append(new CCenterOnCommand());
                     })];

            back = str_p("<back")[start(0)] >> str_p("symbol=\"") >> value[setName] >> quote >>
                   str_p("/>")[([&c](const char*, const char*) {
                       EffectBackArguments{c.EffectSymbol(c.name)}.Append(c.list);
                       c.list->Append(new CEffectBackCommand());
                   })];

            // Two fields serve a second purpose here: target holds the control, value the unit or
            // the cell. The last branch, for controls other than 0, needs its own condition, or a
            // VISIBLE without its flag would be accepted.
            mapchip = str_p("<mapchip")[start(0)] >> str_p("type=\"") >> chipTypes[setInt(c.kind)] >> quote >>
                      ((eps_p(([&c]() { return c.kind == 0; })) >> str_p("chara=\"") >>
                        value[([&c](const char* f, const char* l) { c.value = c.Unit(ValueOf(f, l)); })] >> quote >>
                        str_p("visible=\"") >> bools[setBool(c.flag)] >> quote) |
                       (eps_p(([&c]() { return c.kind == 1; })) >> str_p("ctrl=\"") >>
                        chipCtrls[setInt(c.target)] >> quote >> str_p("symbol=\"") >> value[setName] >> quote >>
                        str_p("index=\"") >> int_p[setInt(c.value)] >> quote >> str_p("priority=\"") >>
                        int_p[setInt(c.priority)] >> quote >>
                        // The flag is written with VISIBLE, and only there.
                        ((eps_p(([&c]() { return c.target == 0; })) >> str_p("visible=\"") >>
                          bools[setBool(c.flag)] >> quote) |
                         eps_p(([&c]() { return c.target != 0; }))))) >>
                      str_p("/>")[([&c](const char*, const char*) {
                          // A sprite's chip names no symbol.
                          const bool sprite = c.kind == EffectMapChipArguments::kUnitSprite;
                          // Every field is filled, and Values then drops what the kind does not
                          // use: showing the sprite of unit 4 gives 1, 0, 4, -1, 0, 0 here and
                          // pushes only 1, 4, 0.
                          EffectMapChipArguments{c.flag, c.priority, c.value, sprite ? -1 : c.EffectSymbol(c.name),
                                                 c.target, c.kind}
                              .Append(c.list);
                          c.list->Append(new CEffectMapChipCommand());
                      })];

            skip = str_p("<skip")[start(0)] >> str_p("flag=\"") >> skipFlags[setInt(c.flag)] >> quote >>
                   str_p("/>")[([&c](const char*, const char*) {
                       EffectSkipArguments{c.flag}.Append(c.list);
                       c.list->Append(new CEffectSkipCommand());
                   })];

            help = str_p("<help")[start(0)] >> str_p("type=\"") >> helps[setInt(c.value)] >> quote >>
                   str_p("/>")[([&c](const char*, const char*) {
                       // The maker is tested first because calling an empty std::function throws.
                       // The command is made before the topic is pushed: a topic without a command
                       // to pop it would stay on the stack. The element still counts as matched,
                       // so the parse goes on.
                       CScriptCommand* command = c.help ? c.help() : nullptr;
                       if (!command) {
                           orvascoEngine::CErrorLog::Instance().Out("effect script: no help command; topic %d skipped",
                                                                    c.value);
                           return;
                       }
                       HelpTopicArguments{c.value}.Append(c.list);
                       c.list->Append(command);
                   })];

            // Longer tags first where one begins another ("<addevent"/"<addmap").
            auto begin = eps_p[([&c](const char*, const char*) { c.BeginElement(); })];
            // begin runs anew for every alternative tried, and from comes out the same each time,
            // since an alternative that fails has appended nothing. The rule is taken by
            // reference, so it has to be a member and not a temporary.
            auto tagged = [&c, begin](int tag, const sp::rule<ScannerT>& r) {
                return begin >> r >> eps_p[([&c, tag](const char*, const char*) { c.EndElement(tag); })];
            };
            // The number beside each rule is its word's position in EffectTagKeywords, from 0 for
            // load to 11 for help; a new or moved element changes both.
            element = tagged(0, load) | tagged(1, addevent) | tagged(2, addmap) | tagged(3, del) | tagged(4, wait) |
                      tagged(5, ctrl) | tagged(6, nop) | tagged(7, scroll) | tagged(8, back) | tagged(9, mapchip) |
                      tagged(10, skip) | tagged(11, help);
            // The declaration and the two effect tags are optional, each on its own, so a bare run
            // of elements or an empty text matches too. end_p turns anything left over into a
            // failure.
            text = !(str_p("<?xml") >> *(anychar_p - str_p("?>")) >> str_p("?>")) >> !str_p("<effect>") >> *element >>
                   !str_p("</effect>") >> end_p;
        }
        // Spirit takes the top rule from a method of this name; the start inside the constructor
        // is an unrelated local.
        const sp::rule<ScannerT>& start() const { return text; }
    };
};

} // namespace

// Elements are appended as they match and are not taken back on a failure, so after a stop the
// list still holds the commands of those before it.
void EffectScriptParse(CSlgWorld& world, CCommandList* list, const std::string& text, const HelpCommandMaker& help,
                       std::size_t* stop, const CDefinitionPlace* place, const CSlgBattleData* data)
{
    // Without a list nothing is parsed, and *stop keeps the value it had.
    if (!list)
        return;
    // Data given by the caller goes first. The cast gives null for battle data of another class,
    // and the text is still parsed then.
    EffectCompile compile{world, list, help, data ? data : dynamic_cast<const CSlgBattleData*>(world.BattleData())};
    CSlgEffectScriptParser parser(compile);
    CParseWatch watch(text);
    sp::parse_info<const char*> info = sp::parse(text.c_str(), parser, skip_comment());
    if (!info.full) {
        const CParseStop at = watch.Stop(static_cast<std::size_t>(info.stop - text.c_str()));
        // An effect is a piece of a map script in the battle list; one read from no file is
        // placed by its own lines.
        if (place) {
            LogParseStop("battle list", *place, at, "effect script");
        } else {
            const std::vector<std::size_t> lines = TextLineStarts(text);
            LogParseStop("effect script", CDefinitionPlace{std::string(), &lines, 0}, at);
        }
    }
    // Written after a full match as well, where it is the end of the text. After a failure it lies
    // by the element that did not match, because the repetition steps back to where its last try
    // began.
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - text.c_str());
}

} // namespace VDR
