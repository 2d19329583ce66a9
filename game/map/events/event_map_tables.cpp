/*
 * Runs the built-in event of a trap, boss or sniper map as a state that stands in for a script
 * function. When a table registers its states, it looks up that function's id, builds one special
 * state and files it under the id. Later requests for the id yield the same object, so OnInit has
 * to undo what an earlier run left behind. Update then takes the run from playing to done and
 * hands control back through ReturnState.
 */
#include "game/map/events/event_map_tables.h"

#include <algorithm>

#include "engine/core/mt_random.h"
#include "game/data/progress_store.h"
#include "game/gui/script_player.h"
#include "game/map/world/battle_data.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/core_commands.h"
#include "game/map/view/effect_layer.h"

#include "game/map/script/script_keywords.h"
#include "game/tables/keyword_count.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/script/script_builders.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::CMtRandom;
using orvascoEngine::ref_ptr;

namespace {

CSlgSymbolManager* EffectSymbolsOf(CSlgWorld* world)
{
    auto* data = world ? dynamic_cast<CSlgBattleData*>(world->BattleData()) : nullptr;
    return data ? &data->effectSymbols : nullptr;
}

void SlideTurnDisplay(CSlgWorld* world, bool in)
{
    if (world && world->effectLayer && world->effectLayer->turnDisplay)
        world->effectLayer->turnDisplay->Slide(in);
}

void CentreOnUnit(CSlgWorld& world, const CMapUnit* unit)
{
    if (unit && world.map && DrawnCell(world, unit->placement.cell))
        world.map->CenterOnCell(unit->placement.cell);
}

// Trap and boss pass through all three values; the sniper enters ending just when nobody is alive,
// and otherwise goes from playing straight to done.
constexpr int kSpecialPlaying = 0, kSpecialEnding = 1, kSpecialDone = 2;

} // namespace

// Integer division drops the fraction: 205 HP loses 10 and leaves 195, while 0 to 19 HP loses
// nothing.
int HpAfterSnipe(int currentHp)
{
    // The smaller value keeps the floor from healing: a unit with 7 HP gets a floor of 7, not 10.
    const int floor = std::min(currentHp, 10);
    return std::max(currentHp - currentHp / 20, floor);
}

// --- the trap ---

CTrapEventState::~CTrapEventState()
{
    // The clips are deleted below, so they must leave the cells first, or the cells would keep
    // pointers to freed clips.
    TakeBack();
    for (CClipState* clip : m_clips)
        delete clip;
}

CClipState* CTrapEventState::NewClip(CSceneContext& ctx)
{
    CClipState* clip = CreateClipStateByName(EffectSymbolsOf(AsWorld(ctx)), "TRAP");
    if (!clip)
        return nullptr;
    clip->SetAutoDetach(true);
    clip->SetX(32);
    clip->SetY(16);
    m_clips.push_back(clip);
    return clip;
}

void CTrapEventState::Reset(CSceneContext& ctx)
{
    // Tops the pool up, so a repeated call adds nothing to a full one; a clip that cannot be made
    // ends the loop, which would otherwise spin forever.
    while (ClipCount() < kClips && NewClip(ctx)) {
    }
}

void CTrapEventState::TakeBack()
{
    for (const Lent& lent : m_lent) {
        CMapCell* cell = m_map ? m_map->GetCell(lent.cell) : nullptr;
        // The key may be empty or hold another child by now, so the cell is touched only while
        // this very clip is still there.
        if (cell && cell->FindChild(lent.key) == lent.clip)
            cell->DetachChild(lent.key);
    }
    m_lent.clear();
}

void CTrapEventState::OnInit(CSceneContext& ctx)
{
    // Must come before m_map is replaced, since the lent cell indices belong to the old map. It
    // also empties m_lent, whose size picks the next clip below.
    TakeBack();
    SetState(kSpecialPlaying);
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    m_map = world->map;
    for (std::int32_t id : std::vector<std::int32_t>(world->playerIds)) {
        const CMapUnit* unit = world->FindUnit(id);
        CMapCell* cell = unit && unit->IsAlive() ? DrawnCell(*world, unit->placement.cell) : nullptr;
        if (!cell)
            continue;
        // The number lent is the next free pool slot: with 7 clips and 9 units to mark, the first
        // seven take slots 0 to 6 and the last two get new clips. A skipped unit uses up no slot.
        const size_t next = m_lent.size();
        CClipState* clip = next < m_clips.size() ? m_clips[next] : NewClip(ctx);
        if (!clip)
            continue;
        int key = CMapCell::kEffectLayer;
        while (cell->FindChild(key))
            ++key;
        cell->AddChild(clip, key);
        m_lent.push_back({clip, cell->index, key});
        clip->Reset(ctx);
    }
    SetWorldFrameSkip(world, -1);
    CProgressStore* progress = WorldProgress(*world);
    const bool heroine = progress && progress->Summary().ints[CProgressSummary::kLead] != 0;
    const int hero = GlobalTables().charaIds.Find(heroine ? "PLAYER_MIRETH" : "PLAYER_DOVAN");
    CentreOnUnit(*world, world->FindUnit(hero));
}

