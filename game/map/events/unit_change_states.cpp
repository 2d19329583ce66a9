/*
 * Carries out the script's changes to units on the map: swapping a character, making weapons,
 * deleting a unit and playing its exit. A character change takes its unit id from the arguments
 * and does its work in OnInit, by copying the old unit's situation, deleting it and deploying the
 * new one under the same id. The other commands act on the world's target unit, which must be set
 * before they run. Deletion and weapon making happen in one Update, while an exit runs over
 * several, with a clip tied to the unit's sprite.
 */
#include "game/map/events/unit_change_states.h"

#include <algorithm>

#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/command/deploy_unit.h"
#include "game/map/states/event_arguments.h"
#include "game/map/events/arrival_states.h"
#include "game/map/states/slg_scene.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/states/clip_state.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/world/weapon_modifiers.h"
#include "game/map/world/world.h"
#include "game/map/script/script_keywords.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A character change counts its level mode, an exit its kind, as the change is made.
VDR_KEYWORD_FAMILY(g_levelModeWords, KeywordGroup::MapAi, "character change level", LevelModeKeywords);
VDR_KEYWORD_FAMILY(g_exitKindWords, KeywordGroup::MapAi, "unit exit", ExitKindKeywords);

// Indexed by exit kind, as is the table below: kind 0 plays BOM and hides the sprite at 3, kind 1
// plays EXIT and hides it at 2.
constexpr const char* kExitClips[2] = {"BOM", "EXIT"};
// The clip's first-layer keyframe during which the unit's sprite is hidden.
constexpr int kHideStates[2] = {3, 2};

// Gives the listed weapons of one kind their rank by power, 0 for the weakest. The sort is stable,
// so equal powers keep their order in ids: powers 3000, 1500 and 3000 get ranks 1, 0 and 2. Ids
// for which the world finds no weapon are passed over.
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

// The cell must not be null. A cell with nothing on its unit layer gives an empty slot, whose null
// sprite is what the caller tests.
SpriteSlot FindUnitSprite(CSlgWorld&, const CMapUnit&, CMapCell* cell)
{
    if (CGuiObject* sprite = cell->FindChild(CMapCell::kUnitLayer))
        return {cell, CMapCell::kUnitLayer, sprite};
    return {};
}

// The new unit's picture where the old one stood, on the cell's unit layer.
void RebuildUnitSprite(CMapUnit& unit, CSlgWorld& world)
{
    CMapCell* cell = DrawnCell(world, unit.placement.cell);
    if (!cell)
        return;
    // The unit's own symbols go before the world's, so they have to be given to the unit before
    // its sprite is built.
    CSymbolManager* symbols = unit.mapSymbols ? unit.mapSymbols.get() : world.symbols;
    // The release gives up ownership of the sprite, which passes to the cell.
    cell->SetUnit(unit.id, BuildUnitSprite(unit, symbols).release());
}

} // namespace

// Copies by value what a replacement unit takes over, since the old unit is deleted before the new
// one is deployed. A unit without AI leaves aiType and aiParams at their defaults.
CUnitSnapshot::CUnitSnapshot(const CMapUnit& unit)
    : unitId(unit.id), side(unit.side), trainRecord(unit.battleRecordIndex), morale(unit.status.morale),
      linkedUnits(unit.linkedUnits), level(unit.status.level)
{
    placement.cell = unit.placement.cell;
    placement.actionState = unit.placement.actionState;
    placement.facing = unit.placement.facing;
    placement.revealed = unit.placement.revealed;
    placement.pinch = unit.placement.pinch;
    std::copy(std::begin(unit.placement.commands), std::end(unit.placement.commands), placement.commands);
    if (unit.ai) {
        CAiParamRecord record;
        unit.ai->ExportParams(&record);
        aiType = record.type;
        aiParams = record.params;
    }
}

