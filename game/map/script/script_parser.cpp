// The map-script grammar. Each element's commands are appended when the element has been read;
// names become ids against the battle data and the world as they stand while compiling.
#include "game/map/script/script_parser.h"

#include <string_view>
#include <vector>

#include <boost/spirit/include/classic_functor_parser.hpp>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/adventure/script_builders.h"
#include "game/adventure/script_keywords.h"
#include "game/data/keyword_symbols.h"
#include "game/data/scenario_table.h"
#include "game/defs/definition_keywords.h"
#include "game/gui/script_commands.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/map/states/event_arguments.h"
#include "game/map/states/core_commands.h"
#include "game/map/script/condition.h"
#include "game/map/script/kept_grammar.h"
#include "game/map/script/script_builders.h"
#include "game/map/script/script_keywords.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;
using orvascoEngine::ref_ptr;

// A command counts its element name, and the true/false word it was given, each time its
// first command runs; a "<cond" section counts as it is tested.
VDR_KEYWORD_FAMILY(g_scriptTagWords, KeywordGroup::Scripts, "map script command", ScriptTagKeywords);
VDR_KEYWORD_FAMILY(g_scriptBoolWords, KeywordGroup::Scripts, "map script true/false", ScriptBoolKeywords);
// Position of "cond" in ScriptTagKeywords, counting from "msg" at 0. OpenSection counts the word
// itself, so the statement rule gives tag 15 to no element; the constant has to move if a word is
// inserted before "cond".
constexpr int kCondTag = 15;

// The "ctrl" value at which "<se" compiles to state commands instead of a sound command.
constexpr int kSoundWait = 9;
// Handed to AppendSeStateCommands together with the effect's number when "<se" has the waiting
// control.
constexpr int kSeWaitState = 63;

// What one compile reads into. The grammar's actions hold on to this object, so a grammar that
// is kept between compiles finds it again, bound by Begin.
struct ScriptCompile {
    // World, data and list are borrowed for one compile. Begin sets them before any action runs,
    // and ScriptParse holds the reference that keeps the list alive.
    CSlgWorld* world = nullptr;
    CSlgBattleData* data = nullptr;
    CCommandList* list = nullptr;

    // The unit of the element being read: a number, or -1 and a name.
    int unitNumber = -1;
    // Read when unitNumber is -1. unitRef clears it when a number is given, so the two never name
    // different units.
    std::string unitName;
    std::string name;
    // Scratch shared by "<state", "<cursol", "<cond", "<phase" and "<slg_end". It holds just until
    // the element's own closing action, so an element with an optional word must reset it first.
    int flag = 0;
    int value = 0;
    MessageRecord message;
    SoundRecord sound;
    FadeRecord fade;
    // Where the shared AI attributes are written: addChara.ai during "<addchara", param.ai during
    // "<chara". Both start tags set it before a parameter can be added; an element that reuses
    // aiAttributes must do the same.
    ScriptAiRecord* ai = nullptr;
    AddCharaRecord addChara;
    AddMapRecord addMap;
    ExitRecord exit;
    UnitParamRecord param;
    ScriptBattleRecord battle;
    ConditionsRecord conditions;
    SallyRecord sally;
    ChangeCharaRecord change;
    // The command already standing in the list whose condition text is still being read;
    // "</cond_call>" completes it through this pointer.
    CCondCallCommand* condCall = nullptr;
    std::string condText;
    const char* condAt = nullptr;
    // The start of the script text being compiled.
    const char* begin = nullptr;
    // The start of the element being read, for its messages.
    const char* elementAt = nullptr;

    // "map script F, file \"x\", line l, column c" of the element being read.
    std::string Where() const
    {
        // The offset is counted from the start of the script text and falls back to 0 when either
        // pointer is unset. elementAt is set by "<addchara" and "<addmap", the two elements that
        // ask for their place.
        const std::string place = data->place.Describe(begin && elementAt ? static_cast<std::size_t>(elementAt - begin) : 0);
        return data->scriptName.empty() ? place : "map script " + data->scriptName + ", " + place;
    }
    // Results of the "<cond" sections being read, innermost last.
    std::vector<bool> sections;
    // Set by OpenSection when it refuses a section. ScriptParse looks at it after the parse,
    // because a refused section otherwise looks like any other text the grammar could not read.
    bool tooDeep = false;
    // The command the element being read starts at, and its true/false word (-1: none).
    int from = 0;
    int boolWord = -1;

