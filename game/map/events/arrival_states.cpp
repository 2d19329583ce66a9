/*
 * Brings units onto the map in two separate steps: one state creates a unit and adds it to the
 * world without a cell, the other places the target unit on a free cell, builds its sprite and
 * plays an optional cut-in. Placement does nearly all its work on entry; the updates then only
 * wait for the clip to reveal the sprite and clear up. Clips belong to the cut-in base and outlive
 * a single arrival, while the sprite is handed to the map cell and only pointed to from here.
 */
#include "game/map/events/arrival_states.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "game/gui/symbol_manager.h"
#include "game/map/states/event_arguments.h"
#include "game/map/states/clip_state.h"
#include "game/map/world/cell_walk.h"
#include "game/map/command/deploy_unit.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "game/map/script/script_keywords.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A unit's arrival counts its side as it is made, and its facing, the direction from its
// reference and its cut-in as it is placed.
VDR_KEYWORD_FAMILY(g_unitSideWords, KeywordGroup::MapAi, "unit side", UnitSideKeywords);
VDR_KEYWORD_FAMILY(g_cutInWords, KeywordGroup::MapAi, "arrival cut-in", ArrivalCutInKeywords);

constexpr int kArrivalRunning = 0, kArrivalEnding = 1, kArrivalDone = 2;

bool IsOccupied(const CMapCell& cell)
{
    // Either sign is enough: a picture on the unit layer blocks the cell even when no unit id is
    // recorded, and the other way round.
    return cell.FindChild(CMapCell::kUnitLayer) != nullptr || cell.UnitId() >= 0;
}

} // namespace

void GiveUnitMapSymbols(CMapUnit& unit, CSlgWorld& world)
{
    if (unit.mapSymbols && unit.mapSymbols->IsLoaded())
        return;
    const int sharer = world.FindUnitIdByName(unit.status.mapFile, unit.side);
    // The lookup may return this very unit, which has nothing to share; that case, like a sharer
    // without symbols, falls through to loading the map file.
    if (const CMapUnit* other = world.FindUnit(sharer); other && other != &unit && other->mapSymbols) {
        unit.mapSymbols = other->mapSymbols;
        return;
    }
    if (!unit.status.mapFile.empty())
        unit.LoadMapSymbols(unit.status.mapFile);
}

void CCreateUnitState::OnInit(CSceneContext& ctx)
{
    // A short stack is consumed without creating anything.
    const std::optional<CreateUnitArguments> args = CreateUnitArguments::Pop(ctx);
    if (!args)
        return;
    CSlgWorld* world = AsWorld(ctx);
    // An id already in use leaves the existing unit untouched; the arguments have been taken off
    // the stack by then all the same.
    if (!world || world->FindUnit(args->unitId))
        return;
    auto unit = std::make_unique<CMapUnit>();
    const std::string addedAt = world->BattleData() ? world->BattleData()->WhereUnitIsAdded(args->unitId, args->chara)
                                                    : std::string();
    // The unit is still owned locally here, so a failed deployment discards it and the world never
    // sees it.
    if (DeployUnit(args->chara, args->unitId, args->side, args->train, args->aiType, args->params, *unit, *world,
                   addedAt) != deploy_result::kOk)
        return;
    VDR_KEYWORD_HIT(g_unitSideWords, args->side);
    world->AddUnit(args->unitId, std::move(unit), true);
}

void CCreateUnitState::Update(CSceneContext&) { ReturnState(); }

int FindArrivalCell(const CSlgWorld& world, int start)
{
    const CMapCell* first = DrawnCell(world, start);
    if (!first)
        return -1;
    if (!IsOccupied(*first))
        return start;
    // Breadth first through occupied cells to the first with a free neighbour.
    int found = -1;
    CellWalkRules rules;
    rules.breadthFirst = true;
    // The walk needs no occupancy test of its own: start is occupied, and a cell with a free
    // neighbour stops the walk, so it spreads through occupied cells only.
    WalkCells(
        world.CellCount(), {{start}}, rules, CellLinksOf(world),
        [&](int, int, int to, std::int64_t) -> std::int64_t { return DrawnCell(world, to) ? 1 : -1; },
        [&](int index, std::int64_t, int) {
            const CMapCell* cell = DrawnCell(world, index);
            const CMapCell* choice = nullptr;
            for (int next : cell->Model().terrain.links) {
                const CMapCell* neighbour = DrawnCell(world, next);
                // Only the height of the current choice is tested, against the expanded cell. With
                // the cell at height 2 and free neighbours of heights 5, 1 and 4 in link order, 5
                // is taken first, gives way to 1 because 5 > 2, and 1 then stays because it is not
                // above 2.
                if (neighbour && !IsOccupied(*neighbour) && (!choice || choice->Model().terrain.height > cell->Model().terrain.height))
                    choice = neighbour;
            }
            if (!choice)
                return CellVisit::kGoOn;
            found = choice->index;
            return CellVisit::kStop;
        });
    return found;
}

