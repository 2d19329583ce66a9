/*
 * Plays the compact battle display as a map state, by swapping clips into the CHIP and SERIF
 * places of a panel. Reset builds the panel and two parts; OnInit then pops the kind of display
 * and starts the exchange part or the command part. The running part advances on each update until
 * it calls Finish, which puts the panel's own children back and marks the state finished, and the
 * state's Update then returns to the caller. The parts own the clips, so a clip has to be out of
 * the panel before it is freed.
 */
#include "game/map/states/state_stack.h"
#include "game/map/states/demo_off_state.h"

#include <algorithm>
#include <climits>

#include "engine/core/error_log.h"
#include "engine/core/int_clamp.h"
#include "game/data/spirit_effects.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/scene_base.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

using orvascoEngine::CErrorLog;

using Display = CompactDisplayArguments;
constexpr int kSpiritTargetsEnemy = 2;


CSlgWorld* WorldOf(CSceneContext& ctx) { return AsWorld(ctx); }

// Clips are reused between events and displays; one left at its end would count as played out at
// once. Null passes through, so calls can be nested around a creation that may fail.
CClipState* Rewound(CClipState* clip, CSceneContext& ctx)
{
    if (clip)
        clip->Reset(ctx);
    return clip;
}

} // namespace

// --- halves ---

void CDemoOffHalf::Show(bool shown)
{
    // Active and visible are set together because updating and drawing are separate passes: a half
    // that was only hidden could still be updated.
    if (!panel)
        return;
    panel->SetActive(shown);
    panel->SetVisible(shown);
}

void CDemoOffHalf::ShowAmount(std::int64_t amount)
{
    if (!damage)
        return;
    // A negative amount means no number and hides the field, while 0 is a real amount and is
    // shown.
    if (amount >= 0)
        damage->SetValue(orvascoEngine::ClampToInt(amount));
    damage->SetVisible(amount >= 0);
}

// Unlike ShowAmount, this shows negative values too, such as the -10 of a weakening spirit.
void CDemoOffHalf::ShowNumber(std::int64_t value)
{
    if (!damage)
        return;
    damage->SetValue(orvascoEngine::ClampToInt(value));
    damage->SetVisible(true);
}

// A number switch picks among its digit sets; any other number object takes the set as its state.
void CDemoOffHalf::SelectDigits(int set)
{
    if (auto* digits = dynamic_cast<CNumberSwitch*>(damage))
        digits->SelectDigits(set);
    else if (damage)
        damage->SetState(set);
}

// --- parts ---

void CDemoOffPart::Finish()
{
    // The children go back first, while the part's clips still exist. The state only becomes
    // finished here: leaving it is left to CDemoOffState::Update.
    m_owner->RestoreInitialChildren();
    m_owner->SetState(CDemoOffState::kFinished);
}

// A missing symbol is logged and leaves its slot null; the event that uses it later is passed over
// without waiting.
void CDemoOffExchangePart::SetUp(CSlgWorld& world)
{
    for (int i = 0; i < demo_effect::kCount; ++i) {
        m_effects[i].reset(CreateClipStateByName(world.symbols, demo_effect::kNames[i]));
        if (!m_effects[i])
            CErrorLog::Instance().Out("compact display: no effect clip \"%s\"", demo_effect::kNames[i]);
    }
}

void CDemoOffExchangePart::StartDisplay(CSlgWorld& world, int, CSceneContext& ctx)
{
    CBattleRecord* record = world.battleRecord.get();
    const CWeapon* weapon = record ? record->sides[CBattleRecord::kAttacker].action.weapon : nullptr;
    // A map-weapon display fills row 0 only, so units of an earlier exchange must not linger in
    // the other rows.
    std::fill(std::begin(m_rowUnits), std::end(m_rowUnits), nullptr);
    if (weapon && weapon->definition.f) {
        CMapWeaponHit* target = world.mapWeaponRecord.CurrentTarget();
        m_plan = target ? BuildMapWeaponEvents(*target, weapon->definition.kind) : DemoOffPlan();
        m_rowUnits[0] = target ? target->unit : nullptr;
        if (m_plan.centreCell >= 0 && world.map)
            world.map->CenterOnCell(m_plan.centreCell);
    } else if (record) {
        m_plan = BuildExchangeEvents(*record);
        // The rows of the events are used directly as indexes of the record's sides.
        for (int row = 0; row < demo_clip::kRows; ++row)
            m_rowUnits[row] = record->sides[row].unit;
    } else {
        m_plan = DemoOffPlan();
    }
    // The cached clips belong to the units of the previous display, so they are made afresh for
    // the new rows.
    for (auto& row : m_unitClips)
        for (auto& clip : row)
            clip.reset();
    m_position = 0;
    // An empty plan still has to end properly, or the map would wait in this state for good.
    if (m_plan.events.empty()) {
        CErrorLog::Instance().Out("compact display: no exchange or map-weapon target to show");
        EndDisplay();
        return;
    }
    m_owner->Half(false).Show(m_plan.halfShown[demo_half::kPlayer]);
    m_owner->Half(true).Show(m_plan.halfShown[demo_half::kEnemy]);
    if (m_plan.playerDigitSet1)
        m_owner->Half(false).SelectDigits(1);
    RunEvents(ctx);
}

