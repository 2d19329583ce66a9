/*
 * Prepares an attack before it is fought: it figures both sides, shows the forecast and lets the
 * player change supporter, reaction and weapons. Reset builds the widgets, and OnInit fills an
 * AttackRecord from the world's acting unit, target and weapon. Button events then change
 * m_record, refigure the hits concerned and refill the panels. The reaction ring and the weapon
 * list run as children that take over input and hand back through callbacks. StartBattle copies
 * the record into the world, while a cancel leaves that alone; both push a result and leave
 * through Finish.
 */
#include "game/map/command/attack_check.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/face_object.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/map/view/map_view.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/command/weapon_select.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/world/map_services.h"
#include "game/map/world/range_marks.h"
#include "game/map/rules/reach.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

// Modes for the world's FocusOn. The first is passed together with the pointer's place, the second
// by itself when the state ends.
constexpr int kFocusPointer = 2;
constexpr int kFocusActing = 3;
// Event value of the weapon button on the support panel. It shares a handler with the candidate
// chips, which send 0 to kCandidates - 1, so it must stay outside that range.
constexpr int kChipWeaponSelect = 4;

CGridCell* CellOf(CSlgWorld& world, const CMapUnit* unit) { return unit ? world.GetCell(unit->placement.cell) : nullptr; }

// Where the scene's pointer is; nothing when the scene has no input.
std::optional<ScreenPoint> PointerOf(const CSceneContext& ctx)
{
    if (!ctx.input)
        return std::nullopt;
    ScreenPoint point;
    ctx.input->GetPointerPos(&point.x, &point.y);
    return point;
}

// Looks up a widget by path and type. A null root, a root that is no panel, a missing path and a
// widget of another type all give null, so callers can test the result once and skip an absent
// part.
template <class T>
T* Part(CGuiObject* root, const std::string& path)
{
    auto* panel = dynamic_cast<IPanel*>(root);
    return panel ? dynamic_cast<T*>(panel->FindByPath(path)) : nullptr;
}

void Show(CGuiObject* obj, bool shown)
{
    if (obj)
        obj->SetVisible(shown);
}

void ShowAndActivate(CGuiObject* obj, bool on)
{
    if (!obj)
        return;
    obj->SetActive(on);
    obj->SetVisible(on);
}

// The label is rendered again after its text changes. Objects that are not text are ignored, null
// included.
void SetText(CGuiObject* obj, const std::string& text)
{
    if (auto* t = dynamic_cast<CTextObject*>(obj)) {
        t->SetLabelText(text);
        t->RenderAntialias4x();
    }
}

void SetNumber(CGuiObject* obj, int value)
{
    if (auto* n = dynamic_cast<CNumberBase*>(obj))
        n->SetValue(value);
}

// Does nothing unless the world has both its services and an effect layer. Side 0 is the left
// forecast, side 1 the right.
void ShowForecast(CSlgWorld& world, bool show, int side)
{
    if (world.services && world.effectLayer)
        world.services->ShowPanelItem(*world.effectLayer, show, side);
}

// Negative levels are raised to zero so that they never reach a gauge: -1 gives 0, 3 stays 3.
int SkillLevelAtLeastZero(CMapUnit& unit, int skill)
{
    const int level = unit.status.GetSkillLevel(skill);
    return level < 0 ? 0 : level;
}

// Skill numbers whose levels go to the gauge of remaining supports, one for attack support and one
// for defence support.
constexpr int kBackupAttack = 5;
constexpr int kBackupDefence = 6;

} // namespace

// Just the presentation value travels on the value stack. The record itself reaches the battle
// through world.confirmedAttack, which StartBattle sets before pushing.
void AttackCheckResult::Push(CSceneContext& ctx) const { ctx.PushValue(presentation); }

// Takes one value off the stack, so it must be called once for each Push. An empty stack gives
// nothing instead of a default result.
std::optional<AttackCheckResult> AttackCheckResult::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return AttackCheckResult{ctx.TakeValue()};
}

CAttackCheckState::CAttackCheckState() : m_handler(*this) { ClearParticipants(); }

// This state owns both support panels itself, because no more than one of them sits in child slot
// 2 at a time and the container would not free the other.
CAttackCheckState::~CAttackCheckState()
{
    // The support panel in use is a child; the container must not delete it a second time.
    if (m_supportInUse)
        DetachChild(2);
    delete m_supportPlayer;
    delete m_supportEnemy;
}

// --- building ---

void CAttackCheckState::Reset(CSceneContext& ctx)
{
    // The support panel has to leave slot 2 before the children are deleted, since it is deleted
    // by hand just below.
    DetachChild(2);
    m_supportInUse = nullptr;
    DeleteAllChildren();
    delete m_supportPlayer;
    delete m_supportEnemy;
    m_supportPlayer = m_supportEnemy = nullptr;
    // These pointed at children that are now gone. They must be null before the Attach methods
    // run, which would otherwise try to delete a child from a slot already emptied.
    m_main = nullptr;
    m_ring = nullptr;
    m_select = nullptr;
    m_handler.ring = nullptr;
    // The watcher carries the state value that Update acts on. It is switched between cancelling
    // the attack and cancelling the ring by changing that value.
    m_watcher = new CCancelWatcher(kCancelRequested);
    AddChild(m_watcher, 0);
    CSlgWorld* world = AsWorld(ctx);
    if (world)
        PrepareHelpOnce(kHelpTopic, *world, ctx);
    // The world's GUI definitions come first, the scene's are the fallback. With neither, the
    // state keeps just its watcher, and OnInit takes its branch for a missing main panel.
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    if (!defs)
        return;
    AttachMainPanel(defs->CreateObject("PANEL_BATTLEMAIN"));
    CGuiObject* ring = defs->CreateObject("COUNTER_CIRCLE");
    // An object of another type has no owner yet, so it is deleted here. m_ring then stays null
    // and OpenReactionRing returns at once.
    if (auto* r = dynamic_cast<CCircleMenu*>(ring))
        AttachReactionRing(r);
    else
        delete ring;
    AttachSupportPanels(defs->CreateObject("PANEL_SUPPORT_PLAYER"), defs->CreateObject("PANEL_SUPPORT_ENEMY"));
    // Reset runs before the attachment, because AttachWeaponSelect leaves the list inactive and
    // hidden until OpenWeaponSelect needs it.
    auto* select = new CWeaponSelectState(true);
    select->SetParentPointer(this);
    select->Reset(ctx);
    AttachWeaponSelect(select);
}