CArrivalCutIn::CArrivalCutIn() = default;

CArrivalCutIn::~CArrivalCutIn()
{
    // The clips are raw pointers owned by this object, and kinds that were never made are null,
    // which delete accepts.
    for (CClipState*& clip : m_clips) {
        delete clip;
        clip = nullptr;
    }
}

const char* CArrivalCutIn::ClipName(int kind)
{
    static const char* const kNames[kKinds] = {"ARIVE", "ARIVE_BOSS", "ARIVE_DUSKMARA"};
    return kind >= 0 && kind < kKinds ? kNames[kind] : nullptr;
}

CClipState* CArrivalCutIn::ClipOfKind(int kind, CSceneContext& ctx)
{
    if (kind < 0 || kind >= kKinds)
        return nullptr;
    if (!m_asked[kind]) {
        CSlgWorld* world = AsWorld(ctx);
        // Marked as asked only when there was a world to ask. A clip the symbols lack is therefore
        // not looked up again, while a call without a world can be repeated later.
        m_asked[kind] = world != nullptr;
        m_clips[kind] = world ? CreateClipStateByName(world->symbols, ClipName(kind)) : nullptr;
        if (m_clips[kind]) {
            m_clips[kind]->SetX(32);
            m_clips[kind]->SetY(16);
        }
    }
    return m_clips[kind];
}

void CArrivalCutIn::CollectPictureSteps(CSlgSceneContext& ctx, std::vector<std::function<void()>>* steps)
{
    // Each step holds this object and the context by reference, so both must still exist when the
    // steps run; kind is copied, so each step keeps its own number.
    for (int kind = 0; kind < kKinds; ++kind)
        steps->push_back([this, &ctx, kind] { ClipOfKind(kind, ctx); });
}

void CArrivalCutIn::RunClip(CSceneContext& ctx)
{
    if (CClipState* clip = Clip(m_kind); clip && GetState() == kArrivalRunning)
        clip->Process(ctx);
}

void CArrivalState::Reset(CSceneContext&)
{
    m_revealStates[0] = 2;
    m_revealStates[1] = 1;
    m_revealStates[2] = 2;
}

void CArrivalState::OnInit(CSceneContext& ctx)
{
    // A clip kept from an earlier arrival must let go of its old cell before m_kind is
    // overwritten, since m_kind is what finds it.
    if (CClipState* clip = Clip(m_kind))
        clip->SetParentPointer(nullptr);
    m_kind = -1;
    m_sprite = nullptr;
    m_cell = -1;
    // Ending is the default, so each early return below still leads to the clean-up on the next
    // update; only a started clip changes it to running.
    SetState(kArrivalEnding);

    const PlaceUnitArguments args = PlaceUnitArguments::Pop(ctx);
    const int kind = args.cutIn;
    const int facing = args.facing;
    const int flag = args.referenceFlag;
    const int direction = args.direction;
    const int reference = args.referenceId;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    int start = world->CursorCell();
    if (flag != 0) {
        const CMapUnit* ref = world->FindUnit(reference);
        const CMapCell* refCell = ref ? DrawnCell(*world, ref->placement.cell) : nullptr;
        start = refCell ? refCell->index : -1;
        // The neighbour is used only if it exists. With direction 2, start becomes links[2] when
        // that cell is drawn, and otherwise stays the reference unit's own cell, from which the
        // search spreads outwards.
        if (refCell && direction >= 0 && direction < 4 && DrawnCell(*world, refCell->Model().terrain.links[direction]))
            start = refCell->Model().terrain.links[direction];
    }
    CMapUnit* unit = world->FindUnit(world->TargetUnitId());
    if (!unit)
        return;
    unit->PhaseStartUpkeep(world, true, false);

    // The search runs before the unit's old cell is cleared, so a cell that still shows this unit
    // counts as occupied.
    const int cell = FindArrivalCell(*world, start);
    // A unit that stood somewhere before leaves that cell's picture behind it.
    if (CMapCell* old = DrawnCell(*world, unit->placement.cell);
        old && UnitIdOfLayerObject(old->FindChild(CMapCell::kUnitLayer)) == unit->id) {
        old->ClearUnit();
    }
    // Stored even when it is -1, which records the unit as off the map after its old picture has
    // been removed.
    unit->placement.cell = cell;
    if (cell < 0)
        return;
    unit->placement.actionState = unit_state::kBefore;
    VDR_KEYWORD_HIT(g_directionWords, facing);
    if (flag != 0)
        VDR_KEYWORD_HIT(g_directionWords, direction);
    VDR_KEYWORD_HIT(g_cutInWords, KeywordPairIndex(ArrivalCutInKeywords, kind));
    unit->placement.facing = facing;
    unit->placement.revealed = unit->side == unit_side::kPlayer ? 1 : 0;
    if (unit->side == unit_side::kEnemy) {
        world->SetEnemyArrived(true);
    } else if (unit->side == unit_side::kPlayer && unit->ai && unit->ai->IsComputer()) {
        auto& list = world->computerPlayerIds;
        // A unit can arrive more than once, so the search above keeps its id from being listed
        // twice.
        if (std::find(list.begin(), list.end(), unit->id) == list.end())
            list.push_back(unit->id);
    }
    // Symbols have to be in place before the sprite is built, because the sprite takes the unit's
    // own symbols and falls back on the world's when there are none.
    GiveUnitMapSymbols(*unit, *world);
    m_sprite = BuildUnitSprite(*unit, cell, *world);
    m_cell = cell;

    CClipState* clip = kind >= 0 && kind < kKinds ? ClipOfKind(kind, ctx) : nullptr;
    // Without a clip the sprite stays visible from the start and the state ends on the next
    // update. With one, the sprite is hidden until the reveal.
    if (clip && m_sprite) {
        m_kind = kind;
        m_sprite->SetVisible(false);
        clip->SetParentPointer(DrawnCell(*world, cell));
        clip->Reset(ctx);
        clip->SetVisible(true);
        SetState(kArrivalRunning);
    }
    if (world->map)
        world->map->CenterOnCell(cell);
    if (world->services)
        world->services->NoteArrival(unit->status.id);
    SetWorldFrameSkip(world, -1);
}

