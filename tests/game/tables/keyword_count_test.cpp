// The keyword counters of the test builds: every table of the data language listed once under
// its group, counts written in the form the keyword report reads back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/adventure/script_keywords.h"
#include "game/data/keyword_tables.h"
#include "game/data/skill_effects.h"
#include "game/data/unit_status.h"
#include "game/gui/symbol_manager.h"
#include "game/map/ai/ai_keywords.h"
#include "game/map/states/clip_state.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/keyword_count.h"
#include "tests/game/adventure/adv_fixture.h"
#include "tests/platform/child_process.h"
#include "tools/keyword_report.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

// This program's own families are test words: it writes no count file of its own.
const bool kNoCountFile = setenv("VDR_KEYWORD_COUNT_FOLDER", "", 1) == 0;

constexpr std::array<const char*, 3> kTestWords = {"ONE", "TWO", "THREE"};
VDR_KEYWORD_FAMILY(g_testWords, KeywordGroup::BattleAnimation, "test words", kTestWords);
VDR_KEYWORD_FAMILY_LISTED(g_testListed, KeywordGroup::BattleAnimation, "test listed", kTestWords);
VDR_KEYWORD_FAMILY(g_forkWords, KeywordGroup::BattleAnimation, "test fork words", kTestWords);

const CKeywordFamily* FindFamily(KeywordGroup group, const std::string& name)
{
    for (const CKeywordFamily* family : KeywordFamilies())
        if (family->Group() == group && family->Name() == name)
            return family;
    return nullptr;
}

TEST(KeywordCount, EveryFamilyOnceUnderItsGroup)
{
    ASSERT_TRUE(kNoCountFile);
    // The report keys a keyword by group, family and position: two families of one name in a
    // group would be merged into one.
    std::set<std::pair<int, std::string>> seen;
    for (const CKeywordFamily* family : KeywordFamilies()) {
        SCOPED_TRACE(family->Name());
        EXPECT_TRUE(seen.insert({static_cast<int>(family->Group()), family->Name()}).second);
        EXPECT_FALSE(family->Words().empty());
        EXPECT_STRNE(KeywordGroupKey(family->Group()), "");
        for (const std::string& word : family->Words())
            EXPECT_FALSE(word.empty());
    }
    // Every group has families in the whole game.
    for (int g = 0; g < kKeywordGroupCount; ++g) {
        bool any = false;
        for (const CKeywordFamily* family : KeywordFamilies())
            any = any || static_cast<int>(family->Group()) == g;
        EXPECT_TRUE(any) << "group " << KeywordGroupKey(static_cast<KeywordGroup>(g));
    }
}

TEST(KeywordCount, FamiliesListTheirTablesInOrder)
{
    const CKeywordFamily* skills = FindFamily(KeywordGroup::GameData, "skill");
    ASSERT_NE(skills, nullptr);
    ASSERT_EQ(skills->Words().size(), SkillKeys.size());
    EXPECT_EQ(skills->Words().front(), "SPECTER");
    EXPECT_EQ(skills->Words()[static_cast<size_t>(kSkillMoveUp)], "MOVE_UP");
    EXPECT_EQ(skills->Words().back(), "MEKA_BARRIAR_WEAK");
    const CKeywordFamily* ai = FindFamily(KeywordGroup::MapAi, "AI type");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->Words().size(), AiTypeKeywords.size());
    EXPECT_EQ(ai->Words()[static_cast<size_t>(kAiFieldEval)], "FIELD_EVAL");
    // A table of word and value pairs lists its words by position.
    const CKeywordFamily* exits = FindFamily(KeywordGroup::MapAi, "unit exit");
    ASSERT_NE(exits, nullptr);
    EXPECT_EQ(exits->Words(), (std::vector<std::string>{"NO", "DEATH", "REMOVE"}));
}

