#include "game/map/states/state_table.h"

#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

// Every built-in state RegisterStates makes, in the order it makes them, with what it does
// with the state then: the states that build panels are reset (or left waiting for it).
struct Registration {
    int id;
    bool resets;
};

constexpr bool kResets = true;
constexpr bool kKept = false;

const std::vector<Registration>& Registrations()
{
    using namespace map_state;
    static const std::vector<Registration> rows = {
        {kTop, kKept}, {kContinueStart, kKept}, {kBattleLoop, kResets}, {kPlayerPhase, kResets},
        {kAiPhase, kKept}, {kCharaMenu, kResets}, {kTurnMenu, kResets}, {kStatusPanel, kResets},
        {kPhaseChange, kResets}, {kOptions, kResets}, {kSaveLoad, kResets}, {kSystemMenu, kResets},
        {kMoveCommand, kKept}, {kComputerMove, kKept}, {kMoveArea, kKept}, {kMoveSelect, kResets},
        {kRoute, kKept}, {kMoveAnim, kResets}, {kAttackCommand, kKept}, {kComputerAttack, kKept},
        {kWeaponSelect, kResets}, {kMoveRange, kResets}, {kTargetSelect, kResets}, {kAttackCheck, kResets},
        {kBattleShow, kResets}, {kBattleApply, kKept}, {kAttackDel, kKept}, {kBattleResult, kResets},
        {kMapWeapon, kKept}, {kMapWeaponArea, kResets}, {kMapWeaponStart, kResets}, {kSpiritFlow, kKept},
        {kSpiritCommand, kResets}, {kSpiritTarget, kResets}, {kSpiritUse, kResets}, {kItemFlow, kKept},
        {kItemCommand, kResets}, {kItemUse, kResets}, {kCureCommand, kKept}, {kRefillCommand, kKept},
        {kRefill, kKept}, {kUnitStatus, kResets}, {kLoveCommand, kKept}, {kEndOfAction, kKept},
        {kDemoOff, kResets}, {kMapResult, kResets}, {kAnnounce, kResets}, {kSortie, kResets},
        {kArrival, kKept}, {kRemoval, kKept}, {kUnitSwap, kKept}, {kArrivalCutIn, kResets}, {kExit, kResets},
        {kCreateWeapons, kKept}, {kUnitList, kResets}, {kSpiritSearch, kResets}, {kPenalty, kResets},
        {kWaitInput, kKept}, {kWaitCallback, kKept}, {kSoundEffect, kKept}, {kEffectWait, kKept},
        {kScriptedBattle, kKept}, {kWaitFrames, kKept}, {kMessageHistory, kResets}, {kPointerGlide, kKept},
        {kViewScroll, kKept}};
    return rows;
}

// Most states live in libraries above this one: the world's services make each from its row of
// the map's state list (game/map/events/map_state_list.h).
ref_ptr<IGuiContainer> MadeState(int id, CSlgWorld& world)
{
    return world.services ? world.services->CreateState(id, world) : ref_ptr<IGuiContainer>();
}

} // namespace

CSlgStateTable::~CSlgStateTable()
{
    // States go in id order while the table (their factory) still exists.
    while (!m_states.empty()) {
        auto it = m_states.begin();
        ref_ptr<IGuiContainer> state = it->second;
        m_states.erase(it);
        state.Release();
    }
}

const std::vector<int>& CSlgStateTable::RegistrationOrder()
{
    static const std::vector<int> order = [] {
        std::vector<int> ids;
        for (const Registration& r : Registrations())
            ids.push_back(r.id);
        return ids;
    }();
    return order;
}

const std::vector<int>& CSlgStateTable::EventRegistrationOrder()
{
    using namespace map_state;
    static const std::vector<int> order = {
        kVictoryCheck, kSlgStartEvent, kSlgEndEvent, kPhaseStartEvent, kPhaseEndEvent, kBattleStartEvent,
        kBattleEndEvent, kCharaEndEvent, kLoveStartEvent};
    return order;
}

bool CSlgStateTable::BuildsPanels(int id)
{
    for (const Registration& r : Registrations())
        if (r.id == id)
            return r.resets;
    return false;
}

ref_ptr<IGuiContainer> CSlgStateTable::GetState(int id)
{
    if (id >= 0 && id <= map_state::kLastBuiltIn) {
        m_pendingPanels.Hurry(id);
        return m_states[id];
    }
    return CreateScriptState(id);
}

