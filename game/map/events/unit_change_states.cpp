#include "game/map/events/unit_change_states.h"

#include <algorithm>

#include "game/data/weapon.h"
#include "game/map/clip_state.h"
#include "game/map/map_services.h"
#include "game/map/map_unit.h"
#include "game/map/map_view.h"
#include "game/map/weapon_modifiers.h"
#include "game/map/world.h"

namespace VDR {

namespace {

constexpr const char* kExitClips[2] = {"BOM", "EXIT"};
// The clip's first-layer keyframe during which the unit's sprite is hidden.
constexpr int kHideStates[2] = {3, 2};

void SetFrameSkip(CSlgWorld* world, int flag)
{
    if (world && world->services)
        world->services->SetFrameSkip(flag);
}

void RankByPower(CSlgWorld& world, const std::vector<std::int32_t>& ids, int kind)
{
    std::vector<CWeapon*> list;
    for (std::int32_t id : ids)
        if (CWeapon* w = world.FindWeapon(id); w && w->definition.kind == kind)
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(),
                     [](const CWeapon* a, const CWeapon* b) { return a->definition.power < b->definition.power; });
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->rank = static_cast<std::int32_t>(i);
}

struct SpriteSlot {
    IGuiContainer* holder = nullptr;
    int key = -1;
    CGuiObject* sprite = nullptr;
};

SpriteSlot FindUnitSprite(CSlgWorld& world, const CMapUnit& unit, CMapCell* cell)
{
    if (CGuiObject* sprite = cell->FindChild(CMapCell::kUnitLayer))
        return {cell, CMapCell::kUnitLayer, sprite};
    auto* pictures = world.ownScene ? dynamic_cast<IGuiContainer*>(world.ownScene->FindChild(0)) : nullptr;
    CGuiObject* sprite = pictures ? pictures->FindChild(unit.id) : nullptr;
    return sprite ? SpriteSlot{pictures, unit.id, sprite} : SpriteSlot{};
}

} // namespace

void CreateUnitWeapons(CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(world.GetVariable(world_var::kTargetUnit));
    if (!unit || unit->hasWeapons)
        return;
    const int first = world.GetVariable(world_var::kNextWeaponId);
    const WeaponRuleSources sources{world.databases.progress, world.databases.items, world.databases.characters};
    for (std::int32_t definitionId : std::vector<std::int32_t>(unit->status.weaponIds)) {
        const int id = world.GetVariable(world_var::kNextWeaponId);
        const CWeaponInfo* info = world.databases.weapons ? world.databases.weapons->Find(definitionId) : nullptr;
        const int kind = info ? info->kind : -1;
        if (info && kind >= weapon_kind::FIGHT && kind <= weapon_kind::REFILL) {
            std::unique_ptr<CWeapon> weapon = CreateWeapon(kind);
            weapon->definitionId = definitionId;
            weapon->definition = *info;
            if (kind == weapon_kind::CURE)
                unit->status.cureWeaponId = id;
            else if (kind == weapon_kind::REFILL)
                unit->status.refillWeaponId = id;
            if (auto* collab = dynamic_cast<CCollabWeapon*>(weapon.get())) {
                collab->partners.insert(unit->id);
                world.AddWeapon(id, std::move(weapon));
                EvaluateCollabPartners(unit, *collab, &world, sources);
            } else {
                ApplyWeaponBattleModifiers(*weapon, unit, &world, false, sources);
                world.AddWeapon(id, std::move(weapon));
            }
        }
        world.SetVariable(world_var::kNextWeaponId, id + 1);
    }
    std::vector<std::int32_t> made;
    for (int id = first; id < world.GetVariable(world_var::kNextWeaponId); ++id)
        made.push_back(id);
    unit->status.weaponIds = made;
    RankByPower(world, made, weapon_kind::FIGHT);
    RankByPower(world, made, weapon_kind::MAGIC);
    unit->hasWeapons = 1;
}