// Replaces whatever main panel was in slot 1. Null is accepted and leaves m_main null, a case
// OnInit handles.
void CAttackCheckState::AttachMainPanel(CGuiObject* panel)
{
    if (m_main)
        DeleteChild(1);
    m_main = panel;
    if (!panel)
        return;
    AddChild(panel, 1);
    panel->SetParentPointer(this);
    GuiHandler select;
    // The reaction button and the ring's items share OnSelect. The button sends 0, which falls to
    // the default branch and opens the ring; the ring's items send 1 to 3.
    select.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnSelect);
    if (auto* action = Part<CCtrlPanel>(panel, "PANEL_BATTLESTART/ACTION_BUTTON")) {
        // Each page holds its own button, and GetCurrentPage reaches just the selected one, so the
        // pages are selected in turn to bind them. The page left selected does not matter, as
        // SetUpPanels chooses again on entry.
        for (const char* page : {"ATK", "AVOID", "DEF", "DONT_ATK"}) {
            action->SelectByName(page);
            if (auto* b = dynamic_cast<CButton*>(action->GetCurrentPage()))
                BindHandler(b, select, 0);
        }
    }
    GuiHandler buttons;
    buttons.BindMember(this, &CAttackCheckState::OnBattleButtons);
    // Each page shows the present setting and sends the opposite one. With the presentation at 0
    // the OFF page is up; pressing it sends 1, which OnBattleButtons stores before turning to the
    // ON page.
    if (auto* demo = Part<CCtrlPanel>(panel, "PANEL_BATTLESTART/DEMO_ONOFF")) {
        demo->SelectByName("OFF_BUTTON");
        if (auto* b = dynamic_cast<CButton*>(demo->GetCurrentPage()))
            BindHandler(b, buttons, 1);
        demo->SelectByName("ON_BUTTON");
        if (auto* b = dynamic_cast<CButton*>(demo->GetCurrentPage()))
            BindHandler(b, buttons, 0);
    }
    if (auto* start = Part<CButton>(panel, "PANEL_BATTLESTART/BATTLESTART"))
        BindHandler(start, buttons, 2);
}

// Slot 3 belongs to the ring. The handler is bound again even for a null ring, so that it does not
// keep a pointer to the one just deleted.
void CAttackCheckState::AttachReactionRing(CCircleMenu* ring)
{
    if (m_ring)
        DeleteChild(3);
    m_ring = ring;
    // The reactions' values: 1 counter, 2 avoid, 3 defend.
    m_handler.BindRing(ring, {"", "COUNTER", "AVOID", "DEF"});
    if (!ring)
        return;
    AddChild(ring, 3);
    ring->SetParentPointer(this);
    // The ring stays out of sight and takes no input until OpenReactionRing.
    ring->SetActive(false);
    ring->SetVisible(false);
}

// Takes ownership of both panels. The one in use is detached first so that slot 2 is not left
// pointing at a deleted panel. Neither new panel becomes a child here: OnInit adds the one that
// fits the phase.
void CAttackCheckState::AttachSupportPanels(CGuiObject* player, CGuiObject* enemy)
{
    if (m_supportInUse) {
        DetachChild(2);
        m_supportInUse = nullptr;
    }
    delete m_supportPlayer;
    delete m_supportEnemy;
    m_supportPlayer = player;
    m_supportEnemy = enemy;
    auto bindChips = [this](CGuiObject* panel, void (CAttackCheckState::*member)(const orvascoEngine::ref_ptr<CGuiEvent>&,
                                                                                  CSceneContext&),
                            bool withSelect) {
        if (!panel)
            return;
        panel->SetParentPointer(this);
        GuiHandler handler;
        handler.BindMember(this, member);
        // Names count from 1 and event values from 0, so CHARA1 sends 0, the index of its entry in
        // m_candidates.
        for (int n = 1; n <= kCandidates; ++n) {
            if (auto* chip = Part<CButton>(panel, "PANEL_SUPPORT_R/CHARA" + std::to_string(n) + "/CHIP"))
                BindHandler(chip, handler, n - 1);
        }
        if (withSelect) {
            if (auto* b = Part<CButton>(panel, "PANEL_SUPPORT_R/WEAPON_SELECT"))
                BindHandler(b, handler, kChipWeaponSelect);
        }
    };
    // The player's panel is used when the player attacks, so its chips choose the attack
    // supporter. The other one is used in the computer's phase, when its chips choose the defence
    // supporter, who brings no weapon and needs no weapon button.
    bindChips(player, &CAttackCheckState::OnAttackChip, true);
    bindChips(enemy, &CAttackCheckState::OnDefenceChip, false);
}

// Slot 4 belongs to the weapon list. A former list is deleted by its slot before m_select changes.
void CAttackCheckState::AttachWeaponSelect(CWeaponSelectState* select)
{
    if (m_select)
        DeleteChild(4);
    m_select = select;
    if (!select)
        return;
    AddChild(select, 4);
    select->SetParentPointer(this);
    select->SetActive(false);
    select->SetVisible(false);
}

// --- entry ---

void CAttackCheckState::ClearParticipants()
{
    // A weapon of -1 means none, because values from 0 upwards are looked up as weapon ids.
    // Likewise a selected chip of -1 means that no supporter is chosen.
    m_record = AttackRecord{};
    for (BattleParticipant& p : m_record.participants)
        p = BattleParticipant{nullptr, -1, 0, 0};
    m_computer = 0;
    m_selectedChip = -1;
}

void CAttackCheckState::ClearCandidates()
{
    for (Candidate& c : m_candidates)
        c = Candidate{};
}

