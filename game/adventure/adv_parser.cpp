// The adventure script grammar.
#include <climits>
#include <utility>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/adventure/adv_arguments.h"
#include "game/adventure/adv_context.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/adv_states.h"
#include "game/adventure/party_commands.h"
#include "game/adventure/script_builders.h"
#include "game/adventure/script_keywords.h"
#include "game/adventure/wait_states.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/keyword_symbols.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/defs/definition_reader.h"
#include "game/gui/face_object.h"
#include "game/gui/script_commands.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;
using orvascoEngine::ref_ptr;

// The order matters: the flag and mask attributes are later compared with 1, which is what "true"
// has to give.
inline constexpr std::array<const char*, 2> BoolKeywords = {"false", "true"};

// How deep <cond> blocks may nest inside bodies that compile.
constexpr int kMaxCondDepth = 32;

using Symbols = KeywordTable;

// Returns a table by value so that the grammar can build its keyword tables in the member
// initialiser list, before any rule that uses them is set up.
template <size_t N>
Symbols MakeSymbols(const std::array<const char*, N>& table)
{
    Symbols s;
    FillKeywordSymbols(s, table);
    return s;
}

// The working memory of one compilation. The rules only match; their actions leave attribute
// values here, and the action at an element's closing piece reads them back to append commands.
// Each file, included ones too, gets a state of its own, while table, ctx and chain point at
// objects shared by the whole load.
struct AdvParseState {
    CAdvStateTable* table = nullptr;
    CAdvContext* ctx = nullptr;
    CIncludeChain* chain = nullptr;
    IGameDataRoot* data = nullptr;
    std::string file;
    const char* begin = nullptr;
    // Where the text's lines start, for the line and column of a message (null: one line).
    const std::vector<std::size_t>* lineStarts = nullptr;
    // The list that the body elements append to.
    ref_ptr<CCommandList> current;

    // Holds the attribute or message being read. The next one overwrites it, so a value needed
    // later is copied to name or second.
    std::string text;
    std::string name;
    std::string second;
    // Where each of the three starts, for a log line that names the word.
    const char* textAt = nullptr;
    // Points into the text being compiled, so it is good only while that text lives unchanged.
    const char* nameAt = nullptr;
    const char* secondAt = nullptr;
    // type starts at kValueAdd, so a <train> or <train_all> without a type attribute adds.
    std::int32_t side = 0, ctrl = 0, kind = 0, type = kValueAdd, flag = 0, mask = 0, color = 0, number = 0;
    int frames = 0;
    // max stays -1 when the element gives no maximum, and goes to the command like that.
    std::int64_t value = 0, max = -1;
    // Filled by the nested <chara> elements; an unknown name is stored as -1.
    std::vector<std::int32_t> ids;
    std::vector<std::pair<std::int32_t, std::int32_t>> items; // (index, count)
    // The result of the latest <cond> test. A nested block overwrites it, but the enclosing block
    // has chosen its branch by then.
    bool holds = false;
    int condDepth = 0;
    // A block whose test held failed inside its body: the compilation ends there.
    bool condFailed = false;
    // The end of the furthest piece that matched: where a parse that backtracked out of a
    // body really stopped (the whole <main> gives way when one of its elements does).
    const char* reached = nullptr;
    // An included file did not compile whole.
    bool includeBroken = false;
    void Reach(const char* end)
    {
        // Keeps the maximum, so a later attempt that starts again further back cannot lower it.
        if (!reached || end > reached)
            reached = end;
    }

    // Gives the actions a list to append to without a null check.
    CCommandList* List()
    {
        if (!current)
            current = ref_ptr<CCommandList>(new CCommandList, true); // a body outside any function
        return current.get();
    }
    // Run at an element's opening tag, so an optional attribute that is left out reads its default
    // and not the value of the element before. The condition fields, the furthest match and the
    // current list stay as they are, because they span more than one element.
    void Reset()
    {
        text.clear();
        name.clear();
        second.clear();
        side = ctrl = kind = flag = mask = color = number = 0;
        type = kValueAdd;
        frames = 0;
        value = 0;
        max = -1;
        ids.clear();
        items.clear();
    }
    // Logs a name that compiles to -1, at where the name is written.
    std::int32_t Resolved(std::int32_t id, const char* what, const std::string& key, const char* at) const
    {
        // Only reports: the id is returned unchanged, -1 included, and the compilation goes on.
        // The offset is taken from begin, so at must point into the same text.
        if (id < 0)
            orvascoEngine::CErrorLog::Instance().Out(
                "adventure script: unknown %s \"%s\" in %s", what, key.c_str(),
                CDefinitionPlace{file, lineStarts, 0}.Describe(static_cast<std::size_t>(at - begin)).c_str());
        return id;
    }
};