// Gives the average or the highest level of the player's units, and 0 for an empty list or another
// mode. The caller takes 0 as a sign to leave the level alone.
int PlayerLevelFigure(CSlgWorld& world, int mode)
{
    const std::vector<std::int32_t>& list = world.playerIds;
    if (list.empty() || (mode != level_mode::kAverage && mode != level_mode::kMaximum))
        return 0;
    // A 64-bit sum, so that adding many levels cannot overflow.
    std::int64_t sum = 0;
    int highest = 0;
    for (std::int32_t id : list) {
        const CMapUnit* unit = world.FindUnit(id);
        if (!unit || !unit->IsAlive())
            continue;
        sum += unit->status.level;
        highest = std::max(highest, static_cast<int>(unit->status.level));
    }
    if (mode == level_mode::kMaximum)
        return highest;
    // Units that are missing or not alive add nothing to the sum but still count in the divisor:
    // living units at 10 and 20 with a third one down give 30 / 3 = 10.
    return static_cast<int>(sum / static_cast<std::int64_t>(list.size()));
}

void CChangeCharaState::OnInit(CSceneContext& ctx)
{
    const ChangeCharaArguments args = ChangeCharaArguments::Pop(ctx);
    const int unitId = args.unitId;
    const int chara = args.chara;
    int train = args.train;
    const int mode = args.levelMode;
    const int offset = args.levelOffset;
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* old = world ? world->FindUnit(unitId) : nullptr;
    if (!old || !world->databases.characters || !world->databases.characters->Find(chara))
        return;
    VDR_KEYWORD_HIT(g_levelModeWords, mode);
    // The snapshot and oldChara are taken before DeleteUnit, and old is not read after it.
    const CUnitSnapshot snapshot(*old);
    const int oldChara = old->status.id;
    // A unit that had not acted stays so. One in another action state counts as having acted only
    // while its own side's phase runs; in the other side's phase the new unit starts fresh.
    int actionState = unit_state::kBefore;
    if (snapshot.placement.actionState != unit_state::kBefore)
        actionState = world->PhaseSide() == snapshot.side ? unit_state::kAfter : unit_state::kBefore;
    world->DeleteUnit(unitId);

    // A negative train names no battle-list record. The new unit then keeps the old one's record
    // if it had one, and otherwise the character's saved progress is handed over, with train -2
    // leaving the items behind.
    if (train < 0) {
        CProgressStore* progress = WorldProgress(*world);
        if (snapshot.trainRecord < 0) {
            // The character's progress moves on to the new character when it has none of its own.
            if (progress && !progress->GetRoster(chara, false)) {
                // A copy, so the values do not depend on the store while it creates the new record
                // and removes the old one.
                CRosterRecord handed = *progress->GetRoster(oldChara, true);
                if (train == -2)
                    handed.items.clear();
                CRosterRecord* record = progress->GetRoster(chara, true);
                *record = handed;
                // The assignment above also copied the old character's id, so the new one has to
                // be written after it.
                record->characterId = ResolveCharaAlias(chara);
                progress->RemoveRoster(oldChara);
            }
            train = -1;
        } else {
            train = snapshot.trainRecord;
        }
    } else {
        const CRosterRecord* found = world->FindCharaGrowth(train);
        if (!found) {
            if (IBattleData* data = world->BattleData())
                data->AddRoster(train, CRosterRecord());
            // Looked up again, because the record may just have been added.
            found = world->FindCharaGrowth(train);
        }
        const int figure = PlayerLevelFigure(*world, mode);
        if (found && figure != 0) {
            // The battle list's record itself keeps the raised level for later deployments.
            auto* record = const_cast<CRosterRecord*>(found);
            // Added in 64 bits so a large offset cannot overflow. The level is raised towards
            // figure + offset and capped at 99: a record at 12 with figure 20 becomes 17 for
            // offset -3, stays 12 for offset -15 and becomes 99 for offset 90.
            const std::int64_t wanted = static_cast<std::int64_t>(figure) + offset;
            record->level = static_cast<std::int32_t>(
                std::min<std::int64_t>(99, std::max<std::int64_t>(record->level, wanted)));
        }
    }

    auto unit = std::make_unique<CMapUnit>();
    if (DeployUnit(chara, unitId, snapshot.side, train, snapshot.aiType, snapshot.aiParams, *unit, *world) !=
        deploy_result::kOk)
        return;
    unit->placement.cell = snapshot.placement.cell;
    unit->placement.actionState = actionState;
    unit->placement.facing = snapshot.placement.facing;
    unit->placement.revealed = snapshot.placement.revealed;
    // Not taken from the snapshot: the new unit starts with pinch at 0.
    unit->placement.pinch = 0;
    std::copy(std::begin(snapshot.placement.commands), std::end(snapshot.placement.commands),
              unit->placement.commands);
    unit->linkedUnits = snapshot.linkedUnits;
    unit->status.morale = snapshot.morale;
    // Taken before the move, which leaves unit empty. The code below goes on using the object
    // through raw.
    CMapUnit* raw = unit.get();
    world->AddUnit(unitId, std::move(unit), !world->IsInSideList(raw, snapshot.side));
    // A level of -1 leaves the count alone, and so does the test for the defence skill below.
    if (int level = raw->status.GetSkillLevel(skill::BACKUPATTACK); level != -1)
        raw->status.supportAttacksLeft = level;
    if (int level = raw->status.GetSkillLevel(skill::BACKUPDEFENCE); level != -1)
        raw->status.supportDefencesLeft = level;
    // Must come before the sprite is rebuilt, which draws on the unit's map symbols when it has
    // them.
    GiveUnitMapSymbols(*raw, *world);
    RebuildUnitSprite(*raw, *world);
}