// Tells whose phase it is, with side 0 as the player's. This is not the same as m_computer, which
// tells whether the unit on the player's side is itself run by the computer.
bool CAttackCheckState::ComputerPhase(CSlgWorld& world) { return world.PhaseSide() != 0; }

void CAttackCheckState::OnInit(CSceneContext& ctx)
{
    // A request left in the state from an earlier run must not be acted on by the next Update.
    SetState(kIdle);
    CSlgWorld* world = AsWorld(ctx);
    ClearParticipants();
    ClearCandidates();
    CMapUnit* attacker = world ? GetActingUnit(*world) : nullptr;
    CMapUnit* defender = world ? GetTargetUnit(*world) : nullptr;
    CWeapon* weapon = world ? world->WeaponInUse() : nullptr;
    CGridCell* defenderCell = world ? CellOf(*world, defender) : nullptr;
    // Without a world there is no attacker, so the marks are read only with one.
    if (!attacker || !defender || !weapon || !defenderCell || !CRangeMarks(*world).HasMarks(defender->placement.cell)) {
        orvascoEngine::CErrorLog::Instance().Out("CAttackCheckState: attacker, defender or weapon missing");
        // A result is pushed even when entry fails, so that whoever takes it finds a value. Finish
        // is not needed, as no forecast has been shown and the input has not been unlocked.
        AttackCheckResult{}.Push(ctx);
        ReturnState();
        return;
    }
    // The input is opened for the panels here; Finish locks it again.
    if (ctx.input) {
        ctx.input->SetLocked(false);
        ctx.input->SetCursorVisible(true);
    }
    const bool computerPhase = ComputerPhase(*world);
    // The route marks of earlier walks go, as on every entry.
    world->ClearRouteMarks();
    BuildAttackRecord(&m_record, attacker, world->WeaponInUseId(), defender,
                      computerPhase ? SupportPicker::kComputerAttacks : SupportPicker::kPlayerAttacks, *world);
    CGuiObject* wanted = computerPhase ? m_supportEnemy : m_supportPlayer;
    // The player picks among the candidates of their own side: the defence's in the computer's
    // phase, the attack's in their own.
    const SupporterChoice& picked = computerPhase ? m_record.defenceSupport : m_record.attackSupport;
    // Candidates and choice are copied out of the record. A weapon picked later is written to
    // m_candidates and reaches the record through ApplyAttackSupporter.
    m_candidates = picked.candidates;
    m_selectedChip = picked.chosen;
    if (computerPhase) {
        // The unit asked about is the one on the player's side: the defender in the computer's
        // phase, the attacker otherwise. A unit without an ai counts as the player's own.
        m_computer = defender->ai && defender->ai->IsComputer() ? 1 : 0;
        // An attack by the other side cannot be cancelled. The watcher is turned on again just
        // while the reaction ring is open.
        if (m_watcher)
            m_watcher->SetActive(false);
    } else {
        m_computer = attacker->ai && attacker->ai->IsComputer() ? 1 : 0;
        if (m_watcher) {
            // The value is set again on entry because OpenReactionRing may have left the ring's
            // cancel value in the watcher.
            m_watcher->SetValue(kCancelRequested);
            m_watcher->SetActive(!m_computer);
        }
    }
    // The panels change places just when the phase calls for the other one. The one taken out is
    // detached, not deleted, and waits for a later entry.
    if (wanted != m_supportInUse) {
        if (m_supportInUse)
            DetachChild(2);
        m_supportInUse = wanted;
        if (wanted)
            AddChild(wanted, 2);
    }
    SetPanelsActive(true);
    SetUpPanels(*world, ctx);
    // The player's chosen supporter has its weapon from the record, as if its chip had been
    // decided.
    if (m_selectedChip >= 0 && !computerPhase && m_record.participants[kAttackSupporter].unit)
        FillSupportAttackRow(*world);
    // SetUpPanels leaves this HP out in the computer's phase, so it is filled here for a supporter
    // who is already chosen.
    if (m_selectedChip >= 0 && computerPhase)
        FillDefenceSupporterHp(*world);
    if (!m_main) {
        // Nothing to press: the player's attack is taken back; an attack that cannot be taken
        // back (a computer's, or a computer-controlled player unit's) goes ahead as set up.
        orvascoEngine::CErrorLog::Instance().Out("CAttackCheckState: no panel \"PANEL_BATTLEMAIN\"");
        if (computerPhase || m_computer) {
            StartBattle(*world, ctx);
        } else {
            AttackCheckResult{}.Push(ctx);
            Finish(ctx);
        }
        return;
    }
    // Comes last, when the panels that the help page belongs to are filled. Reset has already
    // prepared the same topic.
    ShowHelpOnce(kHelpTopic, *world, ctx);
}

// --- supporters ---

void CAttackCheckState::ApplyAttackSupporter(CSlgWorld& world)
{
    // Moves the chosen candidate into the record and refigures its blow. It does not touch the
    // panel, so callers follow it with FillSupportAttackRow.
    BattleParticipant& s = m_record.participants[kAttackSupporter];
    if (m_selectedChip < 0) {
        // Refigured empty, so that no blow of the supporter that left stays in the record.
        s = BattleParticipant{nullptr, -1, 0, 0};
        FigureAttackHit(&m_record, kAttackSupporter, world);
        return;
    }
    s.unit = world.FindUnit(m_candidates[m_selectedChip].unitId);
    s.weapon = m_candidates[m_selectedChip].weaponId;
    FigureAttackHit(&m_record, kAttackSupporter, world);
}

// Puts the former chip's button back to normal so that two chips are not kept at once. Going from
// index 0 to 2 resets CHARA1. Choosing the same index again leaves its button alone.
void CAttackCheckState::SelectChip(int index)
{
    if (m_selectedChip >= 0 && m_selectedChip != index) {
        if (auto* chip = Part<CButton>(m_supportInUse, "PANEL_SUPPORT_R/CHARA" + std::to_string(m_selectedChip + 1) + "/CHIP"))
            chip->SetState(kButtonNormal);
    }
    m_selectedChip = index;
}

