// The sample game's intermission opens on its own definitions: every name its screens build is
// defined, and the order screen (the map's, taken in by include) has its ring, key buttons,
// direction button and arrow clips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/text_object.h"
#include "game/intermission/intermission_context.h"
#include "game/gui/unit_order_screen.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/intermission/inter_scene_harness.h"

namespace VDR {
namespace {

class InterSampleOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VDR_SOURCE_DIR");
        const std::filesystem::path root =
            source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
        if (!std::filesystem::exists(root / "demo" / "data1" / "gui" / "intermission.xml"))
            GTEST_SKIP() << "no sample game under " << root;
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(root / "demo");
        orvascoEngine::ResetBaseFolder();
    }
    void TearDown() override
    {
        if (!m_saved.empty()) {
            std::filesystem::current_path(m_saved);
            orvascoEngine::ResetBaseFolder();
        }
    }

private:
    std::filesystem::path m_saved;
};

// Enters the intermission, presses the sort panel's ID key and lets the key ring open (30
// frames); the order screen with its ring, or null (with the failure reported).
CUnitOrderScreen* EnterAndOpenTheKeyRing(test::CInterHarness& h)
{
    h.Enter();
    CUnitOrderScreen* order = h.Top() ? h.Top()->OrderScreen() : nullptr;
    if (!order || !order->Ring()) {
        ADD_FAILURE() << "no order screen with a key ring";
        return nullptr;
    }
    auto* idButton = dynamic_cast<CButton*>(order->SortPanel()->FindByPath("SORT/ID"));
    if (!idButton) {
        ADD_FAILURE() << "no ID key button";
        return nullptr;
    }
    idButton->OnDecide(h.ctx);
    for (int i = 0; i < 30; ++i)
        h.Frame();
    return order;
}

TEST_F(InterSampleOrderTest, TheSampleIntermissionDefinesEveryNameAndItsOrderScreenHasItsButtons)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    test::CInterHarness h;
    h.factory->definitionFile = "data1/gui/intermission.xml";
    h.party.Member(test::kDovan);
    h.party.Member(test::kMireth);
    h.Enter();
    ASSERT_NE(h.Scene(), nullptr);
    ASSERT_NE(h.Top(), nullptr);
    ASSERT_NE(h.Status(), nullptr);

    std::vector<std::string> undefined;
    for (const std::string& text : log.Texts())
        if (text.find("is not defined") != std::string::npos)
            undefined.push_back(text);
    EXPECT_EQ(undefined, std::vector<std::string>{});

    CUnitOrderScreen* order = h.Top()->OrderScreen();
    ASSERT_NE(order, nullptr);
    ASSERT_NE(order->Ring(), nullptr);
    ASSERT_NE(order->SortPanel(), nullptr);
    for (int k = 0; k < CUnitOrderScreen::kKeys; ++k) {
        const std::string key = CUnitOrderScreen::SortKeyName(k);
        EXPECT_NE(order->Ring()->FindItem(key), nullptr) << key;
        EXPECT_NE(dynamic_cast<CButton*>(order->SortPanel()->FindByPath("SORT/" + key)), nullptr) << key;
    }
    EXPECT_NE(dynamic_cast<CButton*>(order->SortPanel()->FindChild("ORDER_BUTTON")), nullptr);
    EXPECT_NE(dynamic_cast<CCtrlPanel*>(order->SortPanel()->FindChild("ORDER_DISPLAY")), nullptr);
    for (int d = 0; d < 2; ++d)
        EXPECT_NE(order->ArrowClip(d), nullptr) << d;
    // The key buttons are drawn from the map's symbols, read through the map's file.
    auto* idButton = dynamic_cast<CButton*>(order->SortPanel()->FindByPath("SORT/ID"));
    ASSERT_NE(idButton, nullptr);
    int width = 0, height = 0;
    idButton->GetSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

