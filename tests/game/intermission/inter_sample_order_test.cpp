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

} // namespace
} // namespace VDR
