/*
 * Checks the two steps that turn event text into a battle: BattleEventParse makes a set of four
 * records, and FillBattleRecordFromEvents applies that set to a battle record. Parsing resolves
 * names to numbers through the unit, weapon and skill tables and leaves ratios as written. Filling
 * looks the numbers up in the world and works out damage from hit points, so units must be placed
 * before it. The tests share one full text and cut or edit it by searching for fragments, so
 * rewording it can break them.
 */
#include "game/map/script/battle_events.h"

#include <gtest/gtest.h>

#include "game/data/keyword_tables.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// Gives the first index holding the key, or -1 when there is none, so a key that also occurred
// earlier in the table would give the smaller index.
int SkillNumber(const std::string& key)
{
    for (size_t i = 0; i < SkillKeys.size(); ++i)
        if (key == SkillKeys[i])
            return static_cast<int>(i);
    return -1;
}

class BattleEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The weapon names go into tables shared by the whole process, while the unit names belong
        // to this fixture's own data. NOBODY is left out on purpose, so that it resolves to no
        // unit.
        GlobalTables().weaponIds.Add("EV_BLADE", 40);
        GlobalTables().weaponIds.Add("EV_BOW", 41);
        for (auto [name, id] : {std::pair{"HERO", 1}, {"RAIDER", 2}, {"SQUIRE", 3}, {"GUARD", 4}})
            data.AddUnitName(name, id);
    }
    std::shared_ptr<BattleEventSet> Parse(const std::string& text, std::size_t* stop = nullptr)
    {
        return BattleEventParse(data, text, stop);
    }
    // Places a unit off the map (cell -1) with one weapon whose id is 100 plus the unit's. An
    // event names a weapon by definition, so the fill must find the unit's own weapon with that
    // definition: definition 40 on unit 1 leads to weapon 101.
    CMapUnit* Unit(int id, int hp, int weaponDef)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, id % 2, -1);
        u->status.battle[0] = hp;
        auto weapon = std::make_unique<CWeapon>();
        weapon->definitionId = weaponDef;
        u->status.weaponIds.push_back(100 + id);
        u->hasWeapons = 1;
        world.AddWeapon(100 + id, std::move(weapon));
        return u;
    }

    CSlgBattleData data;
    CSlgWorld world;
};

// The four blocks stand in record order. The third names an unknown unit and has no attack or
// defence block, and the fourth holds a comment between its tags, so one text covers these cases
// too.
const std::string kFull =
    "<attack><chara id=\"HERO\"/>"
    "<atk><weapon id=\"EV_BLADE\" en=\"5\" ct=\"true\" death=\"false\"/><damage type=\"RATIO\" value=\"50\"/>"
    "<ability id=\"" + std::string(SkillKeys[3]) + "\" en=\"10\"/><ability id=\"" + SkillKeys[5] + "\" en=\"15\"/>"
    "<msg id=\"STRIKE\"/><msg_backup id=\"STRIKE2\"/></atk>"
    "<def><action id=\"AVOID\"/><msg id=\"DODGE\"/></def></attack>"
    "<counter><chara id=\"RAIDER\"/><atk><weapon id=\"EV_BOW\"/></atk><def><action id=\"HIT\"/></def></counter>"
    "<attack_back><chara id=\"NOBODY\"/></attack_back>"
    "<counter_back> <!-- none --> <chara id=\"GUARD\"/><atk><weapon id=\"EV_BOW\" death=\"true\"/>"
    "<damage value=\"99\"/></atk><def><action id=\"DEF\"/></def></counter_back>";

TEST_F(BattleEventsTest, ParseFillsTheFourRecordsInOrder)
{
    std::size_t stop = 0;
    auto set = Parse(kFull, &stop);
    EXPECT_EQ(stop, kFull.size());
    const auto& r = set->records;
    EXPECT_EQ(r[0].unitId, 1);
    EXPECT_EQ(r[0].action.weaponId, 40);
    EXPECT_EQ(r[0].action.weaponEn, 5);
    EXPECT_EQ(r[0].action.critical, 1);
    EXPECT_EQ(r[0].action.death, 0);
    EXPECT_EQ(r[0].action.damageType, BattleEventAction::kRatio);
    // The ratio stays 50 here, as parsing knows no hit points; the fill turns it into damage.
    EXPECT_EQ(r[0].action.damage, 50);
    EXPECT_EQ(r[0].action.skills, (std::set<int>{3, 5}));
    // The EN costs of the two abilities are added up: 10 + 15 = 25.
    EXPECT_EQ(r[0].action.skillEn, 25);
    EXPECT_EQ(r[0].action.message, "STRIKE");
    EXPECT_EQ(r[0].action.backupMessage, "STRIKE2");
    EXPECT_EQ(r[0].result.reaction, -1);
    EXPECT_EQ(r[0].result.message, "DODGE");
    // No damage element: absolute 0.
    EXPECT_EQ(r[1].action.damageType, BattleEventAction::kAbsolute);
    EXPECT_EQ(r[1].action.damage, 0);
    EXPECT_EQ(r[1].result.reaction, -3);
    EXPECT_EQ(r[2].unitId, -1) << "a name not in the unit table";
    EXPECT_EQ(r[2].result.reaction, -4) << "no def block: no reaction";
    EXPECT_EQ(r[3].result.reaction, -2);
}