// Gives null when no support panel is in use, which the fill methods take as nothing to do.
IPanel* CAttackCheckState::SupportSide(const char* name) const { return Part<IPanel>(m_supportInUse, name); }

// --- panels ---

void CAttackCheckState::SetPanelsActive(bool active)
{
    // This changes whether the panels respond, not whether they are seen, so they stay on view
    // behind the ring or the weapon list.
    if (m_main)
        m_main->SetActive(active);
    if (m_supportInUse)
        m_supportInUse->SetActive(active);
}

void CAttackCheckState::ShowReactionButton()
{
    if (auto* action = Part<CCtrlPanel>(m_main, "PANEL_BATTLESTART/ACTION_BUTTON"))
        action->SelectByName(ReactionButtonName(Reaction()));
}

// The defender's weapon field doubles as its reaction. Three special values mean no answer,
// defending and evading; anything else is the id of the counter weapon and shows the ATK page.
std::string CAttackCheckState::ReactionButtonName(int reaction)
{
    switch (reaction) {
    case reaction::kNone: return "DONT_ATK";
    case reaction::kDefend: return "DEF";
    case reaction::kEvade: return "AVOID";
    default: return "ATK";
    }
}

// Reads the same field as ReactionButtonName but gives the label: a fixed word for the three
// special values, otherwise the weapon's name. An id that finds no weapon gives an empty label.
std::string CAttackCheckState::ReactionText(int reaction, CSlgWorld& world)
{
    switch (reaction) {
    case reaction::kNone: return SJIS("反撃不能");
    case reaction::kDefend: return SJIS("防御");
    case reaction::kEvade: return SJIS("回避");
    default: {
        CWeapon* w = world.FindWeapon(reaction);
        return w ? w->definition.name : std::string();
    }
    }
}

void CAttackCheckState::SetUpPanels(CSlgWorld& world, CSceneContext& ctx)
{
    const bool computerPhase = ComputerPhase(world);
    // The player's unit is always on the right.
    FillParticipantPanel(computerPhase ? kAttacker : kDefender, 0, world, ctx);
    FillParticipantPanel(computerPhase ? kDefender : kAttacker, 1, world, ctx);
    FillSupportAttackPanel(world, ctx);
    FillSupportDefencePanel(world, ctx);
    CMapUnit* defender = m_record.participants[kDefender].unit;
    // The reaction button is offered when the computer attacks a unit that the player controls. In
    // the player's own phase, or for a computer-run defender, it is hidden and inactive.
    const bool playerDefends = computerPhase && !m_computer;
    Show(Part<CGuiObject>(m_main, "PANEL_BATTLESTART/HEADER_ACTION"),
         playerDefends && defender && !IsActionStopped(defender->status));
    if (auto* action = Part<CCtrlPanel>(m_main, "PANEL_BATTLESTART/ACTION_BUTTON")) {
        ShowAndActivate(action, playerDefends);
        if (playerDefends)
            action->SelectByName(Reaction() == reaction::kNone ? "DONT_ATK" : "ATK");
    }
    if (auto* demo = Part<CCtrlPanel>(m_main, "PANEL_BATTLESTART/DEMO_ONOFF"))
        demo->SelectByName(world.Presentation() != 0 ? "ON_BUTTON" : "OFF_BUTTON");
}

void CAttackCheckState::FillParticipantPanel(int i, int side, CSlgWorld& world, CSceneContext& ctx)
{
    // i is the participant's index in the record, side the place on screen: 0 left, 1 right. In
    // the computer's phase the attacker is filled with side 0 and the defender with side 1; in the
    // player's phase it is the other way round.
    CMapUnit* unit = m_record.participants[i].unit;
    if (!unit)
        return;
    ShowForecast(world, true, side);
    if (world.services && world.effectLayer)
        world.services->FillForecastPanel(*world.effectLayer, side, unit, 1, unit->status.GetMorale(), 0, 0);
    auto* panel = Part<IPanel>(m_main, side == 0 ? "PANEL_ACTION_L" : "PANEL_ACTION_R");
    if (!panel)
        return;
    // Every widget on the panel is optional. One that is absent or of another type is passed over
    // and the rest are still filled.
    if (auto* face = dynamic_cast<CFaceObject*>(panel->FindChild("CHARA")))
        face->ShowFace(unit->status.faceNumber, "DEFAULT", ctx, 0, 0);
    FillActionPanel(*panel, i, world);
    if (auto* joutai = dynamic_cast<CPanel*>(panel->FindChild("JOUTAI")))
        FillStatusBoostPanel(*joutai, unit->status.counters, true);
    if (auto* spirits = dynamic_cast<CPanel*>(panel->FindChild("SPIRITS")))
        FillStatusIcons(*spirits, unit->status.effectFlags, world.databases.spirits);
}

void CAttackCheckState::FillActionPanel(IPanel& panel, int i, CSlgWorld& world)
{
    const BattleParticipant& p = m_record.participants[i];
    if (auto* name = dynamic_cast<CTextObject*>(panel.FindChild("WEAPON_NAME"))) {
        const std::string text = ReactionText(p.weapon, world);
        // Text is rendered again just when it differs, since this runs after each change of
        // reaction or weapon and the name is often the same.
        if (name->GetLabelText() != text)
            SetText(name, text);
    }
    // Attackers are measured by the distance of the attack, defenders by that of the counter,
    // which the record keeps apart. The wrong one could show a false range mark.
    const bool attackSide = i == kAttacker || i == kAttackSupporter;
    ShowRangeMark(p.weapon, panel.FindChild("MARK_RANGE"), attackSide ? m_record.distance : m_record.counterDistance, world);
    SetNumber(panel.FindChild("HIT"), ShownHit(i));
}