    // Binds a record at its start to a new text's world, data and list.
    void Begin(CSlgWorld& w, CSlgBattleData& d, CCommandList* l)
    {
        // These are plain pointers replaced for each text. The object itself stays where it is,
        // since the grammar's actions refer to it and to its members.
        world = &w;
        data = &d;
        list = l;
    }
    // Run at the start tag of elements that take a unitRef, so that a unit from an earlier element
    // cannot carry over.
    void ResetUnit()
    {
        unitNumber = -1;
        unitName.clear();
    }
    CProgressStore* Store() { return ProgressOf(*world); }
    // Works out the current level as 0 or 1 and compares it with the one asked for. Level 1 needs
    // the expert switch not to be off, a progress store, a scenario, and a proficiency that
    // reaches the scenario's value. If one of these is lacking the level is 0, so a test for 0
    // passes and a test for 1 fails.
    bool ExpertTest(int level)
    {
        VDR_KEYWORD_HIT(g_expertWords, level);
        int t = 0;
        if (!world->ExpertSwitchedOff()) {
            CProgressStore* store = Store();
            if (store && world->scenario &&
                orvascoEngine::IsValueReached(*world->scenario,
                                              store->Summary().ints[CProgressSummary::kProficiency]))
                t = 1;
        }
        return level == t;
    }
    // Without a progress store the test fails for every hero, whereas ExpertTest then still passes
    // for level 0.
    bool HeroTest(int hero)
    {
        CProgressStore* store = Store();
        // The word is counted when there is a store to compare with, whether or not the hero
        // matches.
        if (store)
            VDR_KEYWORD_HIT(g_heroWords, hero);
        return store && store->Summary().ints[CProgressSummary::kLead] == hero;
    }
    // Runs before each alternative of the statement rule is tried, so it may run many times for
    // one element. That does no harm, because it just notes the list's present size and clears the
    // word.
    void BeginElement()
    {
        // The index the element's first command will get. With 12 commands in the list it is 12,
        // and EndElement puts its marks there.
        from = list->Size();
        boolWord = -1;
    }
    // Reached once the whole element has matched and its commands are in the list. One from and
    // one boolWord are enough because no tagged element contains other statements; "<cond" does,
    // and it is left untagged for that reason.
    void EndElement(int tag)
    {
        VDR_KEYWORD_MARK(*list, g_scriptTagWords, tag, from);
        if (boolWord >= 0)
            VDR_KEYWORD_MARK(*list, g_scriptBoolWords, boolWord, from);
    }
    // Called at the ">" of a "<cond" tag. The result says whether the section may be opened, not
    // whether its condition holds; that is kept on the stack, where the grammar reads it to choose
    // between compiling the body and skipping it.
    bool OpenSection(bool pass)
    {
        VDR_KEYWORD_HIT(g_scriptTagWords, kCondTag);
        // The limit bounds the recursion of the statements rule through nested sections. At the
        // limit nothing is pushed and the false result makes the section fail to match, which in
        // turn fails the sections around it.
        if (static_cast<int>(sections.size()) >= kMaxCondSectionDepth) {
            tooDeep = true;
            return false;
        }
        // Pushed before the body is read and popped at "</cond>". A nested section thus works on
        // its own entry, and the outer result is back on top when it closes.
        sections.push_back(pass);
        return true;
    }
};

// Copies the matched characters and trims the end, so blanks before a closing quote or closing tag
// do not become part of a name or text.
std::string ValueOf(const char* first, const char* last)
{
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

// For tables whose values are not positions. "NO" stands first in ArrivalCutInKeywords but has to
// give -1, with "NORMAL" giving 0 and "BOSS" 1.
template <size_t N>
void FillPairs(KeywordTable& symbols, const std::array<KeywordPair, N>& table)
{
    for (const KeywordPair& p : table)
        symbols.add(p.word, p.value);
}

// Whether the text after a "<cond" goes on as a section's start tag: space or a comment, or its
// attribute written straight after the name.
bool OpensSection(std::string_view rest)
{
    // Reads rest[0] without a check, so the caller must pass at least one character. "<cond_call"
    // goes on with an underscore and is therefore not taken for a section.
    return std::string_view(" \t\r\n\v\f").find(rest[0]) != std::string_view::npos || rest.starts_with("<!--") ||
           rest.starts_with("expert=\"") || rest.starts_with("hero=\"");
}

// Skips the body of a failing section up to its matching "</cond>" (left unread), counting the
// "<cond" openings inside it; fails when the text has none.
struct CondBodySkip {
    // Needed by functor_parser: the skip yields no value, just a match length.
    typedef sp::nil_t result_t;
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t&) const
    {
        // The scanner is const, but its first member is a reference to the parser's position, so
        // assigning to it below moves the parse on.
        const char* first = scan.first;
        const char* last = scan.last;
        // Sections opened inside the body and not yet closed. In the body of a failing section,
        // "<cond hero=...>a</cond>b</cond>" raises it to 1, the first "</cond>" brings it back to
        // 0, and the second is the match.
        int depth = 0;
        for (const char* p = first; p < last;) {
            const std::size_t left = static_cast<std::size_t>(last - p);
            // The length is tested before the compare so the view never runs past the end.
            // "</cond_call>" differs at the seventh character and does not count as a close.
            if (left >= 7 && std::string_view(p, 7) == "</cond>") {
                if (depth == 0) {
                    // The position is put on the "</cond>" itself, because the cond rule reads
                    // that tag next and pops the section there.
                    scan.first = p;
                    return p - first;
                }
                --depth;
                p += 7;
            } else if (left >= 6 && std::string_view(p, 5) == "<cond" && OpensSection(std::string_view(p + 5, left - 5))) {
                ++depth;
                p += 5;
            } else {
                ++p;
            }
        }
        // A negative length tells functor_parser that there is no match. The scanner's position
        // has not been moved in that case.
        return -1;
    }
};

struct CSlgScriptParser : sp::grammar<CSlgScriptParser> {
    explicit CSlgScriptParser(ScriptCompile& c) : c(c) {}
    // The definition is built once for a grammar object and its actions capture this reference,
    // along with references to single members. The object must outlive the grammar, and its
    // records are reset by assigning to them in place.
    ScriptCompile& c;

