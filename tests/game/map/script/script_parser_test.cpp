/*
 * Compiles short map-script texts against a small world and compares the resulting command list,
 * dumped as text, with the expected one. Most cases also check the stop position, which equals the
 * text's length only if the compiler got through all of it. Names in a text resolve through the
 * battle data and the global tables, which the fixture fills before anything is compiled. Messages
 * leave their words in the world's text table and the faces of speakers to come in the battle
 * data, so compiles on one fixture build on each other, while table rows each get a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data_root.h"
#include "game/data/chara_database.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "script_dump.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// Unit names are numbered in the order added: HERO 0, BOSS 1, GRUNT 2. Expected dumps rest on
// these numbers and on those in the constructor, so a new name belongs at the end of its group. An
// unlisted name compiles to -1 in most elements.
struct ScriptFixture {
    ScriptFixture()
    {
        auto d = std::make_unique<CSlgBattleData>();
        // The raw pointer is taken before the move, since the world owns the data from the next
        // step on.
        data = d.get();
        world.SetBattleData(std::move(d));
        root.AttachTo(world);
        data->eventCommands = &events;
        for (const char* n : {"HERO", "BOSS", "GRUNT"})
            data->unitNames.Add(n, static_cast<int>(data->unitNames.Size()));
        data->DeclareFunction("OPENING");  // 86
        // Battle events number from 0, so DUEL is 0 and RAID is 1, the first value pushed for a
        // battle element.
        data->AddBattleEvents("DUEL", nullptr);
        data->AddBattleEvents("RAID", nullptr);
        // These tables are global and not emptied here; each fixture adds the same names with the
        // same numbers.
        CGlobalTables& t = GlobalTables();
        t.musicNames.Add("TUNE", 4);
        t.soundEffectNames.Add("CLICK", 3);
        t.charaIds.Add("ALDO", 7);
        t.faceNames.Add("F_ALDO", 2);
    }
    // The list lives only until its dump is made. With a null stop the caller does without the
    // position, and a text refused at its first element then looks the same as an empty one.
    std::string Compile(const std::string& text, std::size_t* stop = nullptr)
    {
        return test::DumpList(ScriptParse(world, *data, text, stop).get());
    }

    test::CDataRoot root;
    test::CRecordingEvents events;
    CSlgBattleData* data;
    // Destroyed before root and events, which it and its battle data point to.
    test::CSceneWorld world;
};

struct ScriptRow {
    const char* text;
    const char* dump;
    // Needed beside the dump because commands compiled before a refused element stay in the list:
    // a stop, an unknown element and another stop dump as BGM 0, with whole false.
    bool whole;  // compiled to its end
};

void RunScriptRows(const std::vector<ScriptRow>& rows)
{
    for (const ScriptRow& row : rows) {
        // A new fixture for each row keeps text indexes, variables and units of one row out of the
        // next.
        ScriptFixture f;
        std::size_t stop = 0;
        EXPECT_EQ(f.Compile(row.text, &stop), row.dump) << row.text;
        EXPECT_EQ(stop == std::string(row.text).size(), row.whole) << row.text << " stop " << stop;
    }
}

// Attributes are read in a fixed order: fade before id ends the compile with nothing in the list,
// although the same attributes the other way round are accepted. Values are trimmed, so TUNE
// between spaces still finds track 4 and a frame of -5 between spaces is pushed as -5. An unknown
// sound name is pushed as -1, but a sound played with no id at all is refused.
TEST(ScriptParserTest, SoundFadeWaitCursorAndCalls)
{
    // Arguments are pushed ahead of the command that uses them, not always in the order written:
    // in the vic row, expert 3 goes before lose 2. The calls show how functions resolve: OPENING
    // is 86 as declared by the fixture, PENALTY is 69 without being declared here, and MISSING
    // becomes -1 and still compiles.
    RunScriptRows({
        {"", "", true},
        {R"(<bgm ctrl="STOP"/>)", "BGM 0", true},
        {R"(<bgm ctrl="PLAY" id=" TUNE "/>)", "PUSH 4; BGM 1", true},
        {R"(<bgm ctrl="FADE_IN" id="TUNE" fade="30"/>)", "PUSH 4; PUSH 30; BGM 5", true},
        {R"(<bgm ctrl="PLAY" fade="3" id="TUNE"/>)", "", false},
        {R"(<se ctrl="PLAY" id="CLICK"/>)", "PUSH 3; SE 1", true},
        {R"(<se ctrl="WAIT" id="NOPE"/>)", "PUSH -1; CALL 63", true},
        {R"(<se ctrl="PLAY"/>)", "", false},
        {R"(<fade ctrl="FADE_OUT" frame="20" color="WHITE"/>)", "PUSH 1; PUSH 20; PUSH 1; FADE", true},
        {R"(<wait kind="INPUT"/><wait kind="FADE"/><wait frame=" -5 "/>)", "CALL 61; CALL 62; PUSH -5; CALL 67",
         true},
        {R"(<wait kind="INPUT" frame="3"/>)", "CALL 61", false},
        // Only kind= stands in the list before the element closes; a frame count waits for "/>".
        {R"(<wait frame="3" kind="INPUT"/>)", "", false},
        {R"(<wait frame="3"><bgm ctrl="STOP"/>)", "", false},
        {R"(<cursol enable="false"/>)", "CURSOR 0", true},
        {R"(<call name="OPENING"/><call name="PENALTY"/><call name="MISSING"/>)", "CALL 86; CALL 69; CALL -1", true},
        {R"(<cond_call name="OPENING"><flag name="X" value="1"/></cond_call>)", "CONDCALL 86", true},
        {R"(<cond_call name="OPENING"><flag name="X")", "CONDCALL 86 (none)", false},
        {R"(<slg_end/><slg_end save="true"/><slg2valid/>)", "MAPEND 0; MAPEND 1; PARTY", true},
        {R"(<vic vic="1" lose="2" expert="3" apper="1"/>)", "PUSH 1; PUSH 3; PUSH 2; PUSH 1; PUSH 0; CALL 43", true},
        {R"(<vic vic="1" lose="2" expert="3"/>)", "", false},
        {R"(<battle name="RAID" demo="true" side="RIGHT"/><battle name="NONE" demo="false" side="LEFT"/>)",
         "PUSH 1; PUSH 1; PUSH 1; CALL 66; PUSH -1; PUSH 0; PUSH 0; CALL 66", true},
        {R"(<state visible="true"/><phase intro="false"/><effect name="x"> <load/> </effect>)",
         "WINDOWS 1; PUSH 0; SLIDE; EFFECT <load/>", true},
        {R"(<bgm ctrl="STOP"/><unknown/><bgm ctrl="STOP"/>)", "BGM 0", false},
    });
}

// A sally pushes three lists, each led by -1: units that may go, units left out, and cells. With
// HERO, LOST, BOSS and cells 3, 4, 5 that gives -1 0, then -1 1, then -1 3 4 5, followed by index
// 40 and max 6. LOST is unknown and is dropped, as its -1 would read as the start of the next
// list. The lists must be written in this order too, and a cell list with nothing in it is
// refused.
TEST(ScriptParserTest, UnitsAndTheirAi)
{
    // An added character pushes unit, train record, character, phase and action, then its AI
    // values and their count. In the first row 4, 4, -2, 7, 8 are the wait, MOVE_ONLY, CHANGE and
    // two params, hence PUSH 5 before the call. With no AI attribute the count is 0. A unit mode
    // written later brings the wait before it as 0, so the FIELD_EVAL row counts 6 values for five
    // attributes. A mode also needs its target: BATTERY with move alone is refused.
    RunScriptRows({
        {R"(<addchara slg="GRUNT" train="2" chara="ALDO" phase="ENEMY" action="NORMAL" wait="4" move="MOVE_ONLY" slg="CHANGE" param="7" param="8"/>)",
         "PUSH 2; PUSH 2; PUSH 7; PUSH 1; PUSH 1; PUSH 4; PUSH 4; PUSH -2; PUSH 7; PUSH 8; PUSH 5; CALL 55", true},
        {R"(<addchara no="9" train="-1" chara="NOBODY" phase="PLAYER" action="NORMAL_PARAM" param="-5"/>)",
         "PUSH 9; PUSH -1; PUSH -1; PUSH 0; PUSH 5; PUSH -1; PUSH 1; CALL 55", true},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="NORMAL_EVAL"/>)",
         "PUSH 1; PUSH 0; PUSH 7; PUSH 1; PUSH 9; PUSH 0; CALL 55", true},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="FIELD_EVAL" e_move="LONG" e_atk="SHORT" e_hp="HIGH" move="MOVE" slg="HERO"/>)",
         "", false},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="FIELD_EVAL" move="MOVE" slg="HERO" e_move="LONG" e_atk="SHORT" e_hp="HIGH"/>)",
         "PUSH 1; PUSH 0; PUSH 7; PUSH 1; PUSH 11; PUSH 0; PUSH 0; PUSH 0; PUSH 1; PUSH 0; PUSH 1; PUSH 6; CALL 55", true},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="BATTERY" move="MOVE"/>)", "", false},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="NORMAL" e_move="LONG" e_atk="LONG" e_hp="LOW"/>)",
         "", false},
        {R"(<addmap slg="BOSS" index="12" way="LEFT" effect="BOSS"/>)",
         "PUSH 1; POP->-7; PUSH 12; POP->-10; PUSH 0; PUSH 1; PUSH 1; CALL 58", true},
        {R"(<addmap no="4" target="HERO" on="RIGHT" way="TOP" effect="NO"/>)",
         "PUSH 4; POP->-7; PUSH 0; POP->-10; PUSH 0; PUSH 3; PUSH 1; PUSH 0; PUSH -1; CALL 58", true},
        {R"(<addmap no="4" index="3" on="RIGHT" way="TOP" effect="NO"/>)", "", false},
        {R"(<delchara slg="GRUNT"/><delchara no="7"/>)", "PUSH 2; POP->-7; CALL 56; PUSH 7; POP->-7; CALL 56", true},
        // unit number 0 is a unit like any other, not the by-name form
        {R"(<delchara no="0"/>)", "PUSH 0; POP->-7; CALL 56", true},
        {R"(<delmap slg="BOSS" effect="DEATH"/>)", "PUSH 1; POP->-7; PUSH 0; CALL 59", true},
        {R"(<setweapon slg="NOBODY"/>)", "PUSH -1; POP->-7; CALL 60", true},
        {R"(<chara target="ENEMY" kind="HP" type="RATIO_MAX" value="-50"/>)", "PARAM -2 0 1 -50", true},
        {R"(<chara target="NETUTORAL" kind="ACT" value="REMOVE_EVENT"/>)", "PARAM -1 4 0 -1", true},
        {R"(<chara target="STRANGER" kind="WAY" value="BOTTOM"/>)", "PARAM -1 5 0 2", true},
        {R"(<chara target="BOSS" kind="VALID" type="SPIRIT" value="false"/>)", "PARAM 1 7 2 0", true},
        {R"(<chara target="BOSS" kind="STATE" value="true"/>)", "PARAM 1 3 0 1", true},
        {R"(<chara target="BOSS" kind="LOVE" slg="GRUNT"/>)", "PARAM 1 9 0 2", true},
        {R"(<chara target="BOSS" kind="LOVE" value="1"/>)", "", false},
        {R"(<chara target="PLAYER" kind="ACTION" action="WALL" move="MOVE_ATK" slg="GRUNT" param="-3"/>)",
         "PARAM -3 8 7 0 2 2 2", true},
        // A named AI attribute after one left out takes its own place; the ones before it keep
        // their defaults (wait 0, mode MOVE 0, the target's place -1, switches 0), and a
        // negative value becomes the named target (GRUNT, unit 2).
        {R"(<chara target="BOSS" kind="ACTION" action="NORMAL_PARAM" move="MOVE_ATK" slg="GRUNT"/>)",
         "PARAM 1 8 5 0 2 2", true},
        {R"(<chara target="BOSS" kind="ACTION" action="NORMAL_EVAL" e_move="LONG" e_atk="SHORT" e_hp="HIGH"/>)",
         "PARAM 1 8 9 0 0 -1 1 0 1", true},
        {R"(<chara target="BOSS" kind="ACTION" action="FIELD_EVAL" wait="3" e_move="SHORT" e_atk="LONG" e_hp="LOW" param="40"/>)",
         "PARAM 1 8 11 3 0 -1 0 1 0 40", true},
        {R"(<addchara no="1" train="0" chara="ALDO" phase="ENEMY" action="SORVINE" move="MOVE_BATTERY" slg="HERO"/>)",
         "PUSH 1; PUSH 0; PUSH 7; PUSH 1; PUSH 8; PUSH 0; PUSH 3; PUSH 0; PUSH 3; CALL 55", true},
        {R"(<sally max="6" index="40"></sally>)", "PUSH -1; PUSH -1; PUSH -1; PUSH 40; PUSH 6; CALL 54", true},
        {R"(<sally max="6" index="40"><chara slg="HERO"/><chara slg="LOST"/><out slg="BOSS"/><map>3, 4 ,5</map></sally>)",
         "PUSH -1; PUSH 0; PUSH -1; PUSH 1; PUSH -1; PUSH 3; PUSH 4; PUSH 5; PUSH 40; PUSH 6; CALL 54", true},
        {R"(<sally max="6" index="40"><out slg="BOSS"/><chara slg="HERO"/></sally>)", "", false},
        {R"(<sally max="6" index="40"><map></map></sally>)", "", false},
        {R"(<change_chara slg="BOSS" chara="ALDO" train="3" flag="MAX" offset="-2"/><change_chara no="5" chara="X"/>)",
         "PUSH -2; PUSH 2; PUSH 3; PUSH 7; PUSH 1; CALL 57; PUSH 0; PUSH 0; PUSH -1; PUSH -1; PUSH 5; CALL 57", true},
        {R"(<change_chara slg="BOSS" chara="ALDO" flag="MAX"/>)", "", false},
    });
}

// Conditions are settled while compiling: a section that holds adds its commands as if it were not
// there, one that fails adds none, and no test remains in the list. The same text can therefore
// give different lists for different progress.
TEST(ScriptParserTest, CondSections)
{
    struct Case {
        const char* name;
        // Goes into variable -3. At 1 the NORMAL section holds even with proficiency 10, which
        // otherwise selects HARD.
        int expertOff;
        int proficiency;
        // The lead in the progress summary: 1 matches MIRETH, and -1, no choice made, fails the
        // DOVAN section.
        int hero;
        const char* text;
        const char* dump;
        bool whole;
    };
    // With proficiency 0 the outer HARD section fails. Skipping has to count the nested opening,
    // or it would end at the inner closing tag and the PLAY after it would be compiled; only
    // PAUSE, BGM 2, is left.
    const char* nested = R"(<cond expert="HARD"><cond expert="NORMAL"><bgm ctrl="STOP"/></cond><bgm ctrl="PLAY"/></cond><bgm ctrl="PAUSE"/>)";
    for (const Case& c : std::vector<Case>{
             {"hard passes", 0, 10, -1, R"(<cond expert="HARD"><bgm ctrl="STOP"/></cond><cursol enable="true"/>)",
              "BGM 0; CURSOR 1", true},
             {"hard fails", 0, 9, -1, R"(<cond expert="HARD"><bgm ctrl="STOP"/></cond><cursol enable="true"/>)",
              "CURSOR 1", true},
             {"expert switched off", 1, 10, -1, R"(<cond expert="NORMAL"><bgm ctrl="STOP"/></cond>)", "BGM 0", true},
             {"heavy never", 0, 10, -1, R"(<cond expert="HEAVY"><bgm ctrl="STOP"/></cond>)", "", true},
             {"hero", 0, 0, 1, R"(<cond hero="MIRETH"><bgm ctrl="STOP"/></cond><cond hero="DOVAN"><bgm ctrl="PLAY"/></cond>)",
              "BGM 0", true},
             {"no hero chosen", 0, 0, -1, R"(<cond hero="DOVAN"><bgm ctrl="STOP"/></cond>)", "", true},
             {"failing outer skips the nested whole", 0, 0, -1, nested, "BGM 2", true},
             {"cond_call inside a skipped body is no opening", 0, 0, -1,
              R"(<cond expert="HARD"><cond_call name="OPENING"></cond_call></cond><bgm ctrl="STOP"/>)", "BGM 0", true},
             {"comment after <cond counts as an opening", 0, 0, -1,
              R"(<cond expert="HARD"><cond<!--x--> expert="HARD"></cond></cond><bgm ctrl="STOP"/>)", "BGM 0", true},
             {"an opening written without a space counts too", 0, 0, -1,
              R"(<cond expert="HARD"><condhero="DOVAN"></cond><bgm ctrl="PLAY"/><condexpert="HARD"></cond></cond><bgm ctrl="STOP"/>)",
              "BGM 0", true},
             {"unclosed failing section", 0, 0, -1, R"(<cond expert="HARD"><bgm ctrl="STOP"/>)", "", false},
             // An opening one byte from the end leaves no room for a closing tag after it.
             {"unclosed failing section ending in an opening", 0, 0, -1,
              R"(<cond expert="HARD"><bgm ctrl="STOP"/><cond )", "", false},
             // "<cond" and one letter at the very end: shorter than any opening's marks, it is
             // weighed on what is there and nothing past the text's end.
             {"unclosed failing section ending in <cond and a letter", 0, 0, -1,
              R"(<cond expert="HARD"><bgm ctrl="STOP"/><conde)", "", false},
         }) {
        ScriptFixture f;
        f.world.SetVariable(-3, c.expertOff);
        // Compared with the entry's normal value of 10 set below: 10 is enough for HARD, 9 is not.
        f.root.store.Summary().ints[CProgressSummary::kProficiency] = c.proficiency;
        f.root.store.Summary().ints[CProgressSummary::kLead] = c.hero;
        auto entry = orvascoEngine::make_ref<CScenarioEntry>();
        entry->normal = 10;
        f.world.scenario = entry;
        std::size_t stop = 0;
        EXPECT_EQ(f.Compile(c.text, &stop), c.dump) << c.name;
        // A failing section that is closed counts as compiled whole; one that is never closed does
        // not, even though both dump as empty.
        EXPECT_EQ(stop == std::string(c.text).size(), c.whole) << c.name;
    }
    // Sections that pass nest 64 deep; the 65th ends the compile.
    ScriptFixture f;
    std::string text;
    for (int i = 0; i < 65; ++i)
        text += R"(<cond expert="NORMAL">)";
    text += R"(<bgm ctrl="STOP"/>)";
    // Makes each NORMAL section hold without a scenario entry, so that the depth limit is what
    // ends the compile.
    f.world.SetVariable(-3, 1);
    std::size_t stop = 0;
    EXPECT_EQ(f.Compile(text, &stop), "");
    // The 64 sections opened before the limit do not move the stop position.
    EXPECT_EQ(stop, 0u);
}

// An effect-script compiler that compiles its text as a map script, so that one compile starts
// inside another.
class CNestingEvents : public test::CRecordingEvents {
public:
    // The data must be the one the outer compile works on, so that names resolve alike in both.
    explicit CNestingEvents(CSlgBattleData& data) : data(data) {}
    void CompileEffectScript(CSlgWorld& world, const CSlgBattleData&, CCommandList* list, const std::string& text,
                             const CDefinitionPlace*) override
    {
        // The inner list is dumped at once and stored as the name of a single command, which shows
        // in the outer dump where the effect element stood.
        list->Append(new test::CNamedCommand("INNER " + test::DumpList(ScriptParse(world, data, text).get())));
    }
    // Kept as a modifiable reference because the override receives the data as const, while
    // ScriptParse is given one it can add to.
    CSlgBattleData& data;
};

TEST(ScriptParserTest, EachCompileStandsAloneWhenNestedOrAfterATextCutShort)
{
    ScriptFixture f;
    CNestingEvents nesting(*f.data);
    f.data->eventCommands = &nesting;
    std::size_t stop = 0;
    const std::string outer = R"(<bgm ctrl="STOP"/><effect><cursol enable="true"/></effect><bgm ctrl="PLAY"/>)";
    // The last two commands prove that the outer compile went on after the inner one returned.
    // PLAY without an id pushes -1.
    EXPECT_EQ(f.Compile(outer, &stop), "BGM 0; INNER CURSOR 1; PUSH -1; BGM 1");
    EXPECT_EQ(stop, outer.size());

    // 64 open sections, cut short: the next compile opens its own section from none.
    f.data->eventCommands = &f.events;
    f.world.SetVariable(-3, 1);
    std::string cut;
    // Exactly as many openings as are allowed, so the command after them still compiles.
    for (int i = 0; i < kMaxCondSectionDepth; ++i)
        cut += R"(<cond expert="NORMAL">)";
    cut += R"(<bgm ctrl="STOP"/>)";
    EXPECT_EQ(f.Compile(cut, &stop), "BGM 0");
    // The sections are still open at the end of the text, so it does not count as compiled whole.
    EXPECT_LT(stop, cut.size());
    const std::string next = R"(<cond expert="NORMAL"><bgm ctrl="PLAY"/></cond>)";
    // Had the 64 open sections been carried over, this opening would be the 65th and the list
    // would be empty.
    EXPECT_EQ(f.Compile(next, &stop), "PUSH -1; BGM 1");
    EXPECT_EQ(stop, next.size());
}

// The map compiles its battle list before the world holds the list's data: a speaker named by
// its map id that is not on the map yet still gets its unit id, and its face its name.
TEST(ScriptParserTest, ASpeakerToComeIsFoundInTheListBeingCompiled)
{
    ScriptFixture f;
    // Takes the list out of the world but keeps it alive, since f.data still points to it and
    // Compile uses it.
    const std::unique_ptr<IBattleData> held = std::move(f.world.battleData);
    ASSERT_EQ(f.world.BattleData(), nullptr);
    EXPECT_EQ(f.Compile(R"(<msg side="LEFT" slg="BOSS" face="ANGRY">later</msg>)"),
              "PUSH 0; PUSH 1; PUSH -1; PUSH -1; PUSH 0; PUSH 0; MSG");
    // The face number is pushed as -1 because BOSS has no unit to take it from; the name is kept
    // under text index 0 instead.
    EXPECT_EQ(f.data->messageFaces[0], "ANGRY");
}

// The faces a map's scripts may show, for the map to load while it opens: a speaker named by
// its face or standing on the map when the message is compiled, and the character an
// "<addchara" adds (its status's face); a speaker still to come is the added character's.
TEST(ScriptParserTest, TheFacesTheScriptsMayShowAreCollected)
{
    ScriptFixture f;
    // Character 7 is ALDO in the fixture's table, which is how the added character leads to face
    // 9.
    auto aldo = std::make_unique<CCharaDefinition>();
    aldo->faceNumber = 9;
    f.root.characters.Insert(7, std::move(aldo));
    test::PlaceUnit(&f.world, 0, 0, 3)->status.faceNumber = 5;
    f.Compile(R"(<msg side="LEFT" slg="HERO" face="X">here</msg>)"
              R"(<msg side="LEFT" chara="F_ALDO" face="X">named</msg>)"
              R"(<msg side="LEFT" slg="BOSS" face="ANGRY">later</msg>)"
              R"(<addchara slg="BOSS" train="2" chara="ALDO" phase="ENEMY" action="NORMAL"/>)"
              R"(<addchara no="9" train="-1" chara="NOBODY" phase="PLAYER" action="NORMAL"/>)");
    std::set<std::int32_t> faces;
    f.world.BattleData()->CollectScriptFaces(&faces);
    // HERO's unit gives 5, F_ALDO gives 2 and the added ALDO gives 9. The message by BOSS, not yet
    // on the map, adds nothing itself, and neither does the unknown NOBODY.
    EXPECT_EQ(faces, (std::set<std::int32_t>{2, 5, 9}));
    f.data->Clear();
    // Emptied so that the set can only hold what the cleared list still reports.
    faces.clear();
    f.data->CollectScriptFaces(&faces);
    EXPECT_TRUE(faces.empty()) << "a list read again starts without them";
}

TEST(ScriptParserTest, MessagesAndTheTextTable)
{
    // Each message pushes side, unit, face number, a further value, text index and mask, then MSG.
    // The second one gives 0 for LEFT, 0 for HERO, 5 from the placed unit, -1, text 1 and mask 1.
    // A speaker named by face has unit -1.
    ScriptFixture f;
    CMapUnit* hero = test::PlaceUnit(&f.world, 0, 0, 3);
    hero->status.faceNumber = 5;
    const std::string text =
        R"(<msg side="RIGHT" no="0" face="SMILE">  first\nline <!-- c --> </msg>)"
        R"(<msg side="LEFT" slg="HERO" face="X" mask="true">a "quoted" <b> text</msg>)"
        R"(<msg side="LEFT" chara="F_ALDO" face="X">\\n</msg>)"
        R"(<msg side="LEFT" slg="BOSS" face="ANGRY">later</msg>)";
    EXPECT_EQ(f.Compile(text),
              "PUSH 1; PUSH 0; PUSH 5; PUSH -1; PUSH 0; PUSH 0; MSG; "
              "PUSH 0; PUSH 0; PUSH 5; PUSH -1; PUSH 1; PUSH 1; MSG; "
              "PUSH 0; PUSH -1; PUSH 2; PUSH -1; PUSH 2; PUSH 0; MSG; "
              "PUSH 0; PUSH 1; PUSH -1; PUSH -1; PUSH 3; PUSH 0; MSG");
    // The text is trimmed, its comment dropped and the backslash with n turned into a line break.
    EXPECT_EQ(f.world.texts[0], "first\nline");
    // A tag that does not close the message is ordinary text.
    EXPECT_EQ(f.world.texts[1], "a \"quoted\" <b> text");
    // Of two backslashes before an n, the first stays and the second forms the line break.
    EXPECT_EQ(f.world.texts[2], "\\\n");
    // Only the fourth message names a speaker with no face number yet, so only text 3 has an
    // entry.
    EXPECT_EQ(f.data->messageFaces.size(), 1u);
    EXPECT_EQ(f.data->messageFaces[3], "ANGRY");
    // A second function numbers on across the map.
    EXPECT_EQ(f.Compile(R"(<msg side="LEFT" chara="F_ALDO" face="X">next</msg>)"),
              "PUSH 0; PUSH -1; PUSH 2; PUSH -1; PUSH 4; PUSH 0; MSG");
    // A first attribute other than side ends the compile.
    std::size_t stop = 1;
    EXPECT_EQ(f.Compile(R"(<msg no="0" side="LEFT" face="X">t</msg>)", &stop), "");
    // The variable started at 1, so this 0 was written by the compiler.
    EXPECT_EQ(stop, 0u);
    // Without the event layer a message compiles to nothing but keeps its text index.
    f.data->eventCommands = nullptr;
    EXPECT_EQ(f.Compile(R"(<msg side="LEFT" chara="F_ALDO" face="X">t</msg><bgm ctrl="STOP"/>)"), "BGM 0");
    // Four texts from the first compile, one from the second and one from the last; the refused
    // message added none.
    EXPECT_EQ(f.world.texts.size(), 6u);
}

// The reader goes through functions in file order, so a call finds only names already known. B is
// declared ahead in the def section and gets 86; C first appears after A, so A's call to it
// becomes -1 although C is found once the file is read.
TEST(ScriptParserTest, TheReaderCompilesFunctionsWithTheScriptCompiler)
{
    ScriptFixture f;
    f.world.SetVariable(-24, 1);
    const std::string file = R"(<?xml?><slg><map src="m"/><victory src="v"/><id><map slg="HERO"/></id>)"
                             R"(<def><fun name="B"/></def>)"
                             R"(<fun name="A"><call name="B"/><call name="C"/><setweapon slg="HERO"/></fun>)"
                             R"(<fun name="B"><slg_end/></fun><fun name="C"></fun></slg>)";
    // A separate list starts without the fixture's OPENING, which leaves 86 free for B.
    CSlgBattleData d;
    d.eventCommands = &f.events;
    ASSERT_TRUE(ParseSlgBattleText(d, file, f.world));
    EXPECT_EQ(test::DumpList(d.GetFunction(d.FindFunction("A"))), "CALL 86; CALL -1; PUSH 0; POP->-7; CALL 60; END");
    EXPECT_EQ(test::DumpList(d.GetFunction(d.FindFunction("B"))), "MAPEND 0; END");
    // The reader closes each function with END, which a bare ScriptParse does not add, so even an
    // empty one has a command.
    EXPECT_EQ(test::DumpList(d.GetFunction(d.FindFunction("C"))), "END");
}

} // namespace
} // namespace VDR