// Makes a clip when an event first needs it and keeps it for later events of the same row and
// type. The half matters only at creation, which works because a plan keeps each row on one half.
// A clip that could not be made is tried again at its next event.
CClipState* CDemoOffExchangePart::MakeUnitClip(int row, int type, bool enemyHalf)
{
    if (row < 0 || row >= demo_clip::kRows || type < 0 || type >= demo_clip::kTypes)
        return nullptr;
    std::unique_ptr<CClipState>& slot = m_unitClips[row][type];
    if (!slot && m_rowUnits[row]) {
        const char* name = UnitClipName(type, enemyHalf ? demo_half::kEnemy : demo_half::kPlayer);
        // A unit's standing picture may be a graphic (its map sprite and the result panels read
        // it so): shown still.
        CSymbolManager* symbols = m_rowUnits[row]->mapSymbols.get();
        slot.reset(type == demo_clip::kStand ? CreateStandingClipByName(symbols, name)
                                             : CreateClipStateByName(symbols, name));
        if (!slot)
            CErrorLog::Instance().Out("compact display: unit %d has no clip \"%s\"", m_rowUnits[row]->id, name);
    }
    return slot.get();
}

// Plays events in a row until one has to wait, leaving m_position on it; Next steps past it once
// the wait is over. In an exchange the first two events pass at once and the loop stops at the
// third, the opening pause.
void CDemoOffExchangePart::RunEvents(CSceneContext& ctx)
{
    while (m_position < m_plan.events.size()) {
        const DemoOffEvent& e = m_plan.events[m_position];
        CDemoOffHalf& half = m_owner->Half(e.half);
        half.ShowAmount(e.amount);
        // A clip with no place on the panel is never run: nothing waits for it.
        CClipState* unitClip = Rewound(MakeUnitClip(e.row, e.clipType, e.half), ctx);
        if (!m_owner->PlaceChip(half, unitClip))
            unitClip = nullptr;
        if (half.header)
            half.header->Select(m_plan.headerPage >= 0 ? m_plan.headerPage : e.row);
        if (e.effect == demo_effect::kPause) {
            m_wait = e.wait;
            SetState(kPausing);
            return;
        }
        if (e.effect == demo_effect::kWaitUnitClip) {
            m_waitClip = unitClip;
            SetState(kWaitUnitClip);
            return;
        }
        if (e.effect >= 0 && e.effect < demo_effect::kCount) {
            CClipState* effect = Rewound(m_effects[e.effect].get(), ctx);
            if (!m_owner->PlaceSerif(half, effect))
                effect = nullptr;
            // An attack or avoid clip sets the pace while the word plays beside it. For the other
            // types the unit clip may just stand, so the word is waited for.
            const bool onUnit = e.clipType == demo_clip::kAttack || e.clipType == demo_clip::kAvoid;
            m_waitClip = onUnit ? unitClip : effect;
            SetState(onUnit ? kWaitUnitClip : kWaitEffect);
            return;
        }
        ++m_position;  // go on at once
    }
    EndDisplay();
}

void CDemoOffExchangePart::EndDisplay()
{
    m_owner->Half(false).Show(false);
    m_owner->Half(true).Show(false);
    // Must come before the clips are freed, since the panel may still hold one of them.
    Finish();
    // The initial chips are back: no clip of this display is in the panel any more.
    for (auto& row : m_unitClips)
        for (auto& clip : row)
            clip.reset();
    // It may point to a clip that was just freed.
    m_waitClip = nullptr;
    SetState(kIdle);
}

void CDemoOffExchangePart::Next(CSceneContext& ctx)
{
    ++m_position;
    RunEvents(ctx);
}

