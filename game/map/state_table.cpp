/*
 * Keeps the map's state objects by id and hands them out. Registration creates them in a fixed
 * order and either builds their panels at once or queues the ids, so that the work can be spread
 * over steps or a time budget. A request for a state first finishes the panels still queued for
 * it; an id outside the built-in range gets a fresh script player, which is not kept in the table.
 * The table, the queue and the id in mid-build have to agree, which is why new entries go through
 * Insert.
 */
#include "game/map/state_table.h"

#include <algorithm>

#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/battle_data.h"
#include "game/map/map_services.h"
#include "game/map/state_stack.h"
#include "game/map/world.h"
#include "platform/clock.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

std::vector<int> MakeRegistrationOrder()
{
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 39, 51, 40, 48, 49, 50};
    for (int id = 6; id <= 34; ++id)
        order.push_back(id);
    for (int id : {35, 36, 37, 38, 41, 43, 54, 55, 56, 57, 58, 59, 60, 45, 46, 69, 61, 62, 63, 65, 66, 67, 68, 71, 72})
        order.push_back(id);
    return order;
}

} // namespace

CSlgStateTable::~CSlgStateTable()
{
    // States go in id order while the table (their factory) still exists.
    while (!m_states.empty()) {
        auto it = m_states.begin();
        ref_ptr<IGuiContainer> state = it->second;
        // The local reference holds the state past the erase, so the release below finds the entry
        // already gone from the table.
        m_states.erase(it);
        state.Release();
    }
}

const std::vector<int>& CSlgStateTable::RegistrationOrder()
{
    static const std::vector<int> order = MakeRegistrationOrder();
    return order;
}

const std::vector<int>& CSlgStateTable::EventRegistrationOrder()
{
    static const std::vector<int> order = {42, 73, 74, 75, 76, 78, 79, 77, 80};
    return order;
}

bool CSlgStateTable::BuildsPanels(int id)
{
    switch (id) {
    case 2: case 3: case 5: case 9: case 11: case 14: case 15: case 16: case 17: case 18: case 21: case 23:
    case 24: case 26: case 27: case 28: case 30: case 31: case 35: case 38: case 39: case 40: case 41:
    case 43: case 45: case 46: case 48: case 49: case 50: case 51: case 54: case 58: case 59: case 68:
    case 69:
        return true;
    default:
        return false;
    }
}

ref_ptr<IGuiContainer> CSlgStateTable::GetState(int id)
{
    if (id >= 0 && id <= map_state::kLastBuiltIn) {
        // Comes before the lookup, which would otherwise hand out a state whose panels are still
        // queued. An id in range that was not registered yields an empty reference.
        BuildPanelsOf(id);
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

void CSlgStateTable::RegisterStates(CSlgWorld& world)
{
    m_panelWorld = &world;
    for (int id : RegistrationOrder()) {
        ref_ptr<IGuiContainer> state = CreateCoreState(id, world);
        if (!state && world.services)
            state = world.services->CreateState(id, world);
        // Insert strikes the id from the pending queue, so it has to run before the push below;
        // the other way round the id would be queued and dropped again.
        Insert(id, state);
        if (state && BuildsPanels(id)) {
            if (m_deferPanels)
                m_pendingPanels.push_back(id);
            else
                state->Reset(world);
        }
    }
}

// Counts steps, not states: a stepwise state stays at the front until its last step, so a count of
// 3 may go entirely into one state.
int CSlgStateTable::BuildPendingPanels(int count)
{
    for (; count > 0 && !m_pendingPanels.empty(); --count)
        BuildPendingStep();
    return PendingPanelCount();
}

void CSlgStateTable::BuildPendingStep()
{
    const int id = m_pendingPanels.front();
    // Held: a panel's handler may replace the table's entry while the state builds.
    ref_ptr<IGuiContainer> state = m_states[id];
    auto* stepwise = dynamic_cast<IStepwisePanels*>(state.get());
    if (!stepwise || !m_panelWorld) {
        BuildPanelsOf(id);
        return;
    }
    // BeginPanels runs once per build; on later steps m_steppingId already equals the id and the
    // build goes on where it stopped.
    if (m_steppingId != id) {
        m_steppingId = id;
        stepwise->BeginPanels(*m_panelWorld);
    }
    if (stepwise->BuildPanelsStep(*m_panelWorld))
        return;
    m_steppingId = -1;
    m_pendingPanels.erase(std::remove(m_pendingPanels.begin(), m_pendingPanels.end(), id), m_pendingPanels.end());
}

// The budget is checked between steps, so a step begun at 7 ms of 8 still runs to its end. A
// budget of 0 builds nothing.
int CSlgStateTable::BuildPendingPanelsWithin(std::uint32_t startMs, std::uint32_t budgetMs)
{
    platform::IClock& clock = platform::WorkClock();
    // Unsigned: the clock may wrap between the start and now.
    while (!m_pendingPanels.empty() && clock.NowMs() - startMs < budgetMs)
        BuildPendingStep();
    return PendingPanelCount();
}

void CSlgStateTable::BuildPanelsOf(int id)
{
    auto it = std::find(m_pendingPanels.begin(), m_pendingPanels.end(), id);
    if (it == m_pendingPanels.end())
        return;
    // Off the queue before building, so a request for the same id during the build does not start
    // it again.
    m_pendingPanels.erase(it);
    // Held: a panel's handler may replace the table's entry while the state builds.
    ref_ptr<IGuiContainer> state = m_states[id];
    if (!state || !m_panelWorld)
        return;
    auto* stepwise = dynamic_cast<IStepwisePanels*>(state.get());
    // A build already begun is run to its end; Reset would start it over.
    if (stepwise && m_steppingId == id) {
        m_steppingId = -1;
        while (stepwise->BuildPanelsStep(*m_panelWorld)) {
        }
        return;
    }
    state->Reset(*m_panelWorld);
}

void CSlgStateTable::RegisterEventStates(CSlgWorld& world)
{
    for (int id : EventRegistrationOrder())
        Insert(id, CreateEventState(id, world));
}

bool CSlgStateTable::CanCreate(int type) const
{
    // Find, unlike GetState, builds no panels. Ids outside the range pass because
    // CreateScriptState makes a player even without data.
    if (type >= 0 && type <= map_state::kLastBuiltIn)
        return Find(type) != nullptr;
    return true;
}

void CSlgStateTable::Insert(int id, const ref_ptr<IGuiContainer>& state)
{
    // A state filed over a waiting one is its filer's to reset.
    m_pendingPanels.erase(std::remove(m_pendingPanels.begin(), m_pendingPanels.end(), id), m_pendingPanels.end());
    if (m_steppingId == id)
        m_steppingId = -1;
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
    // Set for either kind of table: CreateScriptState looks up its functions there.
    table->SetBattleData(world.BattleData());
    return table;
}

} // namespace VDR