void CTrapEventState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kSpecialPlaying:
        // With nothing lent the loop falls through, so a trap that marked nobody ends as well.
        for (const Lent& lent : m_lent)
            if (!lent.clip->HasPlayedOut())
                return;
        SetWorldFrameSkip(AsWorld(ctx), -1);
        SetState(kSpecialEnding);
        break;
    case kSpecialEnding:
        TakeBack();
        SetState(kSpecialDone);
        ReturnState();
        break;
    default:
        break;
    }
}

// --- the boss ---

CBossCreateEventState::CBossCreateEventState() : m_player(std::make_unique<CScriptPlayer>())
{
    // The script's last command sets the state of the player's parent, so this link is what lets
    // the script end the event.
    m_player->SetParentPointer(this);
}

CBossCreateEventState::~CBossCreateEventState() = default;

void CBossCreateEventState::OnInit(CSceneContext& ctx)
{
    SetState(kSpecialPlaying);
    auto list = orvascoEngine::make_ref<CCommandList>();
    m_player->SetCommandList(list);
    // The low two bits give 0 to 3: 3 means no boss, and 0 to 2 is added to the base character id,
    // so the variants need consecutive ids.
    const int r = static_cast<int>(CMtRandom::Shared().Get() & 3u);
    CSlgWorld* world = AsWorld(ctx);
    const int chara = GlobalTables().charaIds.Find("ENEMY_GRIMALD_SHIKA_2");
    if (r == 3 || !world || chara < 0) {
        // The counter is still untouched here, so a run without a boss uses up no unit id.
        SetState(kSpecialEnding);
        return;
    }
    // The old count makes the id and the raised one is stored, so bosses get different ids: a
    // stored 2 gives unit 1002 and leaves 3.
    const int n = MapVariableByName(*world, "GRIMALD_BATTLE");
    SetMapVariableByName(*world, "GRIMALD_BATTLE", n + 1);
    const int unitId = kFirstUnitId + n;
    AppendArrivalCommands(unitId, 2, chara + r, unit_side::kEnemy, 1, {}, list.get(), -1);
    AppendWeaponCommands(unitId, list.get());
    static constexpr int kStartCells[3] = {37, 45, 53};
    const int start = kStartCells[CMtRandom::Shared().Get() % 3u];
    AppendPlaceAtCellCommands(unitId, start, 1, 0, list.get());
    // While playing, Update does nothing but drive the player, so without this final command the
    // state would stay there.
    list->Append(new CSetParentStateCommand(kSpecialEnding));
    m_player->Reset(ctx);
}

void CBossCreateEventState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kSpecialPlaying:
        m_player->SetSceneRequests(GetSceneRequests());
        m_player->Update(ctx);
        break;
    case kSpecialEnding:
        SetState(kSpecialDone);
        ReturnState();
        break;
    default:
        break;
    }
}

// --- the sniper ---

CSnipeEventState::~CSnipeEventState() { delete m_clip; }

void CSnipeEventState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // The flag is set even if no clip results, so creation is tried once; later calls just slide
    // the display out.
    if (!m_made && world) {
        m_made = true;
        m_clip = CreateClipStateByName(EffectSymbolsOf(world), "BOWMARK_SNIPE");
        if (m_clip)
            m_clip->SetVisible(false);
    }
    SlideTurnDisplay(world, false);
}