// The key ring of the sample's order screen: opened from the key button, every key it offers
// stands whole on the screen and tells its key in a tip, and the ring's middle (where the
// pointer glides) is on the screen too. Each chip's row shows every key's value of its unit,
// as the row filler writes it: numbers under "NUM", HP, EN and SP in a gauge "GAGE".
TEST_F(InterSampleOrderTest, TheKeyRingStandsOnTheScreenAndEveryChipRowShowsItsUnitsValues)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    test::CInterHarness h;
    h.factory->definitionFile = "data1/gui/intermission.xml";
    h.party.db.Find(test::kDovan)->fund[CFundValues::kSp] = 50;
    h.party.db.Find(test::kMireth)->fund[CFundValues::kSp] = 60;
    h.party.Member(test::kDovan);
    h.party.Member(test::kMireth);
    CUnitOrderScreen* order = EnterAndOpenTheKeyRing(h);
    ASSERT_NE(order, nullptr);
    CDrawState middle;
    order->Ring()->GetDrawState(middle, true);
    EXPECT_TRUE(middle.x >= 0 && middle.x < 640 && middle.y >= 0 && middle.y < 480)
        << "the ring's middle " << middle.x << "," << middle.y;
    int shown = 0;
    for (int k = 1; k < CUnitOrderScreen::kKeys; ++k) {
        const std::string key = CUnitOrderScreen::SortKeyName(k);
        SCOPED_TRACE(key);
        CCircleItem* item = order->Ring()->FindItem(key);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(order->Ring()->IsItemShown(key));
        ++shown;
        CDrawState at;
        item->GetDrawState(at, true);
        int w = 0, h2 = 0;
        item->GetDrawnSize(w, h2);
        EXPECT_GT(w, 0);
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + w <= 640 && at.y + h2 <= 480)
            << "at " << at.x << "," << at.y << " size " << w << "x" << h2;
        auto* button = dynamic_cast<CButton*>(item->GetHeld());
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->GetTooltipText().empty());
    }
    EXPECT_EQ(shown, 6);

    struct Value {
        const char* page;
        const char* child;
        std::int32_t (*read)(const CInterUnit&);
    };
    const Value values[] = {
        {"ID", "NUM", [](const CInterUnit& u) { return std::int32_t{u.index}; }},
        {"LV", "NUM", [](const CInterUnit& u) { return u.status.level; }},
        {"HP", "GAGE", [](const CInterUnit& u) { return u.status.GetHp(); }},
        {"EN", "GAGE", [](const CInterUnit& u) { return u.status.GetEn(); }},
        {"SP", "GAGE", [](const CInterUnit& u) { return u.status.GetSp(); }},
        {"MENTAL", "NUM", [](const CInterUnit& u) { return u.status.GetMorale(); }},
        {"NEXT", "NUM", [](const CInterUnit& u) { return u.status.expNext; }},
    };
    for (std::int32_t id : h.Own().unitList) {
        const CInterUnit* unit = h.Own().GetUnit(id);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->Chip(), nullptr);
        auto* row = dynamic_cast<IPanel*>(unit->Chip()->FindChild("SORT"));
        ASSERT_NE(row, nullptr);
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(v.page) + " of character " + std::to_string(id));
            auto* page = dynamic_cast<IPanel*>(row->FindChild(v.page));
            ASSERT_NE(page, nullptr);
            auto* number = dynamic_cast<CNumberBase*>(page->FindChild(v.child));
            ASSERT_NE(number, nullptr) << "the page has no " << v.child;
            EXPECT_EQ(number->GetValue(), v.read(*unit));
        }
        // The party's EN and SP are not 0: the chips say so.
        EXPECT_GT(unit->status.GetEn(), 0);
        EXPECT_GT(unit->status.GetSp(), 0);
    }
}

// The open key ring stands clear of every chip's name plate and words on a full page of chips:
// a key laid over a name hides whose chip it is, and a key touching a chip's words makes them
// unreadable while the player chooses the order.
TEST_F(InterSampleOrderTest, TheOpenKeyRingCoversNoChipsNameOrWords)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    test::CInterHarness h;
    h.factory->definitionFile = "data1/gui/intermission.xml";
    for (int id : {test::kDovan, test::kMireth, test::kVesk, test::kNoctis, test::kIsoldra, test::kLossia,
                   test::kKestrel, test::kPlainA, test::kPlainB})
        h.party.Member(id);
    CUnitOrderScreen* order = EnterAndOpenTheKeyRing(h);
    ASSERT_NE(order, nullptr);

    struct Box {
        int left, top, right, bottom;
    };
    auto meet = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // The name plates of the chips on the page (the first page holds nine). The harness has no
    // faces to draw, so each plate is taken where the chip's "NAME" stands with the sample's
    // plate size (100 x 22, as the sample's faces are made).
    std::vector<std::pair<std::int32_t, Box>> names, wordsOf;
    for (std::int32_t id : h.Own().unitList) {
        const CInterUnit* unit = h.Own().GetUnit(id);
        ASSERT_NE(unit, nullptr);
        if (!unit->Chip() || !unit->Chip()->IsVisible())
            continue;
        CGuiObject* name = unit->Chip()->FindChild("NAME");
        ASSERT_NE(name, nullptr);
        CDrawState at;
        name->GetDrawState(at, true);
        names.push_back({id, {at.x, at.y, at.x + 100, at.y + 22}});
        // The chip's words down its left: the level's caption and the shown sort key's (the
        // ring was opened from the ID key, so the rows show the ID page).
        for (const char* path : {"LV_T", "SORT/ID/KEY"}) {
            auto* words = dynamic_cast<CTextObject*>(unit->Chip()->FindByPath(path));
            ASSERT_NE(words, nullptr) << path;
            words->GetDrawState(at, true);
            int w = 0, hgt = 0;
            words->GetTextSize(w, hgt);
            ASSERT_GT(w, 0) << path;
            wordsOf.push_back({id, {at.x, at.y, at.x + w, at.y + hgt}});
        }
    }
    EXPECT_EQ(names.size(), 9u);
    for (int k = 1; k < CUnitOrderScreen::kKeys; ++k) {
        const std::string key = CUnitOrderScreen::SortKeyName(k);
        CCircleItem* item = order->Ring()->FindItem(key);
        ASSERT_NE(item, nullptr);
        CDrawState at;
        item->GetDrawState(at, true);
        int w = 0, hgt = 0;
        item->GetDrawnSize(w, hgt);
        const Box box{at.x, at.y, at.x + w, at.y + hgt};
        for (const auto& [id, plate] : names)
            EXPECT_FALSE(meet(box, plate))
                << "the key " << key << " [" << box.left << "," << box.top << " - " << box.right << "," << box.bottom
                << "] covers the name of character " << id << " [" << plate.left << "," << plate.top << " - "
                << plate.right << "," << plate.bottom << "]";
        for (const auto& [id, words] : wordsOf)
            EXPECT_FALSE(meet(box, words))
                << "the key " << key << " [" << box.left << "," << box.top << " - " << box.right << "," << box.bottom
                << "] touches the words of character " << id << " [" << words.left << "," << words.top << " - "
                << words.right << "," << words.bottom << "]";
    }
}

} // namespace
} // namespace VDR