TEST_F(BattleEventsTest, ParseKeepsWhatCameBeforeAMismatch)
{
    struct Row {
        const char* why;
        std::string text;
        int weapon0, unit1;
    };
    const Row rows[] = {
        {"unknown skill key", "<attack><chara id=\"HERO\"/><atk><weapon id=\"EV_BLADE\"/><ability id=\"NOPE\"/></atk>", 40,
         -1},
        {"records out of order", "<counter><chara id=\"RAIDER\"/></counter>", -1, -1},
        {"cut inside the counter", kFull.substr(0, kFull.find("<def><action id=\"HIT")), 40, 2},
        {"empty", "", -1, -1},
    };
    // Parsing gives a set even for empty text. Fields read before the mismatch stay and the rest
    // keep -1: the third text is cut before the counter's defence block, yet unit 2 is already
    // recorded.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::size_t stop = 0;
        auto set = Parse(row.text, &stop);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->records[0].action.weaponId, row.weapon0);
        EXPECT_EQ(set->records[1].unitId, row.unit1);
    }
    EXPECT_EQ(SkillNumber(SkillKeys[3]), 3);
}

TEST_F(BattleEventsTest, FillTakesRatiosFromTheReceivingUnitAndSkipsUnnamedSides)
{
    CMapUnit* hero = Unit(1, 500, 40);
    CMapUnit* raider = Unit(2, 333, 41);
    CMapUnit* guard = Unit(4, 80, 41);

    struct Row {
        const char* why;
        bool withGuard;
        int damage0;
    };
    // Side 0's ratio is of the defender's supporter when the set names one, else of the defender.
    for (const Row& row : {Row{"supporter named", true, 40}, Row{"no supporter", false, 166}}) {
        SCOPED_TRACE(row.why);
        std::string text = kFull;
        if (!row.withGuard)
            text.replace(text.find("GUARD"), 5, "NOBODY");
        auto set = Parse(text);
        CBattleRecord record;
        CMapUnit keep;
        // These units are set before Reset and expected after the fill, so neither step may clear
        // a side the set leaves unnamed.
        record.sides[2].unit = &keep;
        record.sides[3].unit = row.withGuard ? nullptr : &keep;
        record.Reset();
        FillBattleRecordFromEvents(*set, record, world);

        EXPECT_EQ(record.sides[0].unit, hero);
        EXPECT_EQ(record.sides[1].unit, raider);
        EXPECT_EQ(record.sides[2].unit, &keep) << "a side without unit keeps its own";
        EXPECT_EQ(record.sides[3].unit, row.withGuard ? guard : &keep);
        EXPECT_EQ(record.sides[0].action.damage, row.damage0);
        EXPECT_EQ(record.sides[0].action.weapon, world.FindWeapon(101));
        EXPECT_EQ(record.sides[0].action.critical, 1);
        EXPECT_EQ(record.sides[0].action.skillEn, 25);
        EXPECT_EQ(record.sides[0].action.text2, "STRIKE2");
        EXPECT_EQ(record.sides[0].result.code, -1);
        EXPECT_EQ(record.sides[1].action.weapon, world.FindWeapon(102));
        EXPECT_EQ(record.sides[1].result.code, -3);
        if (row.withGuard) {
            // The defender's supporter gets its weapon and reaction, never its blow.
            EXPECT_EQ(record.sides[3].action.weapon, world.FindWeapon(104));
            // The text gives this side damage 99 and death true, so zeros here show that both were
            // passed over.
            EXPECT_EQ(record.sides[3].action.damage, 0);
            EXPECT_EQ(record.sides[3].action.destroyed, 0);
            EXPECT_EQ(record.sides[3].result.code, -2);
        }
        // Called while keep still exists: it is declared after record and so is destroyed before
        // it.
        record.ReleaseRefs();
    }
}

TEST_F(BattleEventsTest, RatioOfALargeHpAndOfAMissingUnit)
{
    Unit(1, 10, 40);
    CMapUnit* raider = Unit(2, 0, 41);
    raider->status.battle[0] = 2000000000;
    // The supporter is made unknown so that the ratio is of the raider's HP. The product
    // 2000000000 * 50 is far beyond 32 bits although the result, 1000000000, fits.
    auto set = Parse(kFull.substr(0, kFull.find("<counter_back>")) + "<counter_back><chara id=\"NOBODY\"/></counter_back>");
    CBattleRecord record;
    FillBattleRecordFromEvents(*set, record, world);
    EXPECT_EQ(record.sides[0].action.damage, 1000000000);

    // Ratios above 100 % of a large HP exceed the damage's range: they stay at its top (and bottom),
    // never wrap to the other sign.
    struct Row {
        const char* value;
        std::int32_t damage;
    };
    // 200 % gives 4000000000 and -300 % gives -6000000000, both held at the ends of the range,
    // while 107 % gives 2140000000, which just fits and must come through unchanged. The lowest
    // value is written as a subtraction because 2147483648 does not fit an int.
    for (const Row& row : {Row{"200", 2147483647}, Row{"-300", -2147483647 - 1}, Row{"107", 2140000000}}) {
        SCOPED_TRACE(row.value);
        std::string text = kFull.substr(0, kFull.find("<counter_back>")) + "<counter_back><chara id=\"NOBODY\"/></counter_back>";
        text.replace(text.find("value=\"50\""), 10, std::string("value=\"") + row.value + "\"");
        auto big = Parse(text);
        CBattleRecord over;
        FillBattleRecordFromEvents(*big, over, world);
        EXPECT_EQ(over.sides[0].action.damage, row.damage);
        over.ReleaseRefs();
    }

    // The set parsed earlier is used again after the raider is gone. It holds unit numbers that
    // each fill looks up anew, so the side ends up without a unit.
    world.DeleteUnit(2);
    CBattleRecord again;
    FillBattleRecordFromEvents(*set, again, world);
    EXPECT_EQ(again.sides[1].unit, nullptr);
    EXPECT_EQ(again.sides[0].action.damage, 0) << "a missing unit's HP base is 0";
    record.ReleaseRefs();
}

} // namespace
} // namespace VDR