// Yields -1 for an unknown speaker, for a context without game data and for a speaker without a
// face entry; otherwise the answer is that of the entry's variant lookup.
std::int32_t FaceValue(AdvParseState& s, std::int32_t speaker, const std::string& face)
{
    if (speaker < 0 || !s.data)
        return -1;
    CFaceEntry* entry = s.data->Faces().Find(speaker);
    return entry ? entry->FindVariant(face) : -1;
}

// The message's face as its window will show it, for the face read-ahead.
void NoteScriptFace(AdvParseState& s, int textIndex, std::int32_t speaker, std::int32_t face)
{
    // The windows have to be in the context before the script is compiled, or nothing is noted
    // here. The message itself compiles either way.
    CMessageWindow* window = s.ctx->Window(s.side);
    CFaceObject* shown = window ? window->Face() : nullptr;
    if (!s.data || !shown)
        return;
    s.ctx->faces.NoteScriptMessage(&s.data->Faces(), textIndex, speaker, face, shown->GetBattle(), s.mask != 1);
}

// The item panel's rows as it will show them (the last item on the first row), for the text
// read-ahead.
void NoteItemPanel(AdvParseState& s)
{
    // Null when the table has no such state or has another type under that id; the loop below then
    // makes no pass.
    auto* panel = dynamic_cast<CItemGetState*>(s.table->FindState(kAdvItemGet));
    std::vector<orvascoEngine::CTextRenderer> rows;
    // Panel rows count from 1 and items from 0, backwards: with three items, row 1 takes items[2]
    // and row 3 takes items[0]. This has to agree with the row order that the <item_ctrl> action
    // gives to ItemGetArguments.
    for (std::size_t r = 1; panel && r <= s.items.size(); ++r)
        if (CTextObject* row = panel->Row(static_cast<int>(r))) {
            // The text is set on a local renderer, which is then moved into the list handed to the
            // read-ahead.
            orvascoEngine::CTextRenderer renderer = row->Renderer();
            const auto [index, count] = s.items[s.items.size() - r];
            renderer.SetText(ItemRowText(s.ctrl, index, count));
            rows.push_back(std::move(renderer));
        }
    if (!rows.empty())
        s.ctx->textAhead.NoteItemPanel(*s.ctx, std::move(rows));
}

// Judges an expert keyword by the proficiency stored at the moment of compiling. NORMAL and HARD
// are exact opposites for the same proficiency, so one of them holds whenever there is game data;
// without it no keyword does.
bool ExpertHolds(AdvParseState& s, int keyword)
{
    if (!s.data)
        return false;
    VDR_KEYWORD_HIT(g_expertWords, keyword);
    const std::int32_t proficiency = s.data->Progress().Summary().ints[CProgressSummary::kProficiency];
    std::int64_t e = proficiency;
    // Without a scenario entry the threshold is the one of an entry without expert values.
    const CScenarioEntry none;
    const CScenarioEntry& entry = s.ctx->sharedEntry ? *s.ctx->sharedEntry : none;
    std::int64_t chapter = entry.chapter;
    switch (keyword) {
    case kExpertNormal:
        return !orvascoEngine::IsValueReached(entry, proficiency);
    case kExpertHard:
        return orvascoEngine::IsValueReached(entry, proficiency);
    case kExpertAllBefore:
        // In chapter 12 this holds for a proficiency of 11 and the next case for 12; a proficiency
        // of 50 satisfies both in any chapter.
        return e == 50 || e == chapter - 1;
    case kExpertAllAfter:
        return e == 50 || e == chapter;
    case kExpertOver45:
        return e >= 45;
    default:
        return false; // HEAVY and HELL never hold
    }
}

// The grammar proper, in Spirit Classic. Actions run while the text is being matched, and
// backtracking does not undo them. For that reason an element appends its commands only at its
// closing piece, when all its attributes have matched; an action placed earlier may only set
// fields that the next reset clears, or that are meant to survive a failure.
struct CAdvParser : sp::grammar<CAdvParser> {
    explicit CAdvParser(AdvParseState& state) : state(state) {}