void CAttackCheckState::ShowRangeMark(int weapon, CGuiObject* mark, int distance, CSlgWorld& world)
{
    if (!mark)
        return;
    // A negative value is not looked up at all. That and an id without a weapon both hide the
    // mark.
    CWeapon* w = weapon >= 0 ? world.FindWeapon(weapon) : nullptr;
    if (!w) {
        mark->SetVisible(false);
        return;
    }
    mark->SetVisible(true);
    // The page depends on the distance passed in: CORERANGE when the weapon's IsInRange2 accepts
    // it, otherwise ALLRANGE.
    if (auto* pages = dynamic_cast<CCtrlPanel*>(mark))
        pages->SelectByName(w->IsInRange2(distance) ? "CORERANGE" : "ALLRANGE");
}

void CAttackCheckState::HideSupporterChips(IPanel& side)
{
    // A side without a supporter shows nothing, not even its empty plate.
    Show(side.FindChild("BACK"), false);
    Show(side.FindChild("CHARA"), false);
    // The numbered chips hold buttons, so they are made inactive as well as hidden.
    // FillSupportChips turns on again those that have a candidate.
    for (int n = 1; n <= kCandidates; ++n)
        ShowAndActivate(side.FindChild("CHARA" + std::to_string(n)), false);
}

void CAttackCheckState::FillSupportAttackPanel(CSlgWorld& world, CSceneContext& ctx)
{
    // The attack side is the left half in the computer's phase and the right half in the player's.
    // Everything is hidden first and then shown as needed, because the panel is reused and may
    // still show an earlier attack.
    const bool computerPhase = ComputerPhase(world);
    IPanel* side = SupportSide(computerPhase ? "PANEL_SUPPORT_L" : "PANEL_SUPPORT_R");
    if (!side)
        return;
    // The supporter's HP belongs to the defence side; this side never fills it.
    for (const char* name : {"HIT", "WEAPON_NAME", "MARK_RANGE", "HP", "HP_MAX", "HP_NOW"})
        Show(side->FindChild(name), false);
    // Only the player's own supporter can change its weapon.
    ShowAndActivate(side->FindChild("WEAPON_SELECT"), false);
    HideSupporterChips(*side);
    // With no supporter in the record the side stays blank, candidate chips included.
    if (!m_record.participants[kAttackSupporter].unit)
        return;
    if (!computerPhase)
        ShowAndActivate(side->FindChild("WEAPON_SELECT"), true);
    FillSupportChips(*side, computerPhase, true, world, ctx);
    // The computer's supporter is settled already, so its blow is figured and shown at once. For
    // the player's phase, OnInit fills the row after the panels, and chip events refill it.
    if (computerPhase) {
        FigureAttackHit(&m_record, kAttackSupporter, world);
        FillSupportAttackRow(world);
    }
}

void CAttackCheckState::FillSupportDefencePanel(CSlgWorld& world, CSceneContext& ctx)
{
    // Mirrors FillSupportAttackPanel with the halves exchanged, so the two methods never write to
    // the same side in one phase.
    const bool computerPhase = ComputerPhase(world);
    IPanel* side = SupportSide(computerPhase ? "PANEL_SUPPORT_R" : "PANEL_SUPPORT_L");
    if (!side)
        return;
    // A defence supporter brings no weapon, and the unknown-HP marks are only for a foe's
    // supporter (the player's phase): every other figure of this side stays hidden.
    for (const char* name : {"HP", "HP_MAX", "HP_NOW", "HIT", "WEAPON_NAME", "MARK_RANGE"})
        Show(side->FindChild(name), false);
    ShowAndActivate(side->FindChild("WEAPON_SELECT"), false);
    HideSupporterChips(*side);
    if (!m_record.participants[kDefenceSupporter].unit)
        return;
    // In the player's phase the defence supporter is the foe's choice and is shown as fixed, with
    // its HP filled at once. In the computer's phase the player chooses among chips.
    FillSupportChips(*side, !computerPhase, false, world, ctx);
    if (!computerPhase)
        FillDefenceSupporterHp(world);
}

void CAttackCheckState::FillSupportChips(IPanel& side, bool fixed, bool attackSide, CSlgWorld& world, CSceneContext& ctx)
{
    // REMAIN may be a gauge or a plain number. The gauge gets the supports left together with the
    // skill level, the number just the supports left.
    auto fillRemain = [&](IPanel* chip, CMapUnit* unit) {
        if (!chip || !unit)
            return;
        CGuiObject* remain = chip->FindChild("REMAIN");
        if (auto* gauge = dynamic_cast<CGauge*>(remain))
            gauge->SetMaxAndValue(attackSide ? unit->status.supportAttacksLeft : unit->status.supportDefencesLeft,
                                  SkillLevelAtLeastZero(*unit, attackSide ? kBackupAttack : kBackupDefence));
        else
            SetNumber(remain, attackSide ? unit->status.supportAttacksLeft : unit->status.supportDefencesLeft);
    };
    Show(side.FindChild("BACK"), true);
    // A fixed supporter uses the single CHARA plate and comes from the record. Otherwise the
    // numbered chips are filled from m_candidates, chosen or not.
    if (fixed) {
        auto* chip = dynamic_cast<IPanel*>(side.FindChild("CHARA"));
        Show(chip, true);
        CMapUnit* unit = m_record.participants[attackSide ? kAttackSupporter : kDefenceSupporter].unit;
        FillSupporterChip(chip, unit, true, world, ctx);
        fillRemain(chip, unit);
        return;
    }
    for (int i = 0; i < kCandidates; ++i) {
        // A negative unit id marks an empty slot. Its chip was already hidden by
        // HideSupporterChips.
        if (m_candidates[i].unitId < 0)
            continue;
        auto* chip = dynamic_cast<IPanel*>(side.FindChild("CHARA" + std::to_string(i + 1)));
        ShowAndActivate(chip, true);
        CMapUnit* unit = world.FindUnit(m_candidates[i].unitId);
        FillSupporterChip(chip, unit, false, world, ctx);
        fillRemain(chip, unit);
        // The chosen chip is drawn as kept: with m_selectedChip at 1, CHARA2 is kept and the
        // others are normal.
        if (auto* button = chip ? dynamic_cast<CButton*>(chip->FindChild("CHIP")) : nullptr)
            button->SetState(i == m_selectedChip ? kButtonKept : kButtonNormal);
    }
}