void CDeleteUnitState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        world->DeleteUnit(world->GetVariable(world_var::kTargetUnit));
    ReturnState();
}

void CMakeWeaponsState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        CreateUnitWeapons(*world);
    ReturnState();
}

CUnitExitState::CUnitExitState() = default;

CUnitExitState::~CUnitExitState()
{
    delete m_clips[0];
    delete m_clips[1];
}

void CUnitExitState::Reset(CSceneContext& ctx)
{
    if (m_made)
        return;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    m_made = true;
    for (int kind : {0, 1}) {
        m_clips[kind] = CreateClipStateByName(world->symbols, kExitClips[kind]);
        if (m_clips[kind]) {
            m_clips[kind]->SetX(32);
            m_clips[kind]->SetY(16);
        }
    }
}

void CUnitExitState::OnInit(CSceneContext& ctx)
{
    Reset(ctx);
    for (CClipState* clip : m_clips)
        if (clip) {
            clip->Reset(ctx);
            clip->SetVisible(false);
            clip->SetParentPointer(nullptr);
        }
    const int kind = ctx.TopValue();
    ctx.PopValue();
    m_kind = kind == 0 || kind == 1 ? kind : -1;
    m_cell = -1;
    m_holder = nullptr;
    m_sprite = nullptr;
    SetState(1);

    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(world->GetVariable(world_var::kTargetUnit)) : nullptr;
    CMapCell* cell = unit ? world->GetCell(unit->placement.cell) : nullptr;
    const SpriteSlot slot = cell ? FindUnitSprite(*world, *unit, cell) : SpriteSlot{};
    CGuiObject* sprite = slot.sprite;
    if (!sprite)
        return;
    m_cell = unit->placement.cell;
    m_holder = slot.holder;
    m_spriteKey = slot.key;
    m_sprite = sprite;
    if (world->map)
        world->map->CenterOnCell(m_cell);
    if (CClipState* clip = Current()) {
        clip->SetParentPointer(sprite);
        clip->SetVisible(true);
        SetState(0);
    } else if (m_kind >= 0) {
        // The clip is missing: it counts as played out, so the unit goes at once.
        SetState(1);
    }
    unit->placement.cell = -1;
    SetFrameSkip(world, -1);
}

void CUnitExitState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case 0: {
        CClipState* clip = Current();
        CMovieLayer* first = clip && clip->LayerCount() > 0 ? clip->GetLayer(0) : nullptr;
        if (first && m_sprite && first->GetState() == kHideStates[m_kind])
            m_sprite->SetVisible(false);
        else if (!clip || clip->HasPlayedOut())
            SetState(1);
        break;
    }
    case 1:
        if (CClipState* clip = Current())
            clip->SetParentPointer(nullptr);
        if (CMapCell* cell = world && m_cell >= 0 ? world->GetCell(m_cell) : nullptr) {
            if (m_holder == cell) {
                cell->ClearUnit();
            } else {
                if (m_holder && m_holder->FindChild(m_spriteKey) == m_sprite)
                    m_holder->DeleteChild(m_spriteKey);
                cell->unitId = -1;
            }
        }
        m_holder = nullptr;
        m_sprite = nullptr;
        m_cell = -1;
        if (world) {
            world->SetVariable(world_var::kTargetUnit, -1);
            world->SetVariable(world_var::kCursorCell, -1);
        }
        SetState(2);
        ReturnState();
        SetFrameSkip(world, 1);
        break;
    default:
        break;
    }
}

void CUnitExitState::RunCurrent(CSceneContext& ctx)
{
    if (CClipState* clip = Current(); clip && GetState() == 0)
        clip->Process(ctx);
}

void CUnitExitState::UpdateChildren(CSceneContext& ctx) { RunCurrent(ctx); }
void CUnitExitState::DrawChildren(CSceneContext& ctx) { RunCurrent(ctx); }

} // namespace VDR