void CDemoOffExchangePart::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kWaitEffect:
    case kWaitUnitClip:
        // A clip that could not be made counts as finished; a looping one ends after its length.
        if (!m_waitClip || m_waitClip->HasPlayedOut()) {
            if (m_waitClip && !m_waitClip->IsFinished())
                CErrorLog::Instance().Out("compact display: a clip did not end within its %d frames",
                                          m_waitClip->Length());
            Next(ctx);
        }
        return;
    case kPausing:
        // The count is tested before it drops, so a wait of 5 goes on at the sixth update.
        if (m_wait-- <= 0)
            Next(ctx);
        return;
    default:
        return;
    }
}

void CDemoOffCommandPart::SetUp(CSlgWorld& world)
{
    for (int i = 0; i < demo_command::kEffectCount; ++i) {
        // These words are set to detach, so each leaves the panel by itself when it has played
        // out, before the number is read.
        m_effects[i].reset(CreateClipStateByName(world.symbols, demo_command::kEffectNames[i]));
        if (m_effects[i])
            m_effects[i]->SetAutoDetach(true);
        else
            CErrorLog::Instance().Out("compact display: no effect clip \"%s\"", demo_command::kEffectNames[i]);
    }
}

// The old chip is already gone when this runs: StartDisplay clears it, and each display places at
// most one. The assignment therefore never frees a clip that is still in the panel.
void CDemoOffCommandPart::PlaceChipClip(CMapUnit* target, const char* name, CSceneContext& ctx)
{
    m_chip.reset(Rewound(CreateClipStateByName(target->mapSymbols.get(), name), ctx));
    if (m_chip)
        m_owner->PlaceChip(m_owner->Half(false), m_chip.get());
    else
        CErrorLog::Instance().Out("compact display: unit %d has no clip \"%s\"", target->id, name);
}

// Fills m_show and picks the header page for the kind. On false the caller abandons the display,
// so m_show must not be used then.
bool CDemoOffCommandPart::Choose(CSlgWorld& world, int kind, CMapUnit* target, CSceneContext& ctx)
{
    CDemoOffHalf& player = m_owner->Half(false);
    const DemoTargetValues values = TargetValues(*target);
    m_show = DemoCommandShow();
    const char* page = "PIT";
    bool ok = true;
    if (kind == Display::kCure) {
        page = "CUR";
        CBattleRecord* record = world.battleRecord.get();
        m_show.effect = demo_command::kTrust;
        m_show.showNumber = true;
        // A cure records its healing as negative damage.
        m_show.number = record ? -static_cast<std::int64_t>(record->sides[CBattleRecord::kAttacker].action.damage) : 0;
    } else if (kind == Display::kSpirit || kind == Display::kItem) {
        page = kind == Display::kSpirit ? "SPIRIT" : "ITEM";
        CMapUnit* user = world.FindUnit(world.ActingUnitId());
        // The same choice is read in two ways: as an index into the spirit slots, but for items as
        // the value to look for among the entries, whose position does not matter.
        const int slot = world.PanelChoice();
        if (!user) {
            CErrorLog::Instance().Out("compact display: no user unit %d", world.ActingUnitId());
            return false;
        }
        if (kind == Display::kSpirit) {
            if (slot < 0 || slot >= CUnitStatus::kSpiritSlots) {
                CErrorLog::Instance().Out("compact display: spirit slot %d outside the list", slot);
                return false;
            }
            const int spiritId = user->status.spirits[slot].id;
            ok = ChooseSpiritShow(spiritId, values, &m_show);
            // The spirit's chip is placed here and not in StartDisplay, because its clip depends
            // on whom the spirit is aimed at.
            if (ok)
                PlaceChipClip(target, GetSpiritTargetKind(spiritId) == kSpiritTargetsEnemy ? "ITEM_COUNTER" : "ITEM",
                              ctx);
        } else {
            const auto& items = user->status.items;
            auto it = std::find_if(items.begin(), items.end(), [slot](const CIdValue& e) { return e.value == slot; });
            if (it == items.end()) {
                CErrorLog::Instance().Out("compact display: no item in slot %d", slot);
                return false;
            }
            ok = ChooseItemShow(it->id, values, &m_show);
        }
        if (!ok)
            CErrorLog::Instance().Out("compact display: nothing to show for kind %d", kind);
    } else {
        // What remains is the refill, which shows the EN that is missing.
        m_show.effect = demo_command::kSupply;
        m_show.showNumber = true;
        m_show.number = values.enMax - values.en;
    }
    if (ok && player.header)
        player.header->SelectByName(page);
    return ok;
}

