// The ring-menu protocol for map states: the help offered after the intro is the menu's topic,
// once, by its progress flag.
#pragma once

#include "game/gui/menu_handler.h"
#include "game/map/states/state_stack.h"
#include "game/map/view/status_panels.h"

namespace VDR {

class CMapRingHandler : public CRingMenuHandler {
public:
    // helpTopic 0..28, or -1 for a menu without help.
    CMapRingHandler(IGuiContainer& menu, int helpTopic) : CRingMenuHandler(menu), m_helpTopic(helpTopic) {}

protected:
    void OnIntroDone(CSceneContext& ctx) override
    {
        if (CSlgWorld* world = AsWorld(ctx); world && m_helpTopic >= 0)
            ShowHelpOnce(m_helpTopic, *world, ctx);
    }

private:
    int m_helpTopic;
};

} // namespace VDR
