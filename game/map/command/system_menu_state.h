// State 50: the system menu on the map. "GOTITLE" ends the map with -1, "ENDGAME" asks for
// the program's end (the menu stays open behind the quit confirmation), cancel returns.
#pragma once

#include <memory>

#include "game/map/states/state_stack.h"

namespace VDR {

class CSystemMenu;

class CSystemMenuState : public CSimpleState {
public:
    CSystemMenuState();
    ~CSystemMenuState() override;

    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CSystemMenu* Menu() const { return m_menu.get(); }

private:
    void OnChoice(int choice, CSceneContext& ctx);

    std::unique_ptr<CSystemMenu> m_menu;
};

} // namespace VDR