// Shows the player half alone, whichever side the target is on. The number stays hidden until the
// word has played.
void CDemoOffCommandPart::StartDisplay(CSlgWorld& world, int kind, CSceneContext& ctx)
{
    CMapUnit* target = world.FindUnit(world.TargetUnitId());
    CDemoOffHalf& player = m_owner->Half(false);
    m_owner->Half(true).Show(false);
    player.Show(true);
    m_chip.reset();
    m_effect = nullptr;
    if (!target) {
        CErrorLog::Instance().Out("compact display: no target unit %d", world.TargetUnitId());
        Abandon();
        return;
    }
    if (kind != Display::kSpirit)
        PlaceChipClip(target, "ITEM", ctx);
    player.ShowAmount(-1);
    const bool ok = Choose(world, kind, target, ctx);
    if (!ok) {
        Abandon();
        return;
    }
    player.SelectDigits(m_show.digitSet);
    // A successful Choose has set an effect from the tables, so the index is within the clips.
    m_effect = Rewound(m_effects[m_show.effect].get(), ctx);
    // The word takes the chip's draw state here, so it appears over the unit and not in the usual
    // word place.
    if (!m_owner->PlaceSerif(player, m_effect, true))
        m_effect = nullptr;
    m_counter = 0;
    SetState(kEffectPlaying);
}

// Ends a display that cannot go on. Finish takes the chip out of the panel, and only then is it
// freed.
void CDemoOffCommandPart::Abandon()
{
    m_owner->Half(false).Show(false);
    Finish();
    m_chip.reset();
    SetState(kIdle);
}

void CDemoOffCommandPart::Update(CSceneContext&)
{
    switch (GetState()) {
    case kEffectPlaying:
        // A word that is missing or could not be placed counts as played, so the number still
        // appears.
        if (!m_effect || m_effect->HasPlayedOut()) {
            if (m_show.showNumber)
                m_owner->Half(false).ShowNumber(m_show.number);
            SetState(kNumberShown);
        }
        return;
    case kNumberShown:
        // The number stays until the seventeenth update after it appeared, the one that finds the
        // counter at 16.
        if (m_counter++ == 16) {
            m_owner->Half(false).Show(false);
            Finish();
            SetState(kIdle);
        }
        return;
    default:
        return;
    }
}

// --- the state ---

CDemoOffState::CDemoOffState(PanelSource source) : m_source(std::move(source)) { m_parts.SetParentPointer(this); }

CDemoOffState::~CDemoOffState()
{
    // The panel must hold its own children again before the parts' clips go.
    RestoreInitialChildren();
    m_parts.DeleteAllChildren();
    m_panel.reset();
}

// Has to run before OnInit, which finds no parts otherwise. Children missing from the panel leave
// null pointers, which the halves' methods and the placing functions test for.
void CDemoOffState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = WorldOf(ctx);
    if (!world)
        return;
    if (m_source) {
        m_panel.reset(m_source(ctx));
    } else if (CGuiDef* defs = SceneGuiDef(ctx)) {
        m_panel.reset(defs->CreateObject("PANEL_DEMOOFF"));
    }
    auto* panel = dynamic_cast<IPanel*>(m_panel.get());
    if (!panel)
        CErrorLog::Instance().Out("compact display: no panel \"PANEL_DEMOOFF\"");
    const char* names[2] = {"PLAYER", "ENEMY"};
    for (int i = 0; i < 2; ++i) {
        CDemoOffHalf& h = m_halves[i];
        // Cleared first, because the old pointers lead into the panel that was just replaced.
        h = CDemoOffHalf();
        h.panel = panel ? dynamic_cast<CPanel*>(panel->FindChild(names[i])) : nullptr;
        if (!h.panel)
            continue;
        h.damage = dynamic_cast<CNumberBase*>(h.panel->FindChild("DAMAGE"));
        if (h.damage)
            h.damage->SetShowPlus(true);
        h.header = dynamic_cast<CCtrlPanel*>(h.panel->FindChild("HEADER"));
        h.chip = h.panel->FindChild("CHIP");
        h.serif = h.panel->FindChild("SERIF");
        // Recorded while the panel still holds its own child: clips placed later take this state,
        // and the child gets it back afterwards.
        if (h.chip)
            h.chip->GetDrawState(h.chipState, false);
        if (h.serif)
            h.serif->GetDrawState(h.serifState, false);
    }
    m_parts.DeleteAllChildren();
    m_exchange = new CDemoOffExchangePart(this);
    (void)m_parts.AddChild(m_exchange, Display::kExchange);
    m_exchange->SetUp(*world);
    m_command = new CDemoOffCommandPart(this);
    (void)m_parts.AddChild(m_command, Display::kSpirit);
    m_command->SetUp(*world);
}

