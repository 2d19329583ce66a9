// The factory of the map's state stack: built-in states 0..80 are made once per map and reused
// on every call; larger ids (and -1) are the map's script functions, run by a new script player
// for each call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/frame_work_queue.h"
#include "game/map/world/map_state_ids.h"
#include "game/scene/scene_director.h"

namespace VDR {

class CSlgSceneContext;
class CSlgWorld;
class IBattleData;

class CSlgStateTable : public ISceneFactory {
public:
    CSlgStateTable() = default;
    CSlgStateTable(const CSlgStateTable&) = delete;
    CSlgStateTable& operator=(const CSlgStateTable&) = delete;
    ~CSlgStateTable() override;

    // The order in which RegisterStates creates the built-in states (42 and 73..80 excluded).
    static const std::vector<int>& RegistrationOrder();
    // The order of RegisterEventStates.
    static const std::vector<int>& EventRegistrationOrder();
    // The states RegisterStates resets right after creating them (they build panels).
    static bool BuildsPanels(int id);

    // 0..80: the registered state (an id without one gets an empty entry and no state); any
    // other id: CreateScriptState.
    virtual orvascoEngine::ref_ptr<IGuiContainer> GetState(int id);
    // A new script player over the battle data's function id (the empty function when the
    // data lacks it); the reference owns it.
    virtual orvascoEngine::ref_ptr<IGuiContainer> CreateScriptState(int id);
    // Creates the built-in states in the fixed order, each asked of the world's map services
    // (none without them); resets those that build panels (or, with panel building deferred,
    // leaves them waiting in that order).
    virtual void RegisterStates(CSlgSceneContext& ctx);
    // State 42 and the event states, in the order 42, 73, 74, 75, 76, 78, 79, 77, 80, asked of
    // the world's map services as the others.
    virtual void RegisterEventStates(CSlgSceneContext& ctx);
    // Empty in every table.
    virtual void RegisterExtraStates(CSlgWorld& world) {}

    // ISceneFactory
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override { return GetState(type); }
    bool CanCreate(int type) const override;

    // Files a state under id, replacing one filed before.
    void Insert(int id, const orvascoEngine::ref_ptr<IGuiContainer>& state);
    // The filed state of a built-in id (null when none), without adding an entry.
    IGuiContainer* Find(int id) const;

    // The map's opening spreads the panels over its first frames: set before RegisterStates,
    // the states that build panels are made at once but reset later, a few a frame through
    // BuildPendingPanels, or when GetState hands one out before its turn (so a state is always
    // reset before it first runs).
    void DeferPanelBuilding(bool defer) { m_deferPanels = defer; }
    // Builds up to count waiting states in registration order (one step of a state that builds
    // in steps, IStepwisePanels, counts as one); how many still wait after.
    int BuildPendingPanels(int count);
    // Builds waiting states (or their steps) in registration order while the work clock
    // (platform::WorkClock) reads less than budgetMs past startMs: none is started once the
    // frame is over its budget. How many still wait after.
    int BuildPendingPanelsWithin(std::uint32_t startMs, std::uint32_t budgetMs);
    int PendingPanelCount() const { return m_pendingPanels.Waiting(); }

    // Not owned; the world's battle data.
    void SetBattleData(IBattleData* data) { m_battleData = data; }
    IBattleData* BattleData() const { return m_battleData; }

protected:
    std::map<int, orvascoEngine::ref_ptr<IGuiContainer>> m_states;

private:
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    // Puts id's state in line to be reset later, under its id.
    void PostPanels(int id);
    // One run of a waiting state: its next step (begun is set once its steps have begun), or
    // its whole reset.
    Ran BuildPanelsStep(int id, bool& begun);
    // The rest of a waiting state at once: the steps still to come once begun, else the reset.
    void FinishPanels(int id, bool begun);

    IBattleData* m_battleData = nullptr;
    bool m_deferPanels = false;
    // The states waiting for their panels, named by id, in registration order.
    orvascoEngine::CFrameWorkQueue m_pendingPanels;
    CSlgSceneContext* m_panelContext = nullptr;  // the context the waiting states are reset on
};

// The table of a factory id: the map services' variant for ids 0..2 when they make one, else the
// base table. The caller owns it.
std::unique_ptr<CSlgStateTable> CreateSlgStateTable(int factoryId, CSlgWorld& world);

} // namespace VDR
