// The item command of the unit command ring: map state 29 drives the item ring (30), the compact
// display (38) and the use (31), and reports -1 (cancelled) or 0 (an item was used); state 31
// takes the chosen key's item from the acting unit and the party's stock and applies it.
#pragma once

#include "game/map/command/command_sources.h"
#include "game/map/states/state_stack.h"

namespace VDR {

// State 29. Sub-states: 0 the item ring, 1 the display, 2 the use, 3 return (the input locked).
class CItemFlowState : public CSimpleState {
public:
    enum : int { kRing, kShow, kUse, kDone };

    void OnInit(CSceneContext& ctx) override { SetState(kRing); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
};

// State 31: the acting unit (variable -6) uses the item of key variable -5. A key without an item
// or no acting unit changes nothing (logged).
class CItemUseState : public CSimpleState {
public:
    explicit CItemUseState(const CommandSources& sources) : m_sources(sources) {}
    void OnInit(CSceneContext& ctx) override;

private:
    CommandSources m_sources;
};

} // namespace VDR

#include "game/map/command/spirit_command.h"

namespace VDR {

// State 30: the acting unit's usable consumables on "ITEM_CIRCLE", numbered "ITEM1", "ITEM2" ...
// over the shown items. Pushes -1 or 0 (the key chosen into variable -5) and returns.
// Built in steps: the ring, then the pictures of each consumable's button, so that opening the
// ring reads no file.
class CItemCommandState : public CStateBase, public IStepwisePanels {
public:
    explicit CItemCommandState(const CommandSources& sources) : m_handler(*this, false), m_sources(sources) {}
    void Reset(CSceneContext& ctx) override;
    // IStepwisePanels
    void BeginPanels(CSceneContext& ctx) override;
    bool BuildPanelsStep(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override { UpdateRingChoice(*this, m_handler, ctx); }

    CCircleMenu* Ring() const { return m_ring; }
    CSpiritMenuHandler& Handler() { return m_handler; }

private:
    void BuildRing(CSceneContext& ctx);

    CSpiritMenuHandler m_handler;
    CommandSources m_sources;
    CCircleMenu* m_ring = nullptr;
    // The next build step: 0 the ring, then the consumable item id step - 1.
    int m_buildStep = 0;
};

} // namespace VDR