// The change is complete after OnInit, or was given up there, so the first Update returns in
// either case.
void CChangeCharaState::Update(CSceneContext&) { ReturnState(); }

// Replaces the target unit's weapon definition ids with the ids of weapons made from them. The
// hasWeapons flag keeps this to one run per unit, because a second would read the made ids as
// definition ids.
void CreateUnitWeapons(CSlgWorld& world)
{
    CMapUnit* unit = world.FindUnit(world.TargetUnitId());
    if (!unit || unit->hasWeapons)
        return;
    const int first = world.NextWeaponId();
    const WeaponRuleSources sources{world.databases.progress, world.databases.items, world.databases.characters};
    // Walks a copy of the list, so the loop does not depend on the unit's own list staying
    // unchanged while weapons are added and evaluated.
    for (std::int32_t definitionId : std::vector<std::int32_t>(unit->status.weaponIds)) {
        const int id = world.NextWeaponId();
        const CWeaponInfo* info = world.databases.weapons ? world.databases.weapons->Find(definitionId) : nullptr;
        const int kind = info ? info->kind : -1;
        // An unknown definition or a kind outside this range makes no weapon but still uses up an
        // id. With first at 40 and the second of three definitions unknown, weapons are made for
        // 40 and 42 and the unit's list becomes 40, 41, 42.
        if (info && kind >= weapon_kind::FIGHT && kind <= weapon_kind::REFILL) {
            std::unique_ptr<CWeapon> weapon = CreateWeapon(kind);
            weapon->definitionId = definitionId;
            weapon->definition = *info;
            // With several cure or refill weapons, the last one in the list is the one remembered.
            if (kind == weapon_kind::CURE)
                unit->status.cureWeaponId = id;
            else if (kind == weapon_kind::REFILL)
                unit->status.refillWeaponId = id;
            // A collab weapon has its owner among its partners and is in the world before the
            // partners are evaluated; other weapons get their modifiers before they are added.
            // Moving the pointer does not move the weapon, so collab still refers to it.
            if (auto* collab = dynamic_cast<CCollabWeapon*>(weapon.get())) {
                collab->partners.insert(unit->id);
                world.AddWeapon(id, std::move(weapon));
                EvaluateCollabPartners(unit, *collab, &world, sources);
            } else {
                ApplyWeaponBattleModifiers(*weapon, unit, &world, false, sources);
                world.AddWeapon(id, std::move(weapon));
            }
        }
        world.SetNextWeaponId(id + 1);
    }
    std::vector<std::int32_t> made;
    for (int id = first; id < world.NextWeaponId(); ++id)
        made.push_back(id);
    unit->status.weaponIds = made;
    // Ranking looks weapons up by id, so it has to wait until they are all in the world. Only
    // these two kinds are ranked.
    RankByPower(world, made, weapon_kind::FIGHT);
    RankByPower(world, made, weapon_kind::MAGIC);
    unit->hasWeapons = 1;
}

void CDeleteUnitState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        world->DeleteUnit(world->TargetUnitId());
    ReturnState();
}

void CMakeWeaponsState::Update(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        CreateUnitWeapons(*world);
    ReturnState();
}

CUnitExitState::CUnitExitState() = default;

// The clips are owned here as plain pointers; deleting one that was not found, and so is null,
// does nothing.
CUnitExitState::~CUnitExitState()
{
    delete m_clips[0];
    delete m_clips[1];
}