void CArrivalState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kArrivalRunning: {
        CClipState* clip = Clip(m_kind);
        CMovieLayer* first = clip && clip->LayerCount() > 0 ? clip->GetLayer(0) : nullptr;
        CGuiObject* sprite = LiveSprite(world);
        // Compares the clip's first layer with the reveal state of its kind: kind 1 shows the unit
        // at layer state 1, kinds 0 and 2 at state 2. A non-null clip implies that m_kind is a
        // valid index.
        if (first && first->GetState() == m_revealStates[m_kind]) {
            if (sprite)
                sprite->SetVisible(true);
        } else if (!clip || clip->HasPlayedOut()) {
            // A reveal the clip never reached still shows the unit.
            if (sprite)
                sprite->SetVisible(true);
            SetState(kArrivalEnding);
        }
        break;
    }
    case kArrivalEnding:
        if (CClipState* clip = Clip(m_kind)) {
            // The clip is kept for later arrivals, so it must not go on pointing at this cell.
            clip->SetParentPointer(nullptr);
            clip->SetVisible(false);
        }
        m_sprite = nullptr;
        m_cell = -1;
        if (world) {
            world->SetTargetUnitId(-1);
            world->SetCursorCell(-1);
        }
        // Set before returning, so that a further update falls into the default case and does not
        // clear the variables again.
        SetState(kArrivalDone);
        ReturnState();
        if (world)
            SetWorldFrameSkip(world, -1);
        break;
    default:
        break;
    }
}

CGuiObject* CArrivalState::LiveSprite(CSlgWorld* world) const
{
    const CMapCell* cell = world && m_sprite ? DrawnCell(*world, m_cell) : nullptr;
    // Compares addresses only, so a sprite that has been replaced on the cell is never
    // dereferenced through the stale pointer.
    return cell && cell->FindChild(CMapCell::kUnitLayer) == m_sprite ? m_sprite : nullptr;
}

CGuiObject* CArrivalState::BuildUnitSprite(CMapUnit& unit, int cell, CSlgWorld& world)
{
    CMapCell* target = DrawnCell(world, cell);
    if (!target)
        return nullptr;
    CSymbolManager* symbols = unit.mapSymbols ? unit.mapSymbols.get() : world.symbols;
    std::unique_ptr<CUnitSprite> sprite = VDR::BuildUnitSprite(unit, symbols);
    CGuiObject* raw = sprite.get();
    // Ownership passes to the cell here; the raw pointer returned is for showing and hiding the
    // sprite, not for deleting it.
    target->SetUnit(unit.id, sprite.release());
    return raw;
}

} // namespace VDR