    template <class ScannerT>
    struct definition {
        // The rules are members because Spirit expressions hold a rule by reference. That also
        // lets statements and cond refer to each other before both are defined; a local rule would
        // dangle after the constructor.
        sp::rule<ScannerT> statements, statement, msg, state, bgm, se, fade, wait, cursol, call, condCall, addChara,
            addMap, delChara, delMap, setWeapon, chara, charaTail, cond, battle, effect, vic, phase, sally, changeChara,
            slgEnd, slg2Valid, unitRef, aiAttributes, value;
        KeywordTable sides, waitKinds, fadeDirs, fadeColors, experts, heroes, unitSides, aiTypes,
            moveModes, evalRanges, evalHps, directions, cutIns, exitKinds, unitParams, amountModes, commandFlags,
            actionStates, levelModes;
        BoolKeywords bools;
        SoundCtrlKeywords soundCtrls;
        // Kept as a parser of its own so it can stand inside lexeme_d, which hands it a scanner
        // that does not skip blanks.
        sp::functor_parser<CondBodySkip> skipBody;

        explicit definition(const CSlgScriptParser& self)
        {
            using namespace sp;
            ScriptCompile& c = self.c;
            // In the tables filled from plain word lists a word yields its position, so reordering
            // a list changes what scripts compile to.
            FillKeywordSymbols(sides, SideKeywords);
            FillKeywordSymbols(waitKinds, WaitKindKeywords);
            FillKeywordSymbols(fadeDirs, FadeDirKeywords);
            FillKeywordSymbols(fadeColors, FadeColorKeywords);
            FillKeywordSymbols(experts, ExpertKeywords);
            FillKeywordSymbols(heroes, HeroKeywords);
            FillKeywordSymbols(unitSides, UnitSideKeywords);
            FillKeywordSymbols(aiTypes, AiTypeKeywords);
            FillKeywordSymbols(moveModes, MoveModeKeywords);
            FillKeywordSymbols(evalRanges, EvalRangeKeywords);
            FillKeywordSymbols(evalHps, EvalHpKeywords);
            FillKeywordSymbols(directions, DirectionKeywords);
            // These tables state their values, among them -1 for "NO", and go through FillPairs to
            // keep them.
            FillPairs(cutIns, ArrivalCutInKeywords);
            FillPairs(exitKinds, ExitKindKeywords);
            FillKeywordSymbols(unitParams, UnitParamKeywords);
            FillKeywordSymbols(amountModes, AmountModeKeywords);
            FillKeywordSymbols(commandFlags, CommandFlagKeywords);
            FillPairs(actionStates, ActionStateKeywords);
            FillKeywordSymbols(levelModes, LevelModeKeywords);

            auto quote = ch_p('"');
            // Makes an action that stores the parsed number in the target. The reference lives on
            // in the grammar, so the target must be a member of the compile record, never a local
            // of this constructor.
            auto setInt = [](int& target) { return [&target](int v) { target = v; }; };
            auto setText = [](std::string& target) {
                return [&target](const char* f, const char* l) { target = ValueOf(f, l); };
            };
            // Looks up c.ai when the action runs, not when the grammar is built, so the same
            // action serves "<addchara" and "<chara".
            auto addParam = [&c](int v) { c.ai->params.push_back(v); };
            // The strategy reads its parameters by place: wait, move mode, fixed target, then the
            // three scoring switches. A named attribute given after one left out takes its own
            // place; the places before it keep their defaults (wait 0, MOVE, no target, off).
            auto fillNamedUpTo = [&c](std::size_t place) {
                // Indexed by place in the parameter list. If "wait" and "move" are both left out
                // and "e_move" is given, the list is filled to 0, 0, -1 and "e_move" lands at
                // place 3.
                static constexpr std::int32_t kDefaults[] = {0, 0 /* MOVE */, -1, 0, 0, 0};
                // Does nothing when the list already has that many entries, so attributes that
                // were given are not overwritten.
                while (c.ai->params.size() < place && c.ai->params.size() < std::size(kDefaults))
                    c.ai->params.push_back(kDefaults[c.ai->params.size()]);
            };
            // Takes everything up to the next quote, including nothing at all and line breaks.
            // lexeme_d keeps the blanks inside a value, which the skipper would otherwise drop.
            value = lexeme_d[*(anychar_p - ch_p('"'))];

            // Stores a true/false word and also notes it in boolWord, from which EndElement counts
            // it. Attributes read with plain setInt are not counted this way.
            auto setBool = [&c](int& target) {
                return [&c, &target](int v) {
                    target = v;
                    c.boolWord = v;
                };
            };
            auto addBool = [&c](int v) {
                c.ai->params.push_back(v);
                c.boolWord = v;
            };
            // Each command's element, between the start of its commands and its end; a "<cond"
            // section holds commands of its own and counts as it is tested.
            auto begin = eps_p[([&c](const char*, const char*) { c.BeginElement(); })];
            // Wraps an element's rule between BeginElement and EndElement. The tag is the
            // element's position in ScriptTagKeywords, and the rule is held by reference, so it
            // may be given its content further down.
            auto tagged = [&c, begin](int tag, const sp::rule<ScannerT>& r) {
                return begin >> r >> eps_p[([&c, tag](const char*, const char*) { c.EndElement(tag); })];
            };
            // Matches any number of statements, also none, and does not fail on text it cannot
            // read: it ends there, and ScriptParse reports the place through stop.
            statements = *statement;
            // The numbers must follow ScriptTagKeywords word for word; a word added in the middle
            // of that table shifts all the tags after it. A longer name may share a shorter one's
            // beginning, since the attributes that must follow decide the match.
            statement = tagged(0, msg) | tagged(1, state) | tagged(2, bgm) | tagged(3, se) | tagged(4, fade) |
                        tagged(5, wait) | tagged(6, cursol) | tagged(7, call) | tagged(8, condCall) |
                        tagged(9, addChara) | tagged(10, addMap) | tagged(11, delChara) | tagged(12, delMap) |
                        tagged(13, setWeapon) | tagged(14, chara) | cond | tagged(16, battle) | tagged(17, effect) |
                        tagged(18, vic) | tagged(19, phase) | tagged(20, sally) | tagged(21, changeChara) |
                        tagged(22, slgEnd) | tagged(23, slg2Valid);

            // A unit is given by number or by name. Each branch sets both fields, so the closing
            // actions can tell the cases apart by whether unitNumber is negative.
            unitRef = (str_p("no=\"") >> int_p[([&c](int v) {
                           c.unitNumber = v;
                           c.unitName.clear();
                       })] >>
                       quote) |
                      (str_p("slg=\"") >> value[([&c](const char* f, const char* l) {
                           c.unitNumber = -1;
                           c.unitName = ValueOf(f, l);
                       })] >>
                       quote);

            MessageRecord& m = c.message;
            // The record is cleared at the start tag because "mask" may be left out and then has
            // to keep its default. The speaker comes in three forms: a number with no name, 1 with
            // the "slg" name, or -1 with the "chara" name.
            msg = str_p("<msg")[([&m](const char*, const char*) { m = MessageRecord(); })] >> str_p("side=\"") >>
                  sides[setInt(m.side)] >> quote >>
                  ((str_p("no=\"") >> int_p[([&m](int v) {
                        m.speaker = v;
                        m.speakerName.clear();
                    })] >>
                    quote) |
                   (str_p("slg=\"") >> value[([&m](const char* f, const char* l) {
                        m.speaker = 1;
                        m.speakerName = ValueOf(f, l);
                    })] >>
                    quote) |
                   (str_p("chara=\"") >> value[([&m](const char* f, const char* l) {
                        m.speaker = -1;
                        m.speakerName = ValueOf(f, l);
                    })] >>
                    quote)) >>
                  str_p("face=\"") >> value[setText(m.face)] >> quote >>
                  !(str_p("mask=\"") >> bools[([&c, &m](int v) {
                      m.hideName = v != 0;
                      c.boolWord = v;
                  })] >> quote) >> ch_p('>') >>
                  lexeme_d[*(anychar_p - str_p("</msg>"))][setText(m.text)] >>
                  str_p("</msg>")[([&c](const char*, const char*) {
                      // Built at the closing tag, when side, speaker, face and text are all in the
                      // record.
                      BuildMessage(c.message, *c.world, c.data, c.data->eventCommands, c.list);
                  })];

            state = str_p("<state") >> str_p("visible=\"") >> bools[setBool(c.flag)] >> quote >>
                    str_p("/>")[([&c](const char*, const char*) {
                        // The event commands can be absent. The element is then logged and adds
                        // nothing, and the rest of the script is still compiled.
                        if (c.data->eventCommands)
                            c.list->Append(c.data->eventCommands->NewShowWindowsCommand(c.flag != 0));
                        else
                            orvascoEngine::CErrorLog::Instance().Out("map script: no window command; <state> skipped");
                    })];

            SoundRecord& s = c.sound;
            // "id" and "fade" are optional, so the shared sound record is cleared first; otherwise
            // a name or a frame count from an earlier sound would be used again. The attributes
            // are accepted in this order.
            bgm = str_p("<bgm")[([&s](const char*, const char*) { s = SoundRecord(); })] >> str_p("ctrl=\"") >>
                  soundCtrls[setInt(s.control)] >> quote >> !(str_p("id=\"") >> value[setText(s.name)] >> quote) >>
                  !(str_p("fade=\"") >> int_p[setInt(s.frames)] >> quote) >>
                  str_p("/>")[([&c, &s](const char*, const char*) {
                      CSoundCommandArgs args;
                      args.control = s.control;
                      args.name = s.name;
                      args.frames = s.frames;
                      AppendBgmCommands(c.list, args);
                  })];
            // "<setweapon" also begins with "<se", so this start action runs for it before the
            // match fails at "ctrl". Clearing the sound record is harmless there, and an action
            // that appended a command would not be.
            se = str_p("<se")[([&s](const char*, const char*) { s = SoundRecord(); })] >> str_p("ctrl=\"") >>
                 soundCtrls[setInt(s.control)] >> quote >> str_p("id=\"") >> value[setText(s.name)] >> quote >>
                 str_p("/>")[([&c, &s](const char*, const char*) {
                     if (s.control == kSoundWait) {
                         // The waiting form needs the effect's number, so the name is looked up
                         // while compiling. The other controls pass the name on as it is.
                         AppendSeStateCommands(GlobalTables().soundEffectNames.Find(s.name), c.list, kSeWaitState);
                     } else {
                         CSoundCommandArgs args;
                         args.control = s.control;
                         args.name = s.name;
                         AppendSeCommands(c.list, args);
                     }
                 })];

            // Not cleared between elements: direction, frames and color are all required, so each
            // "<fade" overwrites the whole set before it is used.
            FadeRecord& fr = c.fade;
            fade = str_p("<fade") >> str_p("ctrl=\"") >> fadeDirs[setInt(fr.direction)] >> quote >> str_p("frame=\"") >>
                   int_p[setInt(fr.frames)] >> quote >> str_p("color=\"") >> fadeColors[setInt(fr.color)] >> quote >>
                   str_p("/>")[([&c, &fr](const char*, const char*) {
                       AppendFadeCommands(fr.direction, fr.frames, fr.color, c.list);
                   })];

            // Two forms: "kind" waits for an event and "frame" for a number of frames. With "kind"
            // the command is appended as soon as the word is read, with "frame" at the end of the
            // tag.
            wait = str_p("<wait") >>
                   ((str_p("kind=\"") >> waitKinds[([&c](std::int32_t v) {
                         // Any kind other than kWaitInput becomes the callback wait, so a new word
                         // in WaitKindKeywords would land there too.
                         c.list->Append(new CCallStateCommand(v == kWaitInput ? script_state::kWaitInput
                                                                               : script_state::kWaitCallback));
                         // Must follow the Append, since Size() - 1 is then the index of the
                         // command just added.
                         VDR_KEYWORD_MARK(*c.list, g_waitKindWords, v, c.list->Size() - 1);
                     })] >>
                     quote >> str_p("/>")) |
                    (str_p("frame=\"") >> int_p[setInt(c.value)] >> quote >>
                     str_p("/>")[([&c](const char*, const char*) { AppendWaitFramesCommands(c.value, c.list); })]));

            cursol = str_p("<cursol") >> str_p("enable=\"") >> bools[setBool(c.flag)] >> quote >>
                     str_p("/>")[([&c](const char*, const char*) { c.list->Append(new CCursorVisibleCommand(c.flag != 0)); })];

            call = str_p("<call") >> str_p("name=\"") >> value[setText(c.name)] >> quote >>
                   str_p("/>")[([&c](const char*, const char*) {
                       // The function's name is resolved here, while compiling, and the command
                       // carries the result.
                       c.list->Append(new CCallStateCommand(c.data->FindFunction(c.name)));
                   })];

            // The command stands in the list from its start tag on; its condition is compiled
            // once the text has closed.
            condCall = str_p("<cond_call") >> str_p("name=\"") >> value[setText(c.name)] >> quote >>
                       ch_p('>')[([&c](char) {
                           // Created without a condition, so that the command takes its place in
                           // the list before the text between the tags is read. SetCondition fills
                           // it in at the closing tag.
                           c.condCall = new CCondCallCommand(c.data->FindFunction(c.name), nullptr);
                           c.list->Append(c.condCall);
                       })] >>
                       lexeme_d[*(anychar_p - str_p("</cond_call>"))][([&c](const char* f, const char* l) {
                           // Kept exactly as matched, without trimming. condAt remembers where the
                           // text began in the script, for the offset used below.
                           c.condText.assign(f, l);
                           c.condAt = f;
                       })] >>
                       str_p("</cond_call>")[([&c](const char*, const char*) {
                           // The condition's messages name its place in the battle list.
                           const std::size_t scriptOffset = c.data->place.offset;
                           if (c.begin)
                               c.data->place.offset += static_cast<std::size_t>(c.condAt - c.begin);
                           c.condCall->SetCondition(CondParse(*c.data, c.condText));
                           // Without this the places named for later elements would be off by the
                           // condition's distance into the script.
                           c.data->place.offset = scriptOffset;
                       })];

            AddCharaRecord& ac = c.addChara;
            // The first argument points at the "<" of the matched tag; it is kept so that Where
            // can name the element's line.
            addChara = str_p("<addchara")[([&c](const char* f, const char*) {
                           c.ResetUnit();
                           c.elementAt = f;
                           c.addChara = AddCharaRecord();
                           // Taken after the record is reset. The assignment works in place, so
                           // this pointer and the reference ac stay valid.
                           c.ai = &c.addChara.ai;
                       })] >>
                       unitRef >> str_p("train=\"") >> int_p[setInt(ac.train)] >> quote >> str_p("chara=\"") >>
                       value[setText(ac.chara)] >> quote >> str_p("phase=\"") >> unitSides[setInt(ac.side)] >> quote >>
                       aiAttributes >> str_p("/>")[([&c](const char*, const char*) {
                           // The unit is read into fields shared with other elements and copied
                           // into the record at the end of the tag, when the reference is
                           // complete.
                           c.addChara.unitId = c.unitNumber;
                           c.addChara.unitName = c.unitName;
                           c.addChara.where = c.Where();
                           BuildAddChara(c.addChara, *c.world, *c.data, c.list);
                       })];

            // Shared by "<addchara" and by "<chara" with kind ACTION. The attributes are
            // positional: "wait", then "move" with its "slg", then the three scoring switches,
            // then any number of "param" entries appended after them.
            aiAttributes =
                str_p("action=\"") >> aiTypes[([&c](std::int32_t v) { c.ai->type = v; })] >> quote >>
                !(str_p("wait=\"") >> int_p[addParam] >> quote) >>
                !(str_p("move=\"") >> moveModes[([&c, fillNamedUpTo](std::int32_t v) {
                      // Makes sure "move" lands at place 1. Without "wait" the list becomes 0,
                      // mode, -1; with wait 2 it is 2, mode, -1.
                      fillNamedUpTo(1);
                      c.ai->params.push_back(v);
                      // Holds the place of the fixed target. The target's name goes to targetName
                      // rather than into the numbers.
                      c.ai->params.push_back(-1);
                  })] >>
                  quote >> str_p("slg=\"") >> value[([&c](const char* f, const char* l) { c.ai->targetName = ValueOf(f, l); })] >>
                  quote) >>
                !(eps_p([&c] { return c.ai->type == kAiNormalEval || c.ai->type == kAiFieldEval; }) >>
                  str_p("e_move=\"") >> evalRanges[([&c, fillNamedUpTo](std::int32_t v) {
                      // The switches begin at place 3, so a missing "wait" or "move" is filled in
                      // before the first of them. The guard above runs during the parse and reads
                      // the type just set by "action"; other types do not accept these attributes.
                      fillNamedUpTo(3);
                      c.ai->params.push_back(v);
                  })] >> quote >> str_p("e_atk=\"") >> evalRanges[addParam] >>
                  quote >> str_p("e_hp=\"") >> evalHps[addParam] >> quote) >>
                *(str_p("param=\"") >> int_p[addParam] >> quote);

            // A position is either a cell number or a direction from a named unit. referenceFlag
            // records which one was given: 0 for "index", 1 for "target".
            AddMapRecord& am = c.addMap;
            addMap = str_p("<addmap")[([&c](const char* f, const char*) {
                         c.ResetUnit();
                         c.elementAt = f;
                         c.addMap = AddMapRecord();
                     })] >>
                     unitRef >>
                     ((str_p("index=\"") >> int_p[([&am](int v) {
                           am.cell = v;
                           // Marks the cell as the position, so that the reference fields are not
                           // in use.
                           am.referenceFlag = 0;
                       })] >>
                       quote) |
                      (str_p("target=\"") >> value[([&am](const char* f, const char* l) {
                           am.referenceName = ValueOf(f, l);
                           am.referenceFlag = 1;
                       })] >>
                       quote >> str_p("on=\"") >> directions[setInt(am.direction)] >> quote)) >>
                     str_p("way=\"") >> directions[setInt(am.facing)] >> quote >> str_p("effect=\"") >>
                     cutIns[setInt(am.cutIn)] >> quote >> str_p("/>")[([&c](const char*, const char*) {
                         // The unit and the place are copied in at the end of the tag, as for
                         // "<addchara".
                         c.addMap.unitId = c.unitNumber;
                         c.addMap.unitName = c.unitName;
                         c.addMap.where = c.Where();
                         BuildAddMap(c.addMap, *c.data, c.list);
                     })];

            delChara = str_p("<delchara")[([&c](const char*, const char*) { c.ResetUnit(); })] >> unitRef >>
                       str_p("/>")[([&c](const char*, const char*) {
                           // A number can be used directly. A name needs the battle data, so it
                           // goes through the builder.
                           if (c.unitNumber >= 0)
                               AppendDeleteUnitCommands(c.unitNumber, c.list);
                           else
                               BuildDeleteUnitByName(c.unitName, *c.data, c.list);
                       })];
            delMap = str_p("<delmap")[([&c](const char*, const char*) {
                         c.ResetUnit();
                         // Clears the exit record in place; the rule below keeps a reference to
                         // its exitKind.
                         c.exit = ExitRecord();
                     })] >>
                     unitRef >> str_p("effect=\"") >> exitKinds[setInt(c.exit.exitKind)] >> quote >>
                     str_p("/>")[([&c](const char*, const char*) {
                         // Both forms of the unit are handed over, -1 standing for a unit given by
                         // name, and BuildExit deals with the two cases.
                         c.exit.unitId = c.unitNumber;
                         c.exit.unitName = c.unitName;
                         BuildExit(c.exit, *c.data, c.list);
                     })];
            setWeapon = str_p("<setweapon")[([&c](const char*, const char*) { c.ResetUnit(); })] >> unitRef >>
                        str_p("/>")[([&c](const char*, const char*) {
                            if (c.unitNumber >= 0)
                                AppendWeaponCommands(c.unitNumber, c.list);
                            else
                                BuildSetWeaponByName(c.unitName, *c.data, c.list);
                        })];

            UnitParamRecord& up = c.param;
            // The kinds are copied: an initializer list's array ends with the statement that
            // wrote it, and the test runs at every compile.
            auto kindIs = [&up](std::initializer_list<int> list) {
                return [&up, kinds = std::vector<int>(list)] {
                    for (int k : kinds)
                        if (up.kind == k)
                            return true;
                    return false;
                };
            };
            // The AI pointer is turned to this record's own ai part, so that values of every kind
            // are collected in its parameters by the same actions.
            chara = str_p("<chara")[([&c](const char*, const char*) {
                        c.param = UnitParamRecord();
                        c.ai = &c.param.ai;
                    })] >>
                    str_p("target=\"") >> value[setText(up.target)] >> quote >> str_p("kind=\"") >>
                    unitParams[setInt(up.kind)] >> quote >> charaTail >>
                    str_p("/>")[([&c](const char*, const char*) { BuildUnitParam(c.param, *c.data, c.list); })];
            // What follows "kind" depends on the kind. The tests consume no text and each listed
            // kind belongs to one branch; a kind named in none of them makes the tag fail to
            // match.
            charaTail =
                (eps_p(kindIs({unit_param::ACT})) >> str_p("value=\"") >> actionStates[addParam] >> quote) |
                (eps_p(kindIs({unit_param::HP, unit_param::EN, unit_param::MENTAL, unit_param::SP})) >>
                 str_p("type=\"") >> amountModes[setInt(up.subKind)] >> quote >> str_p("value=\"") >> int_p[addParam] >>
                 quote) |
                (eps_p(kindIs({unit_param::ACTION})) >> aiAttributes) |
                (eps_p(kindIs({unit_param::WAY})) >> str_p("value=\"") >> directions[addParam] >> quote) |
                (eps_p(kindIs({unit_param::VALID})) >> str_p("type=\"") >> commandFlags[setInt(up.subKind)] >> quote >>
                 str_p("value=\"") >> bools[addBool] >> quote) |
                (eps_p(kindIs({unit_param::LOVE})) >> str_p("slg=\"") >> value[([&up](const char* f, const char* l) {
                     // The name is stored apart and -1 takes its place among the parameters, the
                     // same form aiAttributes uses for a fixed target.
                     up.ai.targetName = ValueOf(f, l);
                     up.ai.params.push_back(-1);
                 })] >>
                 quote) |
                (eps_p(kindIs({unit_param::STATE, unit_param::APPER})) >> str_p("value=\"") >> bools[addBool] >> quote);

            // A failing section skips to its matching "</cond>"; one that passes compiles its body in place.
            cond = str_p("<cond") >>
                   ((str_p("expert=\"") >> experts[([&c](std::int32_t v) { c.flag = c.ExpertTest(v); })] >> quote) |
                    (str_p("hero=\"") >> heroes[([&c](std::int32_t v) { c.flag = c.HeroTest(v); })] >> quote)) >>
                   (ch_p('>') >> eps_p([&c] { return c.OpenSection(c.flag != 0); })) >>
                   ((eps_p([&c] { return c.sections.back(); }) >> statements) |
                    (eps_p([&c] { return !c.sections.back(); }) >> lexeme_d[skipBody])) >>
                   str_p("</cond>")[([&c](const char*, const char*) { c.sections.pop_back(); })];

            ScriptBattleRecord& sb = c.battle;
            // Compiles to a scripted battle. All three attributes are required, and the record is
            // cleared first all the same.
            battle = str_p("<battle")[([&sb](const char*, const char*) { sb = ScriptBattleRecord(); })] >>
                     str_p("name=\"") >> value[([&c](const char* f, const char* l) {
                         // The battle's name is turned into its id while compiling, so the record
                         // carries the id alone.
                         c.battle.battleId = c.data->battleNames.Find(ValueOf(f, l));
                     })] >>
                     quote >> str_p("demo=\"") >> bools[([&c, &sb](int v) {
                         sb.animation = v != 0;
                         c.boolWord = v;
                     })] >> quote >>
                     str_p("side=\"") >> sides[setInt(sb.side)] >> quote >>
                     str_p("/>")[([&c](const char*, const char*) { BuildBattle(c.battle, c.list); })];

            // "name" is accepted but not kept, because its value has no action attached. The text
            // between the tags is passed as one piece to the effect-script compiler.
            effect = str_p("<effect") >> !(str_p("name=\"") >> value >> quote) >> ch_p('>') >>
                     lexeme_d[*(anychar_p - str_p("</effect>"))][([&c](const char* f, const char* l) {
                         if (c.data->eventCommands) {
                             // The script's messages name its place in the battle list.
                             CDefinitionPlace place = c.data->place;
                             // Shifts a local copy of the place to the start of the effect text.
                             // As the compiler is given the place directly, the battle data's own
                             // offset needs no restoring here.
                             if (c.begin)
                                 place.offset += static_cast<std::size_t>(f - c.begin);
                             c.data->eventCommands->CompileEffectScript(*c.world, *c.data, c.list, ValueOf(f, l), &place);
                         } else {
                             // The text has been read by this point, so skipping the effect costs
                             // its commands and not the rest of the script.
                             orvascoEngine::CErrorLog::Instance().Out("map script: no effect-script compiler; <effect> skipped");
                         }
                     })] >>
                     str_p("</effect>");

            // All four numbers are required, so the record needs no clearing between elements.
            ConditionsRecord& cr = c.conditions;
            vic = str_p("<vic") >> str_p("vic=\"") >> int_p[setInt(cr.victory)] >> quote >> str_p("lose=\"") >>
                  int_p[setInt(cr.lose)] >> quote >> str_p("expert=\"") >> int_p[setInt(cr.expert)] >> quote >>
                  str_p("apper=\"") >> int_p[setInt(cr.show)] >> quote >>
                  str_p("/>")[([&c](const char*, const char*) { AppendConditionsCommands(c.conditions, c.list); })];

            phase = str_p("<phase") >> str_p("intro=\"") >> bools[setBool(c.flag)] >> quote >>
                    str_p("/>")[([&c](const char*, const char*) {
                        // Checked before anything is appended, so that the arguments never stand
                        // in the list without their command.
                        if (!c.data->eventCommands) {
                            orvascoEngine::CErrorLog::Instance().Out("map script: no turn-display command; <phase> skipped");
                            return;
                        }
                        // The arguments go into the list ahead of the command they belong to; the
                        // two appends must stay together and in this order.
                        TurnDisplaySlideArguments{c.flag != 0 ? 1 : 0}.Append(c.list);
                        c.list->Append(c.data->eventCommands->NewTurnDisplaySlideCommand());
                    })];

            SallyRecord& sr = c.sally;
            // The clearing matters because the unit and cell lists grow by push_back: a second
            // "<sally" would otherwise keep the entries of the first. Inside, the "<chara" entries
            // come first, then "<out", then an optional "<map>", where "<map>3,4</map>" gives the
            // cells 3 and 4.
            sally = str_p("<sally")[([&sr](const char*, const char*) { sr = SallyRecord(); })] >> str_p("max=\"") >>
                    int_p[setInt(sr.maximum)] >> quote >> str_p("index=\"") >> int_p[setInt(sr.centre)] >> quote >>
                    ch_p('>') >>
                    *(str_p("<chara") >> str_p("slg=\"") >>
                      value[([&sr](const char* f, const char* l) { sr.required.push_back(ValueOf(f, l)); })] >> quote >>
                      str_p("/>")) >>
                    *(str_p("<out") >> str_p("slg=\"") >>
                      value[([&sr](const char* f, const char* l) { sr.fixed.push_back(ValueOf(f, l)); })] >> quote >>
                      str_p("/>")) >>
                    !(str_p("<map>") >> int_p[([&sr](int v) { sr.cells.push_back(v); })] >>
                      *(ch_p(',') >> int_p[([&sr](int v) { sr.cells.push_back(v); })]) >> str_p("</map>")) >>
                    str_p("</sally>")[([&c](const char*, const char*) { BuildSally(c.sally, *c.data, c.list); })];

            ChangeCharaRecord& ch = c.change;
            // The optional attributes are nested: "flag" is read just after "train", and "offset"
            // just after "flag". Those left out keep the defaults of the freshly cleared record.
            changeChara = str_p("<change_chara")[([&ch](const char*, const char*) { ch = ChangeCharaRecord(); })] >>
                          ((str_p("slg=\"") >> value[setText(ch.unitName)] >> quote) |
                           (str_p("no=\"") >> int_p[setInt(ch.unitId)] >> quote)) >>
                          str_p("chara=\"") >> value[setText(ch.chara)] >> quote >>
                          !(str_p("train=\"") >> int_p[setInt(ch.train)] >> quote >>
                            !(str_p("flag=\"") >> levelModes[setInt(ch.levelMode)] >> quote >>
                              !(str_p("offset=\"") >> int_p[setInt(ch.levelOffset)] >> quote))) >>
                          str_p("/>")[([&c](const char*, const char*) { BuildChangeChara(c.change, *c.data, c.list); })];

            // "save" may be left out, and the flag is shared with other elements, so it is set to
            // 0 here; otherwise the last true/false word or "<cond" result would decide.
            slgEnd = str_p("<slg_end")[([&c](const char*, const char*) { c.flag = 0; })] >>
                     !(str_p("save=\"") >> bools[setBool(c.flag)] >> quote) >>
                     str_p("/>")[([&c](const char*, const char*) { c.list->Append(new CMapEndCommand(c.flag != 0)); })];
            // Has no attributes, so the closing action alone makes the command.
            slg2Valid = str_p("<slg2valid") >>
                        str_p("/>")[([&c](const char*, const char*) { c.list->Append(new CRecordSortieIdsCommand); })];
        }
        // The rule Spirit begins with. It is the same one used for the body of a "<cond" section,
        // so a section may hold whatever the script itself may.
        const sp::rule<ScannerT>& start() const { return statements; }
    };
};

} // namespace