void CAttackCheckState::FillSupporterChip(IPanel* chip, CMapUnit* unit, bool fixed, CSlgWorld& world, CSceneContext& ctx)
{
    if (!chip || !unit)
        return;
    if (fixed) {
        // The other side's supporter cannot be picked: its standing picture takes the button's
        // place.
        auto* panel = dynamic_cast<CPanel*>(chip);
        // The place is checked before the clip is made, so that no clip is created that nothing
        // would take over.
        if (!panel || !panel->FindChild("CHIP"))
            return;
        CClipState* stand = CreateStandingClipByName(unit->mapSymbols.get(), "BEFORE_BOTTOM");
        if (!stand)
            return;
        stand->Reset(ctx);
        (void)panel->ReplaceChild(stand, "CHIP", true);
        return;
    }
    // The button is given its pictures first and reset afterwards. A unit without map symbols
    // leaves the button's pictures as they were.
    if (auto* button = dynamic_cast<CStateButton*>(chip->FindChild("CHIP"))) {
        if (unit->mapSymbols)
            unit->mapSymbols->SetButtonByName(button, "BUTTON_SLG", 0, 0);
        button->Reset(ctx);
    }
}

void CAttackCheckState::FillSupportAttackRow(CSlgWorld& world)
{
    // Shows what the record holds and figures nothing, so FigureAttackHit must have run before.
    // With no supporter it hides the three items, which is how a released chip clears its row.
    IPanel* side = SupportSide(ComputerPhase(world) ? "PANEL_SUPPORT_L" : "PANEL_SUPPORT_R");
    if (!side)
        return;
    const BattleParticipant& s = m_record.participants[kAttackSupporter];
    const bool shown = s.unit != nullptr;
    for (const char* name : {"HIT", "WEAPON_NAME", "MARK_RANGE"})
        Show(side->FindChild(name), shown);
    if (!shown)
        return;
    SetNumber(side->FindChild("HIT"), ShownHit(kAttackSupporter));
    SetText(side->FindChild("WEAPON_NAME"), ReactionText(s.weapon, world));
    ShowRangeMark(s.weapon, side->FindChild("MARK_RANGE"), m_record.distance, world);
}

void CAttackCheckState::FillDefenceSupporterHp(CSlgWorld& world)
{
    // Serves both phases, with the half chosen by the phase. Without a defence supporter the gauge
    // and both marks are hidden.
    IPanel* side = SupportSide(ComputerPhase(world) ? "PANEL_SUPPORT_R" : "PANEL_SUPPORT_L");
    if (!side)
        return;
    CMapUnit* unit = m_record.participants[kDefenceSupporter].unit;
    CGuiObject* hp = side->FindChild("HP");
    Show(hp, unit != nullptr);
    if (!unit) {
        Show(side->FindChild("HP_MAX"), false);
        Show(side->FindChild("HP_NOW"), false);
        return;
    }
    const bool revealed = unit->placement.revealed != 0;
    // HP_MAX and HP_NOW are the unknown marks, not figures, so they show exactly when the gauge's
    // own figures do not.
    Show(side->FindChild("HP_MAX"), !revealed);
    Show(side->FindChild("HP_NOW"), !revealed);
    if (auto* gauge = dynamic_cast<CGauge*>(hp)) {
        // The unknown marks stand in for the counter's figures of a supporter not yet revealed.
        gauge->SetVisibleParts(revealed);
        gauge->SetMaxAndValue(unit->status.GetHp(), unit->status.battle[CBattleValues::kHp]);
    }
}

// --- input ---

void CAttackCheckState::Update(CSceneContext& ctx)
{
    // Requests arrive as state values and are handled on the next Update, which returns the state
    // to idle so that each is answered once.
    switch (GetState()) {
    case kCancelRequested:
        // Only the player's own attack can be taken back.
        if (CSlgWorld* world = AsWorld(ctx); world && (ComputerPhase(*world) || m_computer)) {
            // The request is dropped, not kept, or it would come up again on each Update.
            SetState(kIdle);
            break;
        }
        // The result must be on the stack before Finish, which returns from this state.
        AttackCheckResult{}.Push(ctx);
        Finish(ctx);
        break;
    case kRingCancelRequested:
        // Since the state is neither kCounterChosen nor kRingOpen when the ring has closed,
        // OnRingDone just brings the panels back and the reaction stays as it was.
        m_handler.PlayRing(kCircleExit, ctx);
        SetState(kIdle);
        break;
    default: break;
    }
}

void CAttackCheckState::Finish(CSceneContext& ctx)
{
    // Callers push their AttackCheckResult before coming here. Both forecasts are taken down and
    // the focus goes back before the state is left.
    if (CSlgWorld* world = AsWorld(ctx)) {
        ShowForecast(*world, false, 0);
        ShowForecast(*world, false, 1);
        world->FocusOn(kFocusActing);
    }
    if (ctx.input)
        ctx.input->SetLocked(true);
    SetState(kIdle);
    ReturnState();
}

void CAttackCheckState::OnBattleButtons(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !IsDecideEvent(event))
        return;
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // May be null. The presentation setting is stored all the same, and just the turning of the
    // page is skipped.
    auto* demo = Part<CCtrlPanel>(m_main, "PANEL_BATTLESTART/DEMO_ONOFF");
    switch (event->value) {
    case 0:
    case 1:
        world->SetPresentation(event->value);
        if (demo) {
            demo->SelectByName(event->value == 0 ? "OFF_BUTTON" : "ON_BUTTON");
            if (CGuiObject* page = demo->GetCurrentPage())
                page->Reset(ctx);
        }
        break;
    case 2: StartBattle(*world, ctx); break;
    default: break;
    }
}

void CAttackCheckState::StartBattle(CSlgWorld& world, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
    // The world gets its own copy, so a later ClearParticipants or a new entry here does not alter
    // the attack that was confirmed. It is set before the result is pushed, ready for whoever
    // takes that result.
    world.confirmedAttack = std::make_shared<AttackRecord>(m_record);
    AttackCheckResult{world.Presentation()}.Push(ctx);
    Finish(ctx);
}