// A skill counts each time a rule reads it from a unit that holds it: a possessed skill (read by
// whether the unit has it) and a skill with a level above 0 alike; a skill the unit lacks, or
// holds at level 0, is not counted.
TEST(KeywordCount, SkillsCountWhenARuleReadsAHeldSkill)
{
    const CKeywordFamily* skills = FindFamily(KeywordGroup::GameData, "skill");
    ASSERT_NE(skills, nullptr);
    CMapUnitStatus status;
    status.skills.push_back(CIdValue(skill::DEATH, 0));
    status.skillLevels.push_back(CIdValue(skill::COUNTER, 2));
    status.skillLevels.push_back(CIdValue(skill::GUARD, 0));
    const std::uint64_t death = skills->Count(skill::DEATH);
    const std::uint64_t counter = skills->Count(skill::COUNTER);
    const std::uint64_t guard = skills->Count(skill::GUARD);
    const std::uint64_t origin = skills->Count(skill::ORIGIN);
    EXPECT_TRUE(status.HasSkill(skill::DEATH));
    EXPECT_FALSE(status.HasSkill(skill::ORIGIN));
    EXPECT_EQ(status.GetSkillLevel(skill::COUNTER), 2);
    EXPECT_EQ(status.GetSkillLevel(skill::GUARD), 0);
    EXPECT_EQ(status.GetSkillLevel(skill::ORIGIN), -1);
    EXPECT_EQ(skills->Count(skill::DEATH), death + 1);
    EXPECT_EQ(skills->Count(skill::COUNTER), counter + 1);
    EXPECT_EQ(skills->Count(skill::GUARD), guard);
    EXPECT_EQ(skills->Count(skill::ORIGIN), origin);
    // A skill held at level 0 whose level no rule reads (LUCKY, HITAWAY) counts when a rule asks
    // whether the unit holds it.
    EXPECT_TRUE(status.HoldsSkill(skill::GUARD));
    EXPECT_FALSE(status.HoldsSkill(skill::ORIGIN));
    EXPECT_EQ(skills->Count(skill::GUARD), guard + 1);
    EXPECT_EQ(skills->Count(skill::ORIGIN), origin);
}