void CSnipeEventState::OnInit(CSceneContext& ctx)
{
    SetState(kSpecialPlaying);
    m_target = -1;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    const std::vector<std::int32_t>& list = world->playerIds;
    const bool anyAlive = std::any_of(list.begin(), list.end(), [world](std::int32_t id) {
        const CMapUnit* u = world->FindUnit(id);
        return u && u->IsAlive();
    });
    // This also guards the draw below, which would take a remainder by zero on an empty list and
    // loop forever with nobody alive.
    if (!anyAlive) {
        // Nobody to hit: the state ends as it does after its clip.
        SetState(kSpecialEnding);
        return;
    }
    CMapUnit* unit = nullptr;
    // Dead units are drawn too and rejected, so with one of four alive it takes four draws on
    // average.
    while (!unit) {
        const auto k = CMtRandom::Shared().Get() % static_cast<std::uint32_t>(list.size());
        CMapUnit* drawn = world->FindUnit(list[k]);
        if (drawn && drawn->IsAlive())
            unit = drawn;
    }
    m_target = unit->id;
    const int hp = unit->status.GetHp();
    unit->AddHpDamage(static_cast<std::int64_t>(hp) - HpAfterSnipe(hp));
    CentreOnUnit(*world, unit);
    if (m_clip) {
        m_clip->SetActive(true);
        m_clip->SetVisible(true);
        m_clip->Reset(ctx);
    }
    SetWorldFrameSkip(world, -1);
}

void CSnipeEventState::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        // The clip advances before Update, so the state can end in the same pass in which the clip
        // plays out.
        if (m_clip && GetState() == kSpecialPlaying)
            m_clip->Process(ctx);
        Update(ctx);
    } else if (IsVisible() && m_clip && GetState() == kSpecialPlaying) {
        m_clip->Process(ctx);
    }
}

void CSnipeEventState::Update(CSceneContext& ctx)
{
    // Neither a missing clip nor the ending value holds the state back; both finish on the first
    // Update. The done check below keeps ReturnState to one call per run.
    if (GetState() == kSpecialPlaying && m_clip && !m_clip->HasPlayedOut())
        return;
    if (GetState() == kSpecialDone)
        return;
    SetState(kSpecialDone);
    CSlgWorld* world = AsWorld(ctx);
    ReturnState();
    SetWorldFrameSkip(world, -1);
    SlideTurnDisplay(world, true);
}

// --- the tables ---

void CSpecialStateTable::RegisterEventStates(CSlgSceneContext& ctx)
{
    CSlgWorld& world = ctx.world;
    CSlgStateTable::RegisterEventStates(ctx);
    IBattleData* data = BattleData() ? BattleData() : world.BattleData();
    m_specialId = data ? data->FindFunction(FunctionName()) : -1;
    if (m_specialId < 0)
        return;
    ref_ptr<IGuiContainer> state = MakeSpecialState();
    // Reset does the one-time preparation at registration: the trap fills its clip pool, the
    // sniper makes its hidden clip and slides the turn display out.
    state->Reset(ctx);
    Insert(m_specialId, state);
}

ref_ptr<IGuiContainer> CSpecialStateTable::SpecialState(int id)
{
    // An unset special id is -1, so the first test stops a request for -1 from matching it.
    if (m_specialId < 0 || id != m_specialId)
        return {};
    auto it = m_states.find(id);
    return it == m_states.end() ? ref_ptr<IGuiContainer>() : it->second;
}

ref_ptr<IGuiContainer> CTrapStateTable::CreateScriptState(int id)
{
    if (ref_ptr<IGuiContainer> state = SpecialState(id))
        return state;
    return CSlgStateTable::CreateScriptState(id);
}

ref_ptr<IGuiContainer> CTrapStateTable::MakeSpecialState() { return orvascoEngine::make_ref<CTrapEventState>(); }

ref_ptr<IGuiContainer> CBossStateTable::GetState(int id)
{
    // Asked before the base table, so the built-in event wins over the script function that shares
    // its id.
    if (ref_ptr<IGuiContainer> state = SpecialState(id))
        return state;
    return CSlgStateTable::GetState(id);
}

ref_ptr<IGuiContainer> CBossStateTable::MakeSpecialState()
{
    return orvascoEngine::make_ref<CBossCreateEventState>();
}

ref_ptr<IGuiContainer> CSnipeStateTable::MakeSpecialState() { return orvascoEngine::make_ref<CSnipeEventState>(); }

namespace {

// A battle list's factory counts as the map takes its special state table.
VDR_KEYWORD_FAMILY(g_factoryWords, KeywordGroup::Scripts, "state table factory", FactoryKeywords);

} // namespace

std::unique_ptr<CSlgStateTable> CreateSpecialStateTable(int factoryId)
{
    VDR_KEYWORD_HIT(g_factoryWords, factoryId);
    switch (factoryId) {
    case map_kind::kTrap:
        return std::make_unique<CTrapStateTable>();
    case map_kind::kBoss:
        return std::make_unique<CBossStateTable>();
    case map_kind::kSnipe:
        return std::make_unique<CSnipeStateTable>();
    default:
        return nullptr;
    }
}

} // namespace VDR