void CAttackCheckState::OnAttackChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!event || !world)
        return;
    if (IsDecideEvent(event)) {
        // Tested before the range check on chips, because this value is no candidate index and
        // would index m_candidates wrongly.
        if (event->value == kChipWeaponSelect) {
            if (m_selectedChip < 0)
                return;
            CMapUnit* unit = world->FindUnit(m_candidates[m_selectedChip].unitId);
            // A supporter run by the computer keeps the weapon chosen for it.
            if (!unit || (unit->ai && unit->ai->IsComputer()))
                return;
            SetState(kSupportWeaponOpen);
            OpenWeaponSelect(unit->id, false, false, ctx);
            return;
        }
        // Guards the array access and also refuses empty slots, whose unit id is negative.
        if (event->value < 0 || event->value >= kCandidates || m_candidates[event->value].unitId < 0)
            return;
        SelectChip(event->value);
        // The weapon is chosen afresh on each pick, so one taken by hand earlier for this
        // candidate is replaced.
        if (CMapUnit* unit = world->FindUnit(m_candidates[m_selectedChip].unitId))
            m_candidates[m_selectedChip].weaponId = AttackSupporterWeapon(*unit, m_record, *world);
        ApplyAttackSupporter(*world);
        FillSupportAttackRow(*world);
    } else if (IsReleaseEvent(event)) {
        // Letting go of a kept chip removes the supporter. The blow is refigured without it, and
        // the row then hides itself because the record has no unit there.
        m_selectedChip = -1;
        m_record.participants[kAttackSupporter] = BattleParticipant{nullptr, -1, 0, 0};
        FigureAttackHit(&m_record, kAttackSupporter, *world);
        FillSupportAttackRow(*world);
    }
}

void CAttackCheckState::OnDefenceChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!event || !world)
        return;
    if (IsDecideEvent(event)) {
        if (event->value < 0 || event->value >= kCandidates || m_candidates[event->value].unitId < 0)
            return;
        SelectChip(event->value);
        // Just the unit is entered, as a defence supporter strikes no blow of its own. The weapon
        // field is not set here.
        m_record.participants[kDefenceSupporter].unit = world->FindUnit(m_candidates[event->value].unitId);
    } else if (IsReleaseEvent(event)) {
        m_selectedChip = -1;
        m_record.participants[kDefenceSupporter] = BattleParticipant{nullptr, -1, 0, 0};
    } else {
        // Other events leave the record unchanged, so nothing has to be figured or filled again.
        return;
    }
    // The attacker's blow on the defence supporter.
    FigureAttackCriticals(&m_record, *world);
    FillDefenceSupporterHp(*world);
}

void CAttackCheckState::OpenReactionRing(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!m_ring || !world)
        return;
    SetState(kRingOpen);
    // The same watcher now sends the ring's cancel value, so a cancel closes the ring and does not
    // take back the attack.
    if (m_watcher) {
        m_watcher->SetValue(kRingCancelRequested);
        m_watcher->SetActive(true);
    }
    SetPanelsActive(false);
    m_ring->SetActive(true);
    m_ring->SetVisible(true);
    // The focus is moved first because the ring takes its place from focusX and focusY, which
    // would otherwise be those of an earlier focus.
    world->FocusOn(kFocusPointer, PointerOf(ctx));
    m_ring->SetX(world->focusX);
    m_ring->SetY(world->focusY);
    m_ring->HideAll();
    // Offers what would change the reaction. A unit set to evade gets DEF, plus COUNTER if it can
    // counter; one set to counter gets all three, COUNTER then serving to change the weapon. One
    // with no answer gets AVOID and DEF.
    const int r = Reaction();
    const bool canCounter = !m_record.cannotCounter;
    if (r == reaction::kNone) {
        m_ring->ShowItem(true, "AVOID", ctx);
        m_ring->ShowItem(true, "DEF", ctx);
    } else {
        if (canCounter)
            m_ring->ShowItem(true, "COUNTER", ctx);
        if (r != reaction::kEvade)
            m_ring->ShowItem(true, "AVOID", ctx);
        if (r != reaction::kDefend)
            m_ring->ShowItem(true, "DEF", ctx);
    }
    m_handler.PlayRing(kCircleIntro, ctx);
}

void CAttackCheckState::CHandler::OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // Receives the reaction button's press as well as the ring's choices. The value tells them
    // apart.
    if (!event || !IsDecideEvent(event))
        return;
    // No cancel is taken while the ring closes. The default branch turns the watcher on again
    // through OpenReactionRing.
    if (m_owner.m_watcher)
        m_owner.m_watcher->SetActive(false);
    switch (event->value) {
    case 1:
        // Set before the exit is played, because OnRingDone reads the state to learn that the
        // weapon list comes next.
        m_owner.SetState(kCounterChosen);
        PlayRing(kCircleExit, ctx);
        break;
    case 2:
    case 3:
        // The reaction is written straight into the defender's weapon field, where Reaction's
        // readers and the hit figures find it. For example, event value 3 stores
        // reaction::kDefend.
        m_owner.m_record.participants[kDefender].weapon = event->value == 2 ? reaction::kEvade : reaction::kDefend;
        // This state tells OnRingDone that a reaction was chosen and the figures must be refilled.
        m_owner.SetState(kRingOpen);
        PlayRing(kCircleExit, ctx);
        break;
    default: m_owner.OpenReactionRing(ctx); break;
    }
}