// A clip counts its kind each time an instance of it is built, whoever builds it: a symbol
// manager's instance, and a clip of the map (an effect block's, an arrival's or an exit's) made
// from its symbol's definition, which plays with that kind.
TEST(KeywordCount, ClipsCountTheirKindAsTheyAreBuilt)
{
    const CKeywordFamily* kinds = FindFamily(KeywordGroup::Screens, "clip kind");
    ASSERT_NE(kinds, nullptr);
    CSymbolManager symbols;
    ASSERT_TRUE(symbols.ParseText("<symbol><movieclip name=\"TURN\" type=\"BORN\"><layer><keyframe><no/>"
                                  "</keyframe></layer></movieclip></symbol>",
                                  ""));
    const std::uint64_t born = kinds->Count(ClipBorn);
    delete symbols.CreateInstanceByName("TURN");
    EXPECT_EQ(kinds->Count(ClipBorn), born + 1);
    std::unique_ptr<CClipState> clip(CreateClipStateByName(&symbols, "TURN"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetKind(), ClipBorn);
    EXPECT_EQ(kinds->Count(ClipBorn), born + 2) << "the map's clip of a BORN symbol";
}

TEST(KeywordCount, CountsReadBackThroughTheReport)
{
    const std::uint64_t before = g_testWords.Count(1);
    for (int i = 0; i < 3; ++i)
        VDR_KEYWORD_HIT(g_testWords, 1);
    // Outside the table: not counted, and nothing else is.
    VDR_KEYWORD_HIT(g_testWords, -1);
    VDR_KEYWORD_HIT(g_testWords, 3);
    EXPECT_EQ(g_testWords.Count(1), before + 3);
    EXPECT_EQ(g_testWords.Count(0), 0u);
    EXPECT_EQ(g_testWords.Count(2), 0u);
    EXPECT_EQ(g_testWords.Count(3), 0u);

    const vdr_test::ScratchFolder scratch("keyword_count_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path folder = scratch.Path() / "counts";
    ASSERT_EQ(WriteKeywordCounts(folder.string(), "game_play_tests", "7"), 0);
    ASSERT_TRUE(std::filesystem::exists(folder / "game_play_tests.7.txt"));
    std::ofstream(folder / "plays.list") << "game_play_tests sample_play\n";
    CKeywordReport report;
    std::string error;
    ASSERT_EQ(LoadKeywordReport(&report, folder.string(), (folder / "plays.list").string(), &error), 0) << error;
    const KeywordTotals counted = report.FamilyTotals("animation", "test words");
    EXPECT_EQ(counted.words, 3);
    EXPECT_EQ(counted.sample, 1);
    EXPECT_EQ(counted.nowhere, 2);
    const KeywordTotals listed = report.FamilyTotals("animation", "test listed");
    EXPECT_EQ(listed.words, 3);
    EXPECT_EQ(listed.uncounted, 3);
    // Every family of the program is in the file.
    int words = 0;
    for (const CKeywordFamily* family : KeywordFamilies())
        words += static_cast<int>(family->Words().size());
    EXPECT_EQ(static_cast<int>(report.Rows().size()), words);
}

// A hit counts apart as played from a game folder only while a game root plays one (the root
// marks its frame loop); the count file carries both counts, and the report reads them back.
TEST(KeywordCount, HitsWhileAGameFolderIsPlayedCountApart)
{
    const std::uint64_t before = g_testWords.Count(2), folderBefore = g_testWords.FolderCount(2);
    VDR_KEYWORD_HIT(g_testWords, 2);
    EXPECT_EQ(g_testWords.Count(2), before + 1);
    EXPECT_EQ(g_testWords.FolderCount(2), folderBefore);
    {
        VDR_KEYWORD_FOLDER_PLAY();
        VDR_KEYWORD_HIT(g_testWords, 2);
        VDR_KEYWORD_HIT(g_testWords, 2);
    }
    VDR_KEYWORD_HIT(g_testWords, 2);
    EXPECT_EQ(g_testWords.Count(2), before + 4);
    EXPECT_EQ(g_testWords.FolderCount(2), folderBefore + 2);
    // Outside the table, on either side: nothing is counted there.
    EXPECT_EQ(g_testWords.FolderCount(3), 0u);
    EXPECT_EQ(g_testWords.FolderCount(-1), 0u);

    const std::string text = KeywordCountText("game_form_play_tests");
    const std::string line = "animation\ttest words\t2\tTHREE\t" + std::to_string(before + 4) + "\t" +
                             std::to_string(folderBefore + 2) + "\n";
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_NE(text.find("animation\ttest listed\t2\tTHREE\t-\t-\n"), std::string::npos);
    CKeywordReport report;
    ASSERT_EQ(report.AddCountText(text, {}), 0);
    EXPECT_EQ(report.FamilyTotals("animation", "test words").folder, 1);
}

// A hero or expert test counts its word as it is decided against the progress, whether it holds
// or not; the other words of the table are not counted.
TEST(KeywordCount, HeroAndExpertTestsCountAsTheyAreDecided)
{
    const CKeywordFamily* heroes = FindFamily(KeywordGroup::Adventure, "hero test");
    const CKeywordFamily* experts = FindFamily(KeywordGroup::Adventure, "expert test");
    ASSERT_NE(heroes, nullptr);
    ASSERT_NE(experts, nullptr);
    EXPECT_TRUE(heroes->Counted());
    EXPECT_TRUE(experts->Counted());
    const std::uint64_t dovan = heroes->Count(kHeroDovan);
    const std::uint64_t mireth = heroes->Count(kHeroMireth);
    const std::uint64_t hard = experts->Count(kExpertHard);
    const std::uint64_t hell = experts->Count(kExpertHell);
    const std::uint64_t normal = experts->Count(kExpertNormal);
    test::CAdvHarness h;
    h.root.progress.Summary().ints[CProgressSummary::kLead] = kHeroMireth;
    ASSERT_TRUE(h.Compile("<main><cond hero=\"DOVAN\"><wait frame=\"1\"/></cond>"
                          "<cond hero=\"DOVAN\"><wait frame=\"2\"/></cond>"
                          "<cond expert=\"HARD\"><wait frame=\"3\"/></cond>"
                          "<cond expert=\"HELL\"><wait frame=\"4\"/></cond></main>"));
    EXPECT_EQ(heroes->Count(kHeroDovan), dovan + 2);
    EXPECT_EQ(heroes->Count(kHeroMireth), mireth);
    EXPECT_EQ(experts->Count(kExpertHard), hard + 1);
    EXPECT_EQ(experts->Count(kExpertHell), hell + 1);
    EXPECT_EQ(experts->Count(kExpertNormal), normal);
}

// The window state, item and scenario commands count their word as their state acts on the
// window, the items or the scenario; a word no command used is not counted.
TEST(KeywordCount, AdventureStatesCountTheirWordsAsTheyAct)
{
    const CKeywordFamily* states = FindFamily(KeywordGroup::Adventure, "state control");
    const CKeywordFamily* items = FindFamily(KeywordGroup::Adventure, "item control");
    const CKeywordFamily* hooks = FindFamily(KeywordGroup::Adventure, "scenario hook");
    ASSERT_NE(states, nullptr);
    ASSERT_NE(items, nullptr);
    ASSERT_NE(hooks, nullptr);
    EXPECT_TRUE(states->Counted() && items->Counted() && hooks->Counted());
    const std::vector<std::uint64_t> stateBefore = {states->Count(0), states->Count(1), states->Count(2)};
    const std::vector<std::uint64_t> itemBefore = {items->Count(0), items->Count(1)};
    const std::vector<std::uint64_t> hookBefore = {hooks->Count(0), hooks->Count(1)};
    test::CAdvHarness h;
    ASSERT_TRUE(h.Compile("<main><state side=\"LEFT\" ctrl=\"VISIBLE\" flag=\"true\"/>"
                          "<state side=\"RIGHT\" ctrl=\"VALID\"/><state side=\"RIGHT\" ctrl=\"VALID\"/>"
                          "<item_ctrl ctrl=\"DEL\"><item id=\"BP\" value=\"5\"/></item_ctrl>"
                          "<scenario type=\"MEKAVORNA\"/></main>"));
    // Compiling counts nothing: the words count as the script runs.
    EXPECT_EQ(states->Count(2), stateBefore[2]);
    EXPECT_EQ(items->Count(1), itemBefore[1]);
    EXPECT_EQ(hooks->Count(1), hookBefore[1]);
    h.Start();
    for (int frame = 0; frame < 40 && !h.Ended(); ++frame) {
        h.input.buttons[kButtonDecide] = kButtonReleased;
        h.Frame();
    }
    ASSERT_TRUE(h.Ended());
    // VALID, INVALID, VISIBLE; ADD, DEL; NEXT, MEKAVORNA.
    EXPECT_EQ(states->Count(0), stateBefore[0] + 2);
    EXPECT_EQ(states->Count(1), stateBefore[1]);
    EXPECT_EQ(states->Count(2), stateBefore[2] + 1);
    EXPECT_EQ(items->Count(0), itemBefore[0]);
    EXPECT_EQ(items->Count(1), itemBefore[1] + 1);
    EXPECT_EQ(hooks->Count(0), hookBefore[0]);
    EXPECT_EQ(hooks->Count(1), hookBefore[1] + 1);
}

// A window side counts as the message or window command acts on the window of that side, a
// wait kind as its wait begins (SE and FADE wait in the same state: the compiler marks the
// word on the call), and the sound control WAIT as the sound wait begins; compiling counts
// nothing.
TEST(KeywordCount, WindowSidesWaitKindsAndTheSoundWaitCountAsTheyAct)
{
    const CKeywordFamily* sides = FindFamily(KeywordGroup::Adventure, "window side");
    const CKeywordFamily* waits = FindFamily(KeywordGroup::Adventure, "wait kind");
    const CKeywordFamily* sounds = FindFamily(KeywordGroup::Screens, "sound control");
    ASSERT_NE(sides, nullptr);
    ASSERT_NE(waits, nullptr);
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sides->Counted() && waits->Counted());
    auto counts = [](const CKeywordFamily* f) {
        std::vector<std::uint64_t> out;
        for (int i = 0; i < static_cast<int>(f->Words().size()); ++i)
            out.push_back(f->Count(i));
        return out;
    };
    const std::vector<std::uint64_t> sideBefore = counts(sides), waitBefore = counts(waits);
    const std::uint64_t soundWait = sounds->Count(9);
    test::CAdvHarness h;
    ASSERT_TRUE(h.Compile("<main><msg side=\"RIGHT\" chara=\"FACE_DOVAN\" face=\"N\">a</msg>"
                          "<state side=\"LEFT\" ctrl=\"VISIBLE\" flag=\"true\"/><state side=\"LEFT\" ctrl=\"VALID\"/>"
                          "<wait kind=\"INPUT\"/><wait kind=\"SE\"/><wait kind=\"FADE\"/><wait kind=\"FADE\"/>"
                          "<wait kind=\"BGM\"/><se ctrl=\"WAIT\" id=\"SE_CLICK\"/></main>"));
    EXPECT_EQ(counts(sides), sideBefore);
    EXPECT_EQ(counts(waits), waitBefore);
    EXPECT_EQ(sounds->Count(9), soundWait);
    h.Start();
    for (int frame = 0; frame < 40 && !h.Ended(); ++frame) {
        h.input.buttons[kButtonDecide] = kButtonReleased;
        h.Frame();
    }
    ASSERT_TRUE(h.Ended());
    // LEFT, RIGHT; INPUT, BGM, SE, FADE.
    EXPECT_EQ(counts(sides), (std::vector<std::uint64_t>{sideBefore[0] + 2, sideBefore[1] + 1}));
    EXPECT_EQ(counts(waits), (std::vector<std::uint64_t>{waitBefore[0] + 1, waitBefore[1] + 1, waitBefore[2] + 1,
                                                         waitBefore[3] + 2}));
    EXPECT_EQ(sounds->Count(9), soundWait + 1);
}

// The map scripts' waits count their kind too, marked by the map's compiler on the wait's call.
TEST(KeywordCount, AMapScriptWaitCountsItsKindAsItRuns)
{
    const CKeywordFamily* waits = FindFamily(KeywordGroup::Adventure, "wait kind");
    ASSERT_NE(waits, nullptr);
    const std::uint64_t input = waits->Count(kWaitInput), fade = waits->Count(kWaitFade);
    CSlgWorld world;
    auto owned = std::make_unique<CSlgBattleData>();
    CSlgBattleData* data = owned.get();
    world.SetBattleData(std::move(owned));
    orvascoEngine::ref_ptr<CCommandList> list =
        ScriptParse(world, *data, "<wait kind=\"FADE\"/><wait frame=\"3\"/><wait kind=\"INPUT\"/>");
    ASSERT_TRUE(list.get());
    EXPECT_EQ(waits->Count(kWaitFade), fade);
    // Each command as the script player reaches it.
    for (int i = 0; i < list->Size(); ++i)
        list->HitKeywords(i);
    EXPECT_EQ(waits->Count(kWaitFade), fade + 1);
    EXPECT_EQ(waits->Count(kWaitInput), input + 1);
}

// A forked child counts only what it runs itself: its count file would otherwise count its
// parent's hits from before the fork a second time. The parent keeps its own counts.
TEST(KeywordCount, AForkedChildStartsFromNoCounts)
{
    VDR_KEYWORD_HIT(g_forkWords, 2);
    VDR_KEYWORD_HIT(g_forkWords, 2);
    const std::uint64_t before = g_forkWords.Count(2);
    ASSERT_GE(before, 2u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The exit status says what the child saw: 0 as it should, 1 when it kept the parent's
        // counts, 2 when a hit of its own went uncounted.
        if (g_forkWords.Count(2) != 0)
            _exit(1);
        VDR_KEYWORD_HIT(g_forkWords, 2);
        _exit(g_forkWords.Count(2) == 1 ? 0 : 2);
    }
    const std::optional<int> status = vdr_test::WaitForChild(child);
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(g_forkWords.Count(2), before);
}

// A group outside the list has no key, on either side of it.
TEST(KeywordCount, AGroupOutsideTheListHasNoKey)
{
    EXPECT_STREQ(KeywordGroupKey(static_cast<KeywordGroup>(0)), "data");
    EXPECT_STREQ(KeywordGroupKey(static_cast<KeywordGroup>(kKeywordGroupCount - 1)), "animation");
    for (int g : {-1, kKeywordGroupCount, kKeywordGroupCount + 1})
        EXPECT_STREQ(KeywordGroupKey(static_cast<KeywordGroup>(g)), "") << g;
}

// A position outside a family's words counts nothing, in the whole run or in a folder's plays.
TEST(KeywordCount, APositionOutsideTheWordsCountsNothing)
{
    const int size = static_cast<int>(g_testWords.Words().size());
    for (int index : {-1, size, size + 1}) {
        EXPECT_EQ(g_testWords.Count(index), 0u) << index;
        EXPECT_EQ(g_testWords.FolderCount(index), 0u) << index;
    }
}

// A process that ends normally writes its counts into the folder the environment names, and
// none at all when the name is empty. A forked child ends through exit() in a working folder of
// its own, so a file written anywhere relative shows there.
TEST(KeywordCount, AnEndingProcessWritesWhereTheEnvironmentSays)
{
    const vdr_test::ScratchFolder scratch("keyword_count_");
    ASSERT_FALSE(scratch.Path().empty());
    const std::filesystem::path counts = scratch.Path() / "counts";
    const std::filesystem::path work = scratch.Path() / "work";
    ASSERT_TRUE(std::filesystem::create_directory(work));
    struct Row {
        const char* why;
        std::string folder;
        bool written;
    };
    const Row rows[] = {{"a named folder", counts.string(), true}, {"an empty name", "", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(work.c_str()) != 0 || setenv("VDR_KEYWORD_COUNT_FOLDER", row.folder.c_str(), 1) != 0)
                _exit(1);
            std::exit(0);
        }
        const std::optional<int> status = vdr_test::WaitForChild(child);
        ASSERT_TRUE(status.has_value()) << "the child did not end";
        ASSERT_TRUE(WIFEXITED(*status));
        ASSERT_EQ(WEXITSTATUS(*status), 0);
        const std::string name = "game_keyword_count_tests." + std::to_string(child) + ".txt";
        EXPECT_EQ(std::filesystem::exists(counts / name), row.written);
        EXPECT_TRUE(std::filesystem::is_empty(work));
        if (row.written) {
            std::ifstream in(counts / name);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "vdr keyword counts 2");
        }
    }
}

} // namespace
} // namespace VDR