// Compiles one script text into a new command list. The list is returned even when the reading
// ended early, with the commands appended up to then; a caller that cares compares stop with the
// text's length.
ref_ptr<CCommandList> ScriptParse(CSlgWorld& world, CSlgBattleData& data, const std::string& text, std::size_t* stop)
{
    ref_ptr<CCommandList> list(new CCommandList, true);
    // Holds the grammar and its compile record for the length of this call. It must stay in scope
    // until the last use of compile below.
    CKeptGrammarUse<ScriptCompile, CSlgScriptParser> kept;
    ScriptCompile& compile = kept.GetCompile();
    // Has to come before the parse, because the actions append to the list and look names up
    // through these pointers as the text is matched.
    compile.Begin(world, data, list.get());
    // Offsets in messages are measured from this pointer, so it must be the same buffer that is
    // given to the parser.
    compile.begin = text.c_str();
    // The text ends at its first 0 byte.
    sp::parse_info<const char*> info = sp::parse(text.c_str(), kept.GetGrammar(), skip_comment());
    // The place named is where the reading stopped. A refused section fails the ones around it, so
    // this is the outermost of them rather than the one that went too deep.
    if (compile.tooDeep)
        orvascoEngine::CErrorLog::Instance().Out(
            "map script: <cond> nested deeper than %d in %s", kMaxCondSectionDepth,
            data.place.Describe(static_cast<std::size_t>(info.stop - text.c_str())).c_str());
    // The caller may pass null when it has no use for the stop position.
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - text.c_str());
    return list;
}

} // namespace VDR