void CAttackCheckState::CHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    // After the opening the ring just needs the input. The remaining code is for the closing.
    if (phase == kCircleIntro) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        return;
    }
    if (m_owner.m_ring) {
        m_owner.m_ring->SetActive(false);
        m_owner.m_ring->SetVisible(false);
    }
    if (!world)
        return;
    // The weapon list takes over from the ring, so the panels are not made active here.
    // AfterWeaponSelect does that when the list closes.
    if (m_owner.GetState() == kCounterChosen) {
        CMapUnit* defender = m_owner.m_record.participants[kDefender].unit;
        m_owner.OpenWeaponSelect(defender ? defender->id : -1, true, true, ctx);
        return;
    }
    // Reached with a new reaction. After a cancel the state is different and the old figures still
    // hold.
    if (m_owner.GetState() == kRingOpen) {
        m_owner.RefillAfterReaction(*world, ctx);
        m_owner.SetState(kIdle);
    }
    if (ctx.input)
        ctx.input->SetLocked(false);
    m_owner.SetPanelsActive(true);
    if (m_owner.m_watcher)
        m_owner.m_watcher->SetActive(false);
    m_owner.ShowReactionButton();
}

void CAttackCheckState::RefillAfterReaction(CSlgWorld& world, CSceneContext& ctx)
{
    // A STATUS attack stays the sure hit the exchange makes of it, whatever the reaction.
    FigureAttackHit(&m_record, kAttacker, world, m_record.statusAttack);
    // The defender's own blow depends on the reaction too, since evading or defending gives up the
    // counter weapon.
    FigureAttackHit(&m_record, kDefender, world);
    const bool computerPhase = ComputerPhase(world);
    FillParticipantPanel(computerPhase ? kAttacker : kDefender, 0, world, ctx);
    FillParticipantPanel(computerPhase ? kDefender : kAttacker, 1, world, ctx);
    // The attack supporter strikes the same defender, so its blow is refigured with the new
    // reaction before its row is filled.
    if (m_record.participants[kAttackSupporter].unit) {
        FigureAttackHit(&m_record, kAttackSupporter, world);
        FillSupportAttackRow(world);
    }
}

void CAttackCheckState::OpenWeaponSelect(int unitId, bool forCounter, bool defenderView, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world || !m_select)
        return;
    SetPanelsActive(false);
    if (m_watcher)
        m_watcher->SetActive(false);
    if (ctx.input)
        ctx.input->SetLocked(true);
    m_selectForCounter = forCounter;
    // The list works on the world's acting unit, so the defender or supporter stands in for it
    // meanwhile. AfterWeaponSelect must put the saved id back, or the rest of the turn would go on
    // with the wrong unit.
    m_savedActing = world->ActingUnitId();
    world->SetActingUnitId(unitId);
    CWeaponSelectState::DoneCallback done;
    // The callback decides where the chosen weapon goes: into the defender's reaction, or into the
    // supporter's candidate entry.
    done.BindMember(this, forCounter ? &CAttackCheckState::OnCounterWeaponChosen : &CAttackCheckState::OnSupportWeaponChosen);
    m_select->SetDoneCallback(done);
    WeaponSelectArguments args;
    args.counterMode = true;
    // A counter is measured from the defender's side, support from the attacker's. The height is
    // passed without its sign, so -2 and 2 give the same argument.
    args.distance = defenderView ? m_record.counterDistance : m_record.distance;
    args.secondCount = m_record.secondCount;
    args.height = std::abs(defenderView ? m_record.defenderHeight : m_record.attackerHeight);
    // Pushed before OnInit, so that the list finds its arguments on the value stack when it
    // starts.
    args.Push(ctx);
    world->FocusOn(kFocusPointer, PointerOf(ctx));
    m_select->OnInit(ctx);
    m_select->SetActive(true);
    m_select->SetVisible(true);
}

void CAttackCheckState::AfterWeaponSelect(CSceneContext& ctx)
{
    // Undoes what OpenWeaponSelect changed, whether a weapon was chosen or not. The watcher is
    // left off, and each callback decides about it.
    if (m_select) {
        m_select->SetActive(false);
        m_select->SetVisible(false);
    }
    SetState(kIdle);
    SetPanelsActive(true);
    if (ctx.input)
        ctx.input->SetLocked(false);
    if (CSlgWorld* world = AsWorld(ctx))
        world->SetActingUnitId(m_savedActing);
}

void CAttackCheckState::OnCounterWeaponChosen(int cancelled, CSceneContext& ctx)
{
    AfterWeaponSelect(ctx);
    // The result is taken off the stack even after a cancel, or the value left behind would be
    // read by the next one to pop.
    const int chosen = WeaponSelectResult::Pop(ctx).weaponId;
    CSlgWorld* world = AsWorld(ctx);
    if (cancelled || !world)
        return;
    // A weapon id in this field makes countering the reaction, replacing an earlier evade or
    // defend. Both sides' hits are then refigured and their panels refilled.
    m_record.participants[kDefender].weapon = chosen;
    FigureAttackHit(&m_record, kDefender, *world);
    FigureAttackHit(&m_record, kAttacker, *world);
    const bool computerPhase = ComputerPhase(*world);
    FillParticipantPanel(computerPhase ? kDefender : kAttacker, 1, *world, ctx);
    FillParticipantPanel(computerPhase ? kAttacker : kDefender, 0, *world, ctx);
    if (auto* action = Part<CCtrlPanel>(m_main, "PANEL_BATTLESTART/ACTION_BUTTON"))
        action->SelectByName("ATK");
}

void CAttackCheckState::OnSupportWeaponChosen(int cancelled, CSceneContext& ctx)
{
    AfterWeaponSelect(ctx);
    // Back in the player's own phase the attack can be cancelled again, unless the computer runs
    // the attacker. OnCounterWeaponChosen has no such step, since a computer's attack cannot be
    // taken back.
    if (m_watcher)
        m_watcher->SetActive(!m_computer);
    const int chosen = WeaponSelectResult::Pop(ctx).weaponId;
    CSlgWorld* world = AsWorld(ctx);
    // A cancel keeps the supporter's former weapon and its figures.
    if (cancelled || !world || m_selectedChip < 0)
        return;
    // The candidate entry is changed first, because ApplyAttackSupporter copies the weapon from
    // there into the record.
    m_candidates[m_selectedChip].weaponId = chosen;
    ApplyAttackSupporter(*world);
    FillSupportAttackRow(*world);
}

} // namespace VDR