// Makes both clips once for the life of this state. Without a world m_made stays false, so a later
// call tries again.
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
    // The clips are used again for each exit, so the last run's position, visibility and parent
    // sprite are cleared first.
    for (CClipState* clip : m_clips)
        if (clip) {
            clip->Reset(ctx);
            clip->SetVisible(false);
            clip->SetParentPointer(nullptr);
        }
    const int kind = ExitUnitArguments::Pop(ctx).exitKind;
    // Any other kind becomes -1, which has no entry in the clip tables.
    m_kind = kind == 0 || kind == 1 ? kind : -1;
    VDR_KEYWORD_HIT(g_exitKindWords, KeywordPairIndex(ExitKindKeywords, m_kind));
    m_cell = -1;
    m_holder = nullptr;
    m_sprite = nullptr;
    // The default when no sprite is found: the next Update goes straight to the removal step.
    SetState(kRemove);

    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? world->FindUnit(world->TargetUnitId()) : nullptr;
    CMapCell* cell = unit ? DrawnCell(*world, unit->placement.cell) : nullptr;
    const SpriteSlot slot = cell ? FindUnitSprite(*world, *unit, cell) : SpriteSlot{};
    CGuiObject* sprite = slot.sprite;
    if (!sprite)
        return;
    // Kept here because the unit's own cell is set to -1 below, while the removal step still has
    // to find the cell.
    m_cell = unit->placement.cell;
    m_holder = slot.holder;
    m_spriteKey = slot.key;
    m_sprite = sprite;
    if (world->map)
        world->map->CenterOnCell(m_cell);
    if (CClipState* clip = Current()) {
        clip->SetParentPointer(sprite);
        clip->SetVisible(true);
        SetState(kClipPlaying);
    } else if (m_kind >= 0) {
        // The clip is missing: it counts as played out, so the unit goes at once.
        SetState(kRemove);
    }
    // The unit leaves its cell in the data now, though its sprite stays drawn on the old cell
    // until removal. The unit itself is not deleted by this state.
    unit->placement.cell = -1;
    SetWorldFrameSkip(world, -1);
}

void CUnitExitState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kClipPlaying: {
        CClipState* clip = Current();
        CMovieLayer* first = clip && clip->LayerCount() > 0 ? clip->GetLayer(0) : nullptr;
        // The sprite is hidden while the first layer is at the keyframe for this kind. The end of
        // the clip is tested only in updates that do not find that keyframe.
        if (first && m_sprite && first->GetState() == kHideStates[m_kind])
            m_sprite->SetVisible(false);
        else if (!clip || clip->HasPlayedOut())
            SetState(kRemove);
        break;
    }
    case kRemove:
        // The clip lets go of the sprite before the sprite is removed, or it would point to a
        // deleted object.
        if (CClipState* clip = Current())
            clip->SetParentPointer(nullptr);
        if (CMapCell* cell = world && m_cell >= 0 ? DrawnCell(*world, m_cell) : nullptr) {
            if (m_holder == cell) {
                cell->ClearUnit();
            } else {
                if (m_holder && m_holder->FindChild(m_spriteKey) == m_sprite)
                    m_holder->DeleteChild(m_spriteKey);
                cell->Model().unitId = -1;
            }
        }
        m_holder = nullptr;
        m_sprite = nullptr;
        m_cell = -1;
        if (world) {
            // Target and cursor are cleared, so a later command cannot take the departed unit for
            // its target.
            world->SetTargetUnitId(-1);
            world->SetCursorCell(-1);
        }
        // Set before returning, so further updates fall to the default case and do nothing.
        SetState(kReturned);
        ReturnState();
        SetWorldFrameSkip(world, -1);
        break;
    default:
        break;
    }
}

// Both the update and the draw pass come through here, so the clip is processed only while it is
// playing and not once removal is due.
void CUnitExitState::RunCurrent(CSceneContext& ctx)
{
    if (CClipState* clip = Current(); clip && GetState() == kClipPlaying)
        clip->Process(ctx);
}

void CUnitExitState::UpdateChildren(CSceneContext& ctx) { RunCurrent(ctx); }
void CUnitExitState::DrawChildren(CSceneContext& ctx) { RunCurrent(ctx); }

} // namespace VDR
