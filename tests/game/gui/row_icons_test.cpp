#include "game/gui/row_icons.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/gui/gui_switch.h"
#include "game/gui/scene_context.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

struct Clicks {
    void OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext&) { values.push_back(event->value); }
    std::vector<int> values;
};

TEST(SetRowIcons, BindsEveryButtonOfTheFourteenPicturesAndNothingElse)
{
    CCtrlPanel icon;
    std::vector<CButton*> buttons;
    for (int i = 0; i < 16; ++i) {
        // Picture 5 is no button; pictures 14 and 15 lie beyond the icon's fourteen.
        CGuiObject* obj = i == 5 ? new CGuiObject : nullptr;
        if (!obj) {
            auto* button = new CButton;
            buttons.push_back(button);
            obj = button;
        }
        icon.AddChild(obj, "P" + std::to_string(i));
    }
    Clicks clicks;
    GuiHandler handler;
    handler.BindMember(&clicks, &Clicks::OnButton);
    EXPECT_EQ(SetRowIcons(icon, handler, 2), 13);
    int bound = 0;
    for (CButton* b : buttons)
        bound += b->GetEvent()->value == 2;
    EXPECT_EQ(bound, 13);
    // A decide on a bound picture reaches the handler with the icon's value.
    CSceneContext ctx;
    buttons[3]->OnDecide(ctx);
    EXPECT_EQ(clicks.values, (std::vector<int>{2}));
}

} // namespace
} // namespace VDR