    // A reference, because Spirit hands the grammar to its definition as const: the actions can
    // still write to the caller's state through it.
    AdvParseState& state;

    template <class ScannerT>
    struct definition {
        // Rules are members, not locals, since they hold each other by reference and form a cycle:
        // body uses element, element uses cond, and cond uses body again.
        sp::rule<ScannerT> file, declaration, root, backdef, include, fun, mainFun, body, element, text, nameText,
            secondText, msg, state, wait, back, bgm, se, fade, call, next, scenario, valid, chara, train, trainAll,
            itemCtrl, item, cond, condTest, condRest;
        Symbols boolSym, sideSym, waitSym, soundSym, stateSym, fadeDirSym, fadeColorSym, validSym, heroSym,
            kindSym, opSym, trainAllSym, itemCtrlSym, hookSym, expertSym, itemSym;

        explicit definition(const CAdvParser& self)
            : boolSym(MakeSymbols(BoolKeywords)), sideSym(MakeSymbols(SideKeywords)),
              waitSym(MakeSymbols(WaitKindKeywords)), soundSym(MakeSymbols(SoundCtrlWords)),
              stateSym(MakeSymbols(StateCtrlKeywords)),
              fadeDirSym(MakeSymbols(FadeDirKeywords)), fadeColorSym(MakeSymbols(FadeColorKeywords)),
              validSym(MakeSymbols(ValidCtrlKeywords)), heroSym(MakeSymbols(HeroKeywords)),
              kindSym(MakeSymbols(CharaValueKindKeywords)), opSym(MakeSymbols(ValueOpKeywords)),
              trainAllSym(MakeSymbols(TrainAllCtrlKeywords)), itemCtrlSym(MakeSymbols(ItemCtrlKeywords)),
              hookSym(MakeSymbols(ScenarioHookKeywords)), expertSym(MakeSymbols(ExpertKeywords)),
              itemSym(MakeSymbols(AdvItemKeywords))
        {
            using namespace sp;
            // The actions below capture this by reference, so the state must outlive the parse.
            AdvParseState& s = self.state;
            // Fails on a value outside the 64-bit range instead of wrapping.
            const int_parser<std::int64_t> int64Value{};

            // Takes any arguments, so the same action fits parsers that pass a matched range and
            // those that pass a value.
            auto reset = [&s](auto&&...) { s.Reset(); };
            // Makes an action that stores a matched number or keyword value in the given field;
            // the field is captured by reference and must belong to the state.
            auto put = [](std::int32_t& field) { return [&field](std::int32_t v) { field = v; }; };
            // An action receives either a single character or the begin and end of the matched
            // piece, depending on the parser it hangs on. Both forms end up in text.
            auto appendChar = [&s](auto first, auto... rest) {
                if constexpr (sizeof...(rest) == 0)
                    s.text.push_back(first);
                else
                    s.text.append(first, rest...);
            };
            auto clearText = [&s](auto&&...) { s.text.clear(); };
            auto reach = [&s](const char*, const char* end) { s.Reach(end); };
            // Copies the start position along with the word, so that a later log line still points
            // at this word after another attribute has been read.
            auto keepName = [&s](auto&&...) {
                s.name = s.text;
                s.nameAt = s.textAt;
            };
            auto keepSecond = [&s](auto&&...) {
                s.second = s.text;
                s.secondAt = s.textAt;
            };
            auto callState = [&s](int id) { s.List()->Append(new CCallStateCommand(id)); };
            // Closes a function body. Letting go of the list afterwards means that nothing matched
            // later can append behind the return command.
            auto endList = [&s](auto&&...) {
                s.List()->Append(new CReturnCommand);
                s.current.Release();
            };

            // Attribute texts drop white space and comments: the skipper runs before each character.
            auto startText = [&s](const char* at, const char*) {
                s.text.clear();
                s.textAt = at;
            };
            // Takes the closing quote as well, so rules that use nameText or secondText must not
            // ask for it again. For example, id="a b" leaves ab in text and the scan behind the
            // second quote.
            text = eps_p[startText] >> *((anychar_p - ch_p('"'))[appendChar]) >> ch_p('"');
            nameText = text[keepName];
            secondText = text[keepSecond];

            // The XML declaration is required; a file that starts directly with <adv> does not
            // compile.
            file = declaration >> root;
            // The skipper is off inside the declaration, so its characters are read as they stand
            // up to the closing mark.
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // The order of the sections is fixed, and it matters for calls: a <call> looks its
            // name up at once, so the function must come from an included file or start earlier in
            // this one. A function can call itself, as its name is added at its opening tag. A
            // file without <main> still compiles whole.
            root = str_p("<adv>")[reach] >> !backdef >> *include >> *fun >> !mainFun >> str_p("</adv>");
            // Loads the background table during the parse, before any <back> can refer to it. The
            // outcome of the load does not affect the match.
            backdef = str_p("<backdef") >> str_p("src=\"") >> nameText >> str_p("/>")[([&s](auto&&...) {
                          CIncludeScope scope(*s.chain, "background", s.name);
                          if (scope.Entered())
                              LoadBackFile(&s.ctx->backTable, s.name);
                      })];
            // The included file is compiled on the spot into the same table and context, so its
            // functions and texts exist before the bodies that follow. A failure in it is only
            // recorded in includeBroken; this file is still parsed to its end.
            include = str_p("<include") >> str_p("src=\"") >> nameText >> str_p("/>")[([&s](auto&&...) {
                          ref_ptr<CCommandList> saved = s.current;
                          std::string path = s.name;
                          if (!LoadAdvScriptIn(*s.table, path, *s.ctx, *s.chain))
                              s.includeBroken = true;
                          s.current = saved;
                      })];
            fun = str_p("<fun") >> str_p("name=\"") >> nameText >> ch_p('>')[([&s](auto&&...) {
                      orvascoEngine::CNameTable& names = s.table->FunctionNames();
                      // The number comes from the size before the name goes in, and id below from
                      // the size after it, hence the - 1 there. When the table grows from 3 names
                      // to 4, both give kAdvMain + 3.
                      names.Add(s.name, static_cast<std::int32_t>(names.Size()) + kAdvMain);
                      s.current = ref_ptr<CCommandList>(new CCommandList, true);
                      // A name defined before keeps its list; this body compiles into one that
                      // nothing calls.
                      int id = static_cast<int>(names.Size()) + kAdvMain - 1;
                      if (!s.table->RegisterFunction(id, s.current))
                          orvascoEngine::CErrorLog::Instance().Out("adventure script %s: function %s defined again",
                                                                   s.file.c_str(), s.name.c_str());
                  })] >>
                  body >> str_p("</fun>")[endList][reach];
            // Compiles under the fixed id kAdvMain. If its body breaks off, the optional <main> as
            // a whole gives way, and the root rule then fails because it finds <main> where </adv>
            // has to follow.
            mainFun = str_p("<main>")[([&s](auto&&...) {
                          s.current = ref_ptr<CCommandList>(new CCommandList, true);
                          if (!s.table->RegisterFunction(kAdvMain, s.current))
                              orvascoEngine::CErrorLog::Instance().Out("adventure script %s: <main> defined again",
                                                                       s.file.c_str());
                      })][reach] >>
                      body >> str_p("</main>")[endList][reach];

            // Repetition does not fail by itself: it ends at the first piece that is no element. A
            // mistake in a script therefore shows up as a missing closing tag in the rule around
            // the body.
            body = *element;
            // Alternatives are tried in order and the first match wins. Tags that share a
            // beginning, such as <train and <train_all, are told apart by what follows; an attempt
            // given up half-way leaves fields behind, which the next element's reset clears.
            element = (msg | state | wait | back | bgm | se | fade | call | next | scenario | valid | trainAll | train |
                       itemCtrl | cond)[reach];

            // Attributes must come in this order. The text buffer still holds the face name at the
            // closing bracket, so it is emptied there before the message's own characters are
            // collected.
            msg = str_p("<msg")[reset] >> str_p("side=\"") >> sideSym[put(s.side)] >> ch_p('"') >> str_p("chara=\"") >>
                  nameText >> str_p("face=\"") >> secondText >>
                  !(str_p("mask=\"") >> boolSym[put(s.mask)] >> ch_p('"')) >> ch_p('>')[clearText] >>
                  *((anychar_p - str_p("</msg>"))[appendChar]) >> str_p("</msg>")[([&s](const char*, const char*) {
                      // Unescaping works in place on a zero-terminated buffer and returns the new
                      // end, so the result is cut there and not at the buffer's size.
                      std::vector<char> buffer(s.text.begin(), s.text.end());
                      buffer.push_back('\0');
                      char* end = orvascoEngine::UnescapeNewlines(buffer.data());
                      // Numbers the texts in the order they are compiled, across all files of the
                      // load: after five texts from an included file, the next message here gets
                      // index 5. This relies on nothing removing entries while scripts compile.
                      int index = static_cast<int>(s.ctx->texts.size());
                      s.ctx->texts[index] = std::string(buffer.data(), end);
                      std::int32_t speaker =
                          s.Resolved(GlobalTables().faceNames.Find(s.name), "speaker", s.name, s.nameAt);
                      std::int32_t face = FaceValue(s, speaker, s.second);
                      // An unknown speaker always gives face -1 and has been logged just above, so
                      // the face is reported only when the speaker is known.
                      if (speaker >= 0)
                          s.Resolved(face, "face", s.second, s.secondAt);
                      NoteScriptFace(s, index, speaker, face);
                      // Comes after the text is stored in the context, because only its index is
                      // handed over.
                      s.ctx->textAhead.NoteScriptMessage(*s.ctx, index, s.side);
                      CCommandList* list = s.List();
                      AdvMessageArguments{s.side, speaker, face, index, s.mask}.Append(list);
                      list->Append(new CCallStateCommand(kAdvMessage));
                  })];
            // Without a flag attribute the command is given false.
            state = str_p("<state")[reset] >> str_p("side=\"") >> sideSym[put(s.side)] >> ch_p('"') >>
                    str_p("ctrl=\"") >> stateSym[put(s.ctrl)] >> ch_p('"') >>
                    !(str_p("flag=\"") >> boolSym[put(s.flag)] >> ch_p('"')) >> str_p("/>")[([&s](auto&&...) {
                        WindowStateArguments{s.side}.Append(s.List());
                        s.List()->Append(new CWindowStateCommand(s.ctrl, s.flag == 1));
                    })];
            // Two forms: frame= pushes a frame count for its state, while kind= calls a state that
            // takes no argument from here.
            wait = str_p("<wait")[reset] >>
                   ((str_p("frame=\"") >> int_p[([&s](int n) { s.frames = n; })] >> ch_p('"') >>
                     str_p("/>")[([&s, callState](auto&&...) {
                         WaitFramesArguments{s.frames}.Append(s.List());
                         callState(kAdvWaitFrames);
                     })]) |
                    (str_p("kind=\"") >> waitSym[put(s.kind)] >> ch_p('"') >>
                     str_p("/>")[([&s, callState](auto&&...) {
                         // Every kind other than input and music waits in the callback state.
                         callState(s.kind == kWaitInput ? kAdvWaitInput
                                   : s.kind == kWaitBgm ? kAdvWaitBgm
                                                        : kAdvWaitCallback);
                         // Must directly follow callState, since Size() - 1 is meant to be the
                         // position of the call just appended.
                         VDR_KEYWORD_MARK(*s.List(), g_waitKindWords, s.kind, s.List()->Size() - 1);
                     })]));
            back = str_p("<back")[reset] >> str_p("id=\"") >> nameText >> str_p("/>")[([&s, callState](
                                                                               const char*, const char*) {
                       // An unknown background still compiles, with -1 as its number, but only a
                       // known one is announced to the background table.
                       const std::int32_t number =
                           s.Resolved(GlobalTables().backgroundNames.Find(s.name), "background", s.name, s.nameAt);
                       BackArguments{number}.Append(s.List());
                       callState(kAdvBack);
                       if (number >= 0)
                           s.ctx->backTable.NoteScriptBack(number);
                   })];
            bgm = str_p("<bgm")[reset] >> str_p("ctrl=\"") >> soundSym[put(s.ctrl)] >> ch_p('"') >>
                  !(str_p("id=\"") >> nameText) >> !(str_p("fade=\"") >> int_p[([&s](int n) { s.frames = n; })] >> ch_p('"')) >>
                  str_p("/>")[([&s](const char*, const char*) {
                      // The id is optional, so an empty name is not looked up. The lookup serves
                      // the log alone: the command builder receives the name.
                      if (!s.name.empty())
                          s.Resolved(SoundGlobals().musicNames.Find(s.name), "music", s.name, s.nameAt);
                      AppendBgmCommands(s.List(), CSoundCommandArgs{s.ctrl, s.name, s.frames});
                  })];
            se = str_p("<se")[reset] >> str_p("ctrl=\"") >> soundSym[put(s.ctrl)] >> ch_p('"') >> str_p("id=\"") >> nameText >>
                 str_p("/>")[([&s](const char*, const char*) {
                     std::int32_t number = SoundGlobals().soundEffectNames.Find(s.name);
                     s.Resolved(number, "sound effect", s.name, s.nameAt);
                     // Waiting for a sound effect is built from its number; the other controls
                     // pass the name on.
                     if (s.ctrl == SoundCtrlWait)
                         AppendSeStateCommands(number, s.List());
                     else
                         AppendSeCommands(s.List(), CSoundCommandArgs{s.ctrl, s.name, 0});
                 })];
            // The frame count is required; the colour value is 0 when the attribute is left out.
            fade = str_p("<fade")[reset] >> str_p("ctrl=\"") >> fadeDirSym[put(s.ctrl)] >> ch_p('"') >> str_p("frame=\"") >>
                   int_p[([&s](int n) { s.frames = n; })] >> ch_p('"') >>
                   !(str_p("color=\"") >> fadeColorSym[put(s.color)] >> ch_p('"')) >>
                   str_p("/>")[([&s](auto&&...) { AppendFadeCommands(s.ctrl, s.frames, s.color, s.List()); })];
            call = str_p("<call")[reset] >> str_p("name=\"") >> nameText >> str_p("/>")[([&s, callState](const char*, const char*) {
                       callState(s.Resolved(s.table->FunctionNames().Find(s.name), "function", s.name, s.nameAt));
                   })];
            // Without game data the chapter resolves to -1, just as an unknown name does, and is
            // logged the same way.
            next = str_p("<next")[reset] >> str_p("id=\"") >> nameText >> str_p("/>")[([&s](const char*, const char*) {
                       std::int32_t id = s.data ? s.data->Scenarios().FindId(s.name) : -1;
                       s.List()->Append(new CNextChapterCommand(s.Resolved(id, "chapter", s.name, s.nameAt)));
                   })];
            scenario = str_p("<scenario")[reset] >> str_p("type=\"") >> hookSym[put(s.kind)] >> ch_p('"') >>
                       str_p("/>")[([&s, callState](auto&&...) {
                           ScenarioHookArguments{s.kind}.Append(s.List());
                           callState(kAdvScenarioHook);
                       })];
            // Has no reset, unlike the elements of a body: it runs inside <valid> and <train_all>,
            // and a reset would wipe their control values and the ids gathered so far.
            chara = str_p("<chara") >> str_p("id=\"") >> nameText >> str_p("/>")[([&s](const char*, const char*) {
                        std::int32_t id =
                            s.Resolved(GlobalTables().charaIds.Find(s.name), "character", s.name, s.nameAt);
                        s.ids.push_back(id);
                    })];
            valid = str_p("<valid")[reset] >> str_p("ctrl=\"") >> validSym[put(s.ctrl)] >> ch_p('"') >>
                    (str_p("/>") | (ch_p('>') >> *chara >> str_p("</valid>")))[([&s](auto&&...) {
                        CCommandList* list = s.List();
                        // CLEAR pushes nothing, not even the opening -1, so its command must not
                        // take any arguments off the stack.
                        if (s.ctrl != kValidClear) {
                            // An unknown name (-1) would end the command's loop early: dropped.
                            ValidListArguments args;
                            // With ids 4, -1, 9 gathered, the list pushes -1, 4, 9, and the
                            // command meets 9, then 4, then the end mark.
                            for (std::int32_t id : s.ids)
                                if (id >= 0)
                                    args.ids.push_back(id);
                            args.Append(list);
                        }
                        list->Append(new CValidListCommand(s.ctrl));
                    })];
            // kind must stand before value, because the test below reads the kind already stored
            // to decide how the value is parsed.
            train = str_p("<train")[reset] >> str_p("id=\"") >> nameText >> str_p("kind=\"") >> kindSym[put(s.kind)] >>
                    ch_p('"') >> !(str_p("type=\"") >> opSym[put(s.type)] >> ch_p('"')) >> str_p("value=\"") >>
                    // A character key for CHANGE and COPY, an integer for every other kind.
                    ((eps_p([&s]() { return s.kind == kCharaChange || s.kind == kCharaCopy; }) >> secondText) |
                     (int64Value[([&s](std::int64_t n) { s.value = n; })] >> ch_p('"'))) >>
                    !(str_p("max=\"") >> int_p[([&s](int n) { s.max = n; })] >> ch_p('"')) >>
                    str_p("/>")[([&s](const char*, const char*) {
                        std::int32_t id =
                            s.Resolved(GlobalTables().charaIds.Find(s.name), "character", s.name, s.nameAt);
                        // The command has a single value field for both meanings: an amount, or
                        // the id of the second character for CHANGE and COPY.
                        std::int64_t value = s.value;
                        if (s.kind == kCharaChange || s.kind == kCharaCopy)
                            value = s.Resolved(GlobalTables().charaIds.Find(s.second), "character", s.second,
                                               s.secondAt);
                        s.List()->Append(new CTrainCommand(id, s.kind, s.type, value, s.max));
                    })];
            // Here the value is an integer for every kind, read by int_p and so limited to the
            // range of int, unlike the 64-bit value of <train>.
            trainAll = str_p("<train_all")[reset] >> str_p("ctrl=\"") >> trainAllSym[put(s.ctrl)] >> ch_p('"') >>
                       str_p("kind=\"") >> kindSym[put(s.kind)] >> ch_p('"') >>
                       !(str_p("type=\"") >> opSym[put(s.type)] >> ch_p('"')) >> str_p("value=\"") >>
                       int_p[([&s](int n) { s.value = n; })] >> ch_p('"') >>
                       !(str_p("max=\"") >> int_p[([&s](int n) { s.max = n; })] >> ch_p('"')) >> ch_p('>') >> *chara >>
                       str_p("</train_all>")[([&s](auto&&...) {
                           // Copies everything out of the state, because the next element's reset
                           // clears those fields before the command ever runs.
                           auto* cmd = new CTrainAllCommand;
                           cmd->characters = s.ids;
                           cmd->ctrl = s.ctrl;
                           cmd->kind = s.kind;
                           cmd->type = s.type;
                           cmd->value = s.value;
                           cmd->max = s.max;
                           s.List()->Append(cmd);
                       })];
            // Parks the item's number until its value has matched, then stores the pair. No reset
            // here either, as that would drop the rows before it.
            item = str_p("<item") >> str_p("id=\"") >> itemSym[([&s](std::int32_t v) { s.number = v; })] >> ch_p('"') >>
                   str_p("value=\"") >> int_p[([&s](int n) { s.items.emplace_back(s.number, n); })] >> ch_p('"') >>
                   str_p("/>");
            itemCtrl = str_p("<item_ctrl")[reset] >> !(str_p("ctrl=\"") >> itemCtrlSym[put(s.ctrl)] >> ch_p('"')) >>
                       ch_p('>') >> *item >> str_p("</item_ctrl>")[([&s, callState](auto&&...) {
                           // The panel shows the last item of the element first.
                           ItemGetArguments args{s.ctrl, {}};
                           // Items A, B, C become rows C, B, A. ItemGetArguments then pushes A's
                           // values first and C's last, so the state takes C first.
                           for (auto item = s.items.rbegin(); item != s.items.rend(); ++item)
                               args.rows.push_back({item->first, item->second});
                           args.Append(s.List());
                           callState(kAdvItemGet);
                           NoteItemPanel(s);
                       })];
            // The tests run while the script is compiled, against the progress of that moment.
            // Only a chosen body leaves commands in the list, so a flag that changes later has no
            // effect until the script is compiled again. Without game data no test holds.
            condTest = (str_p("flag=\"") >> nameText >> str_p("value=\"") >> int_p[([&s](int n) {
                            s.holds = s.data && s.data->Progress().TestFlag(s.name, n);
                        })] >>
                        ch_p('"')) |
                       (str_p("hero=\"") >> heroSym[([&s](std::int32_t v) {
                            if (s.data)
                                VDR_KEYWORD_HIT(g_heroWords, v);
                            s.holds = s.data && s.data->Progress().Summary().ints[CProgressSummary::kLead] == v;
                        })] >>
                        ch_p('"')) |
                       (str_p("expert=\"") >> expertSym[([&s](std::int32_t v) { s.holds = ExpertHolds(s, v); })] >>
                        ch_p('"'));
            // The choice is made once, at the test: a body that holds and then fails part-way
            // must fail the block (and so the compilation), never fall back to the skip.
            condRest = (eps_p([&s]() { return s.holds && s.condDepth < kMaxCondDepth; })[([&s](auto&&...) {
                            // Counts only the blocks whose bodies are being compiled, which bounds
                            // the recursion through body: 32 may be open at once, and a further
                            // one takes the skipping branch even if its test holds.
                            ++s.condDepth;
                        })] >>
                        body >> (str_p("</cond>")[([&s](auto&&...) { --s.condDepth; })] |
                                 eps_p[([&s](auto&&...) { s.condFailed = true; })] >> nothing_p)) |
                       (eps_p([&s]() { return !s.condFailed; }) >> lexeme_d[*(anychar_p - str_p("</cond>"))] >>
                        str_p("</cond>"));
            // A failure inside a chosen body spreads outwards: condFailed is not cleared again, so
            // each enclosing block misses its closing tag and is refused the skipping branch too,
            // until the whole parse fails.
            cond = str_p("<cond") >> condTest >> ch_p('>') >> condRest;
        }
        // The rule at which Spirit enters the grammar.
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Compiles one text into the table and context and returns whether all of it matched. Functions,
// texts and background notes made before a failure stay in place, so after false the table may
// hold lists that stop short.
bool CompileAdvScript(CAdvStateTable& table, const std::string& text, CAdvContext& ctx, const std::string& file,
                      CIncludeChain& chain, std::size_t* stop, bool* includesWhole,
                      const std::vector<std::size_t>* lineStarts)
{
    AdvParseState state;
    state.table = &table;
    state.ctx = &ctx;
    state.chain = &chain;
    // May be null; the actions that need game data test for it.
    state.data = GameDataOf(ctx);
    state.file = file;
    // Must be the same buffer that is parsed below, since log positions are computed as distances
    // from it.
    state.begin = text.c_str();
    state.lineStarts = lineStarts;
    CAdvParser parser(state);
    sp::parse_info<const char*> info = ParseDefinition(text.c_str(), parser);
    if (stop) {
        // A failed element makes its whole body give way: the stop is where the furthest
        // match ended, at the first character after it that is not a blank.
        const char* at = info.stop;
        if (!info.full && state.reached && state.reached > at) {
            // If <main> opens at offset 40 and its last good element ends at 290, the stop is
            // moved to 290. Only blanks and tabs are passed over, and the terminating zero ends
            // the loop.
            at = state.reached;
            while (*at == ' ' || *at == '\t')
                ++at;
        }
        *stop = static_cast<std::size_t>(at - text.c_str());
    }
    // Kept apart from the return value, so the caller can tell a stop in this text, which it logs
    // with a position, from one in an included file.
    if (includesWhole)
        *includesWhole = !state.includeBroken;
    return info.full;
}

bool LoadAdvScriptIn(CAdvStateTable& table, const std::string& path, CAdvContext& ctx, CIncludeChain& chain)
{
    // Lives until the function returns, so the includes met during the compilation below are
    // entered while this file is still open in the chain.
    CIncludeScope scope(chain, "adventure", path);
    // A file refused as already open is compiled where it was first met (logged); one refused
    // because the load has read its count of files is not read at all.
    if (!scope.Entered())
        return !chain.LoadCut();
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        // It compiles nothing, so no list of it stops short: the script that includes it goes
        // on, its calls of the file's functions naming nothing.
        orvascoEngine::CErrorLog::Instance().Out("adventure script %s cannot be read%s", path.c_str(),
                                                 scope.IncludedAt().c_str());
        return true;
    }
    // Set up before the compilation and asked afterwards, when it turns the compiler's stop into
    // the one that is logged.
    CParseWatch watch(text);
    std::size_t stop = 0;
    bool includesWhole = true;
    // The stop is logged once, for the file it lies in. The false then climbs through
    // includeBroken of each including script up to the first caller.
    if (!CompileAdvScript(table, text, ctx, path, chain, &stop, &includesWhole, &lineStarts)) {
        LogDefinitionStop("adventure script", path, lineStarts, watch.Stop(stop));
        return false;
    }
    // This text matched whole, so false here means a broken include, which needs no second log
    // line.
    return includesWhole;
}

bool LoadAdvScript(CAdvStateTable& table, const std::string& path, CAdvContext& ctx)
{
    // Each top-level load starts a chain of its own, so files opened by an earlier load do not
    // count against this one.
    CIncludeChain chain;
    return LoadAdvScriptIn(table, path, ctx, chain);
}

} // namespace VDR
