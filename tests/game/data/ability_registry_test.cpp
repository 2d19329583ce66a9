/*
 * Checks the skill and spirit registries through their public calls: which ids hold an effect
 * after Load, and what the forwarders answer for held and unheld ids. Each test builds its own
 * registry and calls Load before asking anything, so no state passes between tests. The last test
 * installs a recording handler and compares the full list of calls that reached it, so a missing,
 * extra or reordered call fails.
 */
#include "game/data/ability_effect.h"

#include <gtest/gtest.h>

#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"

#include <string>
#include <vector>

namespace VDR {
namespace {

TEST(AbilityRegistry, SkillsAreEveryIdButSync)
{
    CAbilityRegistry skills;
    skills.Load("no-such-icon-file.xml");
    // Ids 0 to 73 make 74, less the one gap at SYNC. The count must hold whether or not the icon
    // file can be read.
    EXPECT_EQ(skills.Count(), 73u);
    for (int id = 0; id < 74; ++id) {
        const CAbilityEffect* effect = skills.Find(id);
        if (id == skill::SYNC) {
            EXPECT_EQ(effect, nullptr);
            continue;
        }
        // Stops the test here on a null effect, as the next check dereferences it.
        ASSERT_NE(effect, nullptr) << id;
        EXPECT_EQ(effect->GetKey(), SkillKey(id));
    }
    // The loop compares against SkillKey, so a literal spelling is pinned here too.
    EXPECT_EQ(skills.Find(skill::MEKA_BARRIAR_WEAK)->GetKey(), "MEKA_BARRIAR_WEAK");
}

TEST(AbilityRegistry, SpiritsAreIdsZeroToThirtyThree)
{
    CSpiritRegistry spirits;
    spirits.Load("");
    EXPECT_EQ(spirits.Count(), 34u);
    EXPECT_EQ(spirits.Find(0)->GetKey(), "FIREBALL");
    EXPECT_EQ(spirits.Find(33)->GetKey(), "PROVO");
    EXPECT_EQ(spirits.Find(34), nullptr);
}

// Ids without an effect answer 0 or false through every forwarder and are never filed.
TEST(AbilityRegistry, UnknownIdsAnswerNothingAndAreNotAdded)
{
    CAbilityRegistry skills;
    skills.Load("");
    // One id inside the range and one past each end: 36 is SYNC's gap, the only one below 74.
    for (int id : {36, 74, -1}) {
        EXPECT_EQ(skills.GetLevelValue(id, 3), 0) << id;
        EXPECT_EQ(skills.GetLevelValue2(id, 0), 0) << id;
        EXPECT_FALSE(skills.RollTrigger(nullptr, nullptr, 9, nullptr, id)) << id;
        EXPECT_FALSE(skills.CanActivate(nullptr, 0, nullptr, id)) << id;
        EXPECT_FALSE(skills.CanTarget(nullptr, 0, nullptr, id)) << id;
        // These return nothing, so the proof is that they come back with null arguments and that
        // the lookup and count below are unchanged.
        skills.ApplyToStatus(nullptr, 1, id);
        skills.RemoveFromStatus(nullptr, 1, id);
        skills.ApplyToUnit(nullptr, 1, id);
        skills.ApplyToWeapon(nullptr, 1, id);
        skills.Use(nullptr, 1, nullptr, id);
        EXPECT_EQ(skills.Find(id), nullptr);
    }
    EXPECT_EQ(skills.Count(), 73u);
}

TEST(AbilityRegistry, ForwardersReachTheEffectOfTheId)
{
    CAbilityRegistry skills;
    skills.Load("");
    EXPECT_EQ(skills.GetLevelValue(skill::BACKUPDEFENCE, 0), 40);
    EXPECT_EQ(skills.GetLevelValue(skill::SPRECOVER, 4), 100);
    EXPECT_EQ(skills.GetLevelValue2(skill::VELMORT, 0), 10);
    EXPECT_EQ(skills.GetLevelValue2(skill::GORVANE, 0), 5);
}

TEST(AbilityRegistry, ReloadingKeepsOneEffectPerId)
{
    CSpiritRegistry spirits;
    spirits.Load("");
    spirits.Load("");
    // A second Load that appended would give 68.
    EXPECT_EQ(spirits.Count(), 34u);
}

// Records what the registry hands to the map's handler.
struct RecordingHooks : IUnitEffectHooks {
    // Every override notes its call, and the bool ones return true, so a handler's answer can be
    // told from the false given for an unheld id.
    void ApplyToUnit(const CAbilityEffect& e, int id, CMapUnit*, int value) const override { Note(e, id, value); }
    bool RollTrigger(const CAbilityEffect& e, int id, CMapUnit*, CMapUnit*, int value, CSlgWorld*) const override
    {
        Note(e, id, value);
        return true;
    }
    bool CanActivate(const CAbilityEffect& e, int id, CMapUnit*, int value, CSlgWorld*) const override
    {
        Note(e, id, value);
        return true;
    }
    bool CanTarget(const CAbilityEffect& e, int id, CMapUnit*, int value, CSlgWorld*) const override
    {
        Note(e, id, value);
        return true;
    }
    void Use(const CAbilityEffect& e, int id, CMapUnit*, int value, CSlgWorld*) const override { Note(e, id, value); }
    void Note(const CAbilityEffect& e, int id, int value) const
    {
        calls.push_back(e.GetKey() + ":" + std::to_string(id) + ":" + std::to_string(value));
    }
    // Mutable because the interface's methods are const yet must record.
    mutable std::vector<std::string> calls;
};

TEST(AbilityRegistry, UnitSlotsGoThroughTheInstalledHandlerForHeldIdsOnly)
{
    CAbilityRegistry skills;
    skills.Load("skills.xml");
    RecordingHooks hooks;
    EXPECT_FALSE(skills.CanActivate(nullptr, 1, nullptr, skill::ATTACKER));  // the effect's own slot
    skills.SetUnitHooks(&hooks);
    // Same arguments as before the handler was installed; only the handler turns the answer to
    // true.
    EXPECT_TRUE(skills.CanActivate(nullptr, 1, nullptr, skill::ATTACKER));
    EXPECT_TRUE(skills.CanTarget(nullptr, 2, nullptr, skill::SELDANE));
    EXPECT_TRUE(skills.RollTrigger(nullptr, nullptr, 3, nullptr, skill::COUNTER));
    skills.ApplyToUnit(nullptr, 4, skill::SPUP);
    skills.Use(nullptr, 5, nullptr, skill::LUCKY);
    for (int id : {-1, 36, 74}) {
        EXPECT_FALSE(skills.CanActivate(nullptr, 0, nullptr, id));
        EXPECT_FALSE(skills.CanTarget(nullptr, 0, nullptr, id));
        EXPECT_FALSE(skills.RollTrigger(nullptr, nullptr, 0, nullptr, id));
        skills.ApplyToUnit(nullptr, 0, id);
        skills.Use(nullptr, 0, nullptr, id);
    }
    // Entries read key:id:value, so ATTACKER, id 8, passed 1 gives "ATTACKER:8:1". The call made
    // before SetUnitHooks and those for unheld ids leave no entry.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ATTACKER:8:1", "SELDANE:26:2", "COUNTER:4:3", "SPUP:18:4",
                                                     "LUCKY:21:5"}));
    EXPECT_EQ(skills.Count(), 73u);
}

} // namespace
} // namespace VDR