void CDemoOffState::OnInit(CSceneContext& ctx)
{
    // Set before the part starts, because StartDisplay may finish at once; set later, it would
    // wipe out kFinished and the state would never return.
    SetState(kShowing);
    CSlgWorld* world = WorldOf(ctx);
    // Popped even without a world, so the argument does not stay on the stack.
    const int kind = CompactDisplayArguments::Pop(ctx).kind;
    // The command part shows the cures, the refills, the spirits and the items.
    const bool command = kind == Display::kCure || kind == Display::kRefill || kind == Display::kItem;
    // The command part is stored under the spirit kind, so its other kinds are mapped to that key,
    // while StartDisplay still gets the real kind.
    const int part = command ? Display::kSpirit : kind;
    if (!world || !m_exchange || (part != Display::kExchange && part != Display::kSpirit)) {
        // Nothing would run the display: return on the next update as after one.
        CErrorLog::Instance().Out("compact display: kind %d cannot be shown", kind);
        m_parts.SetState(-1);
        SetState(kFinished);
    } else {
        m_parts.SetState(part);
        static_cast<CDemoOffPart*>(m_parts.GetChild(part))->StartDisplay(*world, kind, ctx);
    }
    if (ctx.gameRoot)
        ctx.gameRoot->ApplyFrameSkip();
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
    if (world)
        world->idle = 0;
}

void CDemoOffState::Update(CSceneContext& ctx)
{
    if (GetState() != kFinished)
        return;
    // Put back before returning, so that a further update does not return a second time.
    SetState(kShowing);
    ReturnState();
    if (ctx.gameRoot)
        ctx.gameRoot->ApplyFrameSkip();
    CSlgWorld* world = WorldOf(ctx);
    // The cursor comes back only in the phase of side 0; in other phases it stays hidden.
    if (ctx.input && world && world->PhaseSide() == 0)
        ctx.input->SetCursorVisible(true);
    if (world)
        world->idle = 1;
}

// The panel runs first, so clips have moved on before a part asks whether they are done. Update
// comes last and sees a finish in the same pass. The draw pass needs the panel alone, because the
// parts' clips hang in it.
void CDemoOffState::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        if (m_panel)
            m_panel->Process(ctx);
        m_parts.Process(ctx);
        Update(ctx);
    } else if (IsVisible() && m_panel) {
        m_panel->Process(ctx);
    }
}

// The clip takes over the name CHIP, which is how RestoreInitialChildren later finds what is in
// the place. On false nothing was replaced, and the previous chip stays.
bool CDemoOffState::PlaceChip(CDemoOffHalf& half, CGuiObject* obj)
{
    if (!half.panel || !half.chip || !obj)
        return false;
    (void)half.panel->ReplaceChild(obj, "CHIP", false);
    obj->SetDrawState(half.chipState);
    return true;
}

bool CDemoOffState::PlaceSerif(CDemoOffHalf& half, CGuiObject* obj, bool atChip)
{
    if (!half.panel || !half.serif || !obj)
        return false;
    // One word clip serves both halves (a hit on each side of an exchange): it leaves the half it
    // played on before, or it would be run and drawn there as well, twice a frame.
    for (CDemoOffHalf& other : m_halves) {
        // Looking at the current SERIF child shows whether the other half still holds this very
        // clip; its own child then goes back with the recorded state.
        if (&other != &half && other.panel && other.serif && other.panel->FindChild("SERIF") == obj) {
            (void)other.panel->ReplaceChild(other.serif, "SERIF", false);
            other.serif->SetDrawState(other.serifState);
        }
    }
    (void)half.panel->ReplaceChild(obj, "SERIF", false);
    obj->SetDrawState(atChip ? half.chipState : half.serifState);
    return true;
}

// Can be called at any time and repeatedly: a place that already holds its own child is left
// alone, so the destructor can call it after a normal finish.
void CDemoOffState::RestoreInitialChildren()
{
    for (CDemoOffHalf& h : m_halves) {
        if (!h.panel)
            continue;
        if (h.chip && h.panel->FindChild("CHIP") != h.chip) {
            (void)h.panel->ReplaceChild(h.chip, "CHIP", false);
            h.chip->SetDrawState(h.chipState);
        }
        if (h.serif && h.panel->FindChild("SERIF") != h.serif) {
            (void)h.panel->ReplaceChild(h.serif, "SERIF", false);
            h.serif->SetDrawState(h.serifState);
        }
    }
}

} // namespace VDR