ref_ptr<IGuiContainer> CSlgStateTable::CreateScriptState(int id)
{
    CCommandList* list = m_battleData ? m_battleData->GetFunction(id) : nullptr;
    ref_ptr<CCommandList> listRef;
    if (list) {
        listRef.Reset(list);
    } else {
        // No data at all: a function that only returns.
        listRef = orvascoEngine::make_ref<CCommandList>();
        listRef->Append(new CReturnCommand());
    }
    auto player = orvascoEngine::make_ref<CScriptPlayer>();
    player->SetCommandList(listRef);
    return player;
}

void CSlgStateTable::RegisterStates(CSlgSceneContext& ctx)
{
    CSlgWorld& world = ctx.world;
    m_panelContext = &ctx;
    for (const Registration& r : Registrations()) {
        ref_ptr<IGuiContainer> state = MadeState(r.id, world);
        Insert(r.id, state);
        if (state && r.resets) {
            if (m_deferPanels)
                PostPanels(r.id);
            else
                state->Reset(ctx);
        }
    }
}

void CSlgStateTable::PostPanels(int id)
{
    auto begun = std::make_shared<bool>(false);
    m_pendingPanels.Post([this, id, begun] { return BuildPanelsStep(id, *begun); }, id,
                         [this, id, begun] { FinishPanels(id, *begun); });
}

int CSlgStateTable::BuildPendingPanels(int count) { return m_pendingPanels.Run(count); }

int CSlgStateTable::BuildPendingPanelsWithin(std::uint32_t startMs, std::uint32_t budgetMs)
{
    return m_pendingPanels.RunWithin(startMs, budgetMs);
}

CSlgStateTable::Ran CSlgStateTable::BuildPanelsStep(int id, bool& begun)
{
    // Held: a panel's handler may replace the table's entry while the state builds.
    ref_ptr<IGuiContainer> state = m_states[id];
    auto* stepwise = dynamic_cast<IStepwisePanels*>(state.get());
    if (!stepwise || !m_panelContext) {
        // Out of line before the reset, as a hurry takes it: asked for while it resets, the
        // state is not reset again.
        m_pendingPanels.Cancel(id);
        FinishPanels(id, false);
        return Ran::kDone;
    }
    if (!begun) {
        begun = true;
        stepwise->BeginPanels(*m_panelContext);
    }
    return stepwise->BuildPanelsStep(*m_panelContext) ? Ran::kMore : Ran::kDone;
}

void CSlgStateTable::FinishPanels(int id, bool begun)
{
    // Held: a panel's handler may replace the table's entry while the state builds.
    ref_ptr<IGuiContainer> state = m_states[id];
    if (!state || !m_panelContext)
        return;
    auto* stepwise = dynamic_cast<IStepwisePanels*>(state.get());
    if (stepwise && begun) {
        while (stepwise->BuildPanelsStep(*m_panelContext)) {
        }
        return;
    }
    state->Reset(*m_panelContext);
}

void CSlgStateTable::RegisterEventStates(CSlgSceneContext& ctx)
{
    for (int id : EventRegistrationOrder())
        Insert(id, MadeState(id, ctx.world));
}

bool CSlgStateTable::CanCreate(int type) const
{
    if (type >= 0 && type <= map_state::kLastBuiltIn)
        return Find(type) != nullptr;
    return true;
}

void CSlgStateTable::Insert(int id, const ref_ptr<IGuiContainer>& state)
{
    // A state filed over a waiting one is its filer's to reset.
    m_pendingPanels.Cancel(id);
    m_states[id] = state;
}

IGuiContainer* CSlgStateTable::Find(int id) const
{
    auto it = m_states.find(id);
    return it == m_states.end() ? nullptr : it->second.get();
}

std::unique_ptr<CSlgStateTable> CreateSlgStateTable(int factoryId, CSlgWorld& world)
{
    std::unique_ptr<CSlgStateTable> table;
    if (factoryId >= 0 && factoryId <= 2 && world.services)
        table = world.services->CreateStateTable(factoryId);
    if (!table)
        table = std::make_unique<CSlgStateTable>();
    table->SetBattleData(world.BattleData());
    return table;
}

} // namespace VDR
