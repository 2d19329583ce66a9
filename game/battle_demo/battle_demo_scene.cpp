/*
 * Runs the battle animation: it turns the battle record into a list of steps, plays them between
 * the layers of a background and under curtains, gauge panels, a message window and damage
 * figures, then asks to return to the scene before. Set-up is spread over frames; after it the
 * state goes from fade-in to playing, fade-out and returning. The plan made from the record and
 * the dice rolls decides which definitions are loaded, which steps are built and which panel
 * belongs to which unit. The scene's own context carries the parts and the numbered variables that
 * gauge events read their amounts from.
 */
#include "game/battle_demo/battle_demo_scene.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/error_log.h"
#include "engine/core/int_clamp.h"
#include "engine/core/mt_random.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_cut_ins.h"
#include "game/battle_demo/demo_commands.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_step_list.h"
#include "game/data/weapon.h"
#include "game/gui/game_input.h"
#include "game/gui/movie_clip.h"
#include "game/scene/scene_director.h"
#include "game/gui/script_commands.h"
#include "game/gui/screen_fade.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "platform/clock.h"

namespace VDR {

namespace {

// The cut-in graphic of a key, made from the scene's symbols; null when they lack it.
CGuiObject* MakeGraphic(CGuiDef& defs, const std::string& key)
{
    if (key.empty())
        return nullptr;
    CGuiObject* obj = defs.GetSymbols().CreateInstanceByName(key);
    if (!obj)
        orvascoEngine::CErrorLog::Instance().Out("battle animation: no cut-in graphic \"%s\"", key.c_str());
    return obj;
}

CDrawState CutInState(int x, int row)
{
    CDrawState state;
    state.x = x;
    state.y = DemoCutInRowY(row);
    state.alpha = 255;
    state.width = 256;
    state.height = 256;
    state.angle = 0;
    return state;
}

// A keyframe holding obj (owned) or, without one, what the keyframe before showed.
CDrawHolder* HoldKeyframe(CGuiObject* obj, int side, int row, int frames)
{
    auto* holder = new CDrawStateHolder();
    holder->SetDrawState(CutInState(side == 0 ? 0 : 640, row));
    if (obj)
        holder->SetChild(obj);
    // An empty keyframe is marked as not owning, so the graphic is left to the keyframe that
    // brought it in.
    holder->SetNotOwned(obj == nullptr);
    holder->SetState(frames);
    return holder;
}

// The graphic slides in from beyond its side's edge to the edge.
CDrawHolder* SlideKeyframe(CGuiObject* obj, int side, int row, int frames)
{
    int w = 0;
    int h = 0;
    // The width sets how far out the slide starts: a graphic 200 wide goes from x -200 to 0 on
    // side 0 and from 840 to 640 on side 1. The graphic must not be null, which AddCutIn checks
    // before it comes here.
    obj->GetDrawnSize(w, h);
    auto* holder = new CKeyframeTweenHolder();
    CDrawStateTween& tween = holder->Tween();
    tween.length = frames;
    tween.edging = 0;
    tween.start = CutInState(side == 0 ? -w : 640 + w, row);
    tween.end = CutInState(side == 0 ? 0 : 640, row);
    tween.output = tween.start;
    tween.frame = 0;
    holder->SetChild(obj);
    holder->SetNotOwned(false);
    holder->SetState(frames);
    return holder;
}

} // namespace

CBattleDemoScene::CBattleDemoScene(std::string guiFile)
    : m_fadeToken(new FadeToken, true), m_guiFile(std::move(guiFile))
{
    // The fade's callback is bound to this token instead of the scene. The destructor clears the
    // owner, so a callback that outlives the scene is not left with a dangling pointer.
    m_fadeToken->owner = this;
}

CBattleDemoScene::~CBattleDemoScene()
{
    m_fadeToken->owner = nullptr;
    // The parts show symbols of the definitions: they go first, the curtains and steps before
    // the definitions whose symbols they were made from.
    m_stepList.reset();
    m_back.reset();
    for (auto& curtain : m_curtains)
        curtain.reset();
    for (auto& panel : m_panels)
        panel.reset();
    m_window.reset();
    m_damage.reset();
    // Unties the weapon symbols from the character symbols that BuildSteps gave them as opponents,
    // before the members holding both are destroyed.
    for (CDemoDefinition& def : m_weaponDefs)
        def.Symbols().SetOpponent({});
}

CMapUnit* CBattleDemoScene::Unit(int slot) const
{
    // Null for a missing record, a slot out of range or a slot without a unit, so callers have to
    // test the result.
    return m_record && slot >= 0 && slot < CBattleRecord::kSides ? m_record->sides[slot].unit : nullptr;
}

CMovieClip* CBattleDemoScene::Curtain(int index) const
{
    return index == 0 || index == 1 ? m_curtains[static_cast<size_t>(index)].get() : nullptr;
}

// An index other than 0 and 1, or a curtain that could not be made, shows no curtain: -1 stands
// for none.
void CBattleDemoScene::PlayCurtain(int index) { m_currentCurtain = Curtain(index) ? index : -1; }

void CBattleDemoScene::OnInit(CSceneContext& ctx)
{
    const std::uint32_t frameStart = platform::WorkClock().NowMs();
    InheritContext(ctx);
    m_context.scene = this;
    m_guiDef.LoadFile(m_guiFile);

    m_context.battleRecord = ctx.battleRecord;
    // A plain pointer: the reference that m_context took on the line above is what the scene
    // itself holds on the record.
    m_record = ctx.battleRecord.get();
    // The animation arrives on a dark screen: what one frame cannot build waits for the next,
    // nothing runs or draws meanwhile, and the fade-in starts once every part is made.
    m_setUpStep = 0;
    m_setUpFrame = true;
    SetState(kBuilding);
    // Reading the definitions may have spent the frame's budget already.
    if (platform::WorkClock().NowMs() - frameStart < kSetUpBudgetMs)
        ContinueSetUp(ctx, frameStart);
}

// Runs at least one step per call, even when the budget is spent, so the set-up cannot stall; a
// single slow step may still overrun the frame. The order is fixed: BuildSteps hands the message
// window to the definitions and switches the panels on or off, so both must exist by then, and
// FinishSetUp needs the plan to match units to panels.
void CBattleDemoScene::ContinueSetUp(CSceneContext& ctx, std::uint32_t frameStartMs)
{
    do {
        switch (m_setUpStep++) {
        case 0:
            m_backSymbols = std::make_unique<CDemoBackSymbolManager>();
            if (m_record && !m_record->backgroundName.empty())
                m_back.reset(LoadDemoBackFile(*m_backSymbols, m_record->backgroundName, &m_settings));
            else
                m_back = std::make_unique<CDemoBack>(&m_settings);
            m_back->SetParentPointer(this);
            break;
        case 1:
            for (int side = 0; side < 2; ++side) {
                auto& panel = m_panels[static_cast<size_t>(side)];
                panel = std::make_unique<CDemoGaugePanel>(side);
                panel->SetParentPointer(this);
                panel->SetUp(m_guiDef);
                m_context.gaugePanels[static_cast<size_t>(side)] = panel.get();
            }

            m_window = std::make_unique<CDemoMessageWindow>();
            m_window->SetParentPointer(this);
            m_window->SetUp(m_guiDef);
            m_context.messageWindow = m_window.get();

            m_damage = std::make_unique<CDemoDamageDisplay>();
            m_damage->SetParentPointer(this);
            m_damage->SetUp(m_guiDef);
            m_damage->SetVisible(false);
            m_context.damageDisplay = m_damage.get();
            break;
        case 2:
            BuildSteps();
            m_stepList->Reset(m_context);
            break;
        default:
            FinishSetUp(ctx);
            return;
        }
    } while (platform::WorkClock().NowMs() - frameStartMs < kSetUpBudgetMs);
}

void CBattleDemoScene::FinishSetUp(CSceneContext& ctx)
{
    m_currentCurtain = -1;
    const char* curtainNames[2] = {"CURTAIN_R", "CURTAIN_L"};
    for (int i = 0; i < 2; ++i) {
        CGuiObject* obj = m_guiDef.GetSymbols().CreateInstanceByName(curtainNames[i]);
        auto* clip = dynamic_cast<CMovieClip*>(obj);
        if (!clip) {
            // A symbol that is no movie clip has no owner yet and is freed here; for a missing
            // symbol this deletes null, which does nothing. The animation goes on without that
            // curtain.
            delete obj;
            orvascoEngine::CErrorLog::Instance().Out("battle animation: no curtain \"%s\"", curtainNames[i]);
            continue;
        }
        clip->SetParentPointer(this);
        m_curtains[static_cast<size_t>(i)].reset(clip);
    }

    FillGaugePanel(0);
    FillGaugePanel(1);

    SetState(StartFade(true, ctx) ? kFadingIn : kPlaying);

    if (IGameRoot* root = ctx.gameRoot.get())
        root->ApplyFrameSkip();
    if (ctx.input)
        ctx.input->SetLocked(false);

    m_oneSided = m_record && m_record->oneSided != 0;
    m_settings.backVisible = true;
    m_settings.forwardVisible = true;
}

// False when the context has no screen fade. No end will be reported then, so both callers go
// straight to the state that would have followed the fade.
bool CBattleDemoScene::StartFade(bool in, CSceneContext& ctx)
{
    IScreenFade* fade = ScreenFadeOf(ctx);
    if (!fade)
        return false;
    IScreenFade::Handler handler;
    handler.Bind(m_fadeToken);
    // Set before the fade starts, so that the fade cannot end without anyone to tell.
    fade->SetFadeCallback(handler);
    if (in)
        fade->FadeIn(kFadeFrames);
    else
        fade->FadeOut(kFadeFrames);
    return true;
}

// One callback serves both directions, and the state tells them apart. This relies on the callers
// setting the fading state as soon as StartFade returns.
void CBattleDemoScene::OnFadeEnd(CSceneContext&) { SetState(GetState() == kFadingIn ? kPlaying : kReturning); }

void CBattleDemoScene::Update(CSceneContext& ctx)
{
    // Cleared by the first Update whatever the state, so just that one is skipped and building
    // goes on from the second.
    const bool setUpFrame = std::exchange(m_setUpFrame, false);
    switch (GetState()) {
    case kBuilding:
        // The set-up frame has spent its budget in OnInit.
        if (!setUpFrame)
            ContinueSetUp(ctx, platform::WorkClock().NowMs());
        break;
    case kPlaying: {
        // Cancelling acts on the release of the button, and not at all in a one-sided battle,
        // which has to run through its steps.
        bool cancel = !m_oneSided && ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased;
        if (m_stepList->IsFinished() || cancel) {
            if (ctx.input)
                ctx.input->SetLocked(true);
            SetState(StartFade(false, ctx) ? kFadingOut : kReturning);
        }
        break;
    }
    case kReturning:
        // Asked once.
        SetState(kReturning + 1);
        if (ISceneRequests* owner = GetSceneRequests())
            owner->ReturnScene();
        if (IGameRoot* root = ctx.gameRoot.get())
            root->ApplyFrameSkip();
        break;
    // The fading states wait here for OnFadeEnd. The value after kReturning also lands here, so a
    // scene that has asked to return does nothing more.
    default:
        break;
    }
}

void CBattleDemoScene::UpdateChildren(CSceneContext& ctx)
{
    if (GetState() == kBuilding)
        return;
    if (m_stepList)
        m_stepList->Process(ctx);
    if (m_back)
        m_back->Process(ctx);
    ProcessOverlays(ctx);
}

// The call order is the stacking order: back layer, steps, forward layer, and the overlays on top.
// The two settings hide layers from drawing only; UpdateChildren goes on processing the background
// regardless.
void CBattleDemoScene::DrawChildren(CSceneContext& ctx)
{
    if (GetState() == kBuilding)
        return;
    if (m_back && m_settings.backVisible)
        m_back->ProcessBackLayer(ctx);
    if (m_stepList)
        m_stepList->Process(ctx);
    if (m_back && m_settings.forwardVisible)
        m_back->ProcessForwardLayer(ctx);
    ProcessOverlays(ctx);
}

void CBattleDemoScene::ProcessOverlays(CSceneContext& ctx)
{
    if (CMovieClip* curtain = Curtain(m_currentCurtain))
        curtain->Process(ctx);
    for (auto& panel : m_panels)
        if (panel)
            panel->Process(ctx);
    if (m_window)
        m_window->Process(ctx);
    if (m_damage)
        m_damage->Process(ctx);
}

// Slots 0 and 2 share one panel and slots 1 and 3 the other, with sel swapping the two: when sel
// is 1, slots 0 and 2 use panel 1 and slots 1 and 3 use panel 0. Running losses are kept for slots
// 0 and 1 alone, so the others pass 0.
void CBattleDemoScene::FillGaugePanel(int k)
{
    if (k < 0 || k > 3)
        return;
    CDemoGaugePanel* panel = GaugePanel((k + m_plan.sel) % 2);
    CMapUnit* unit = Unit(k);
    if (!panel || !unit)
        return;
    // Roles 2 and 3 are left out: slot 2 becomes role 4 and slot 3 role 5.
    int role = k < 2 ? k : k + 2;
    std::int32_t hp = k < 2 ? m_hpLost[static_cast<size_t>(k)] : 0;
    std::int32_t en = k < 2 ? m_enUsed[static_cast<size_t>(k)] : 0;
    panel->Fill(*unit, kForecastReaction, role, hp, en);
}

// For spending, the event number is mostly also the variable's number: event 3 takes variable 3
// from slot 0. Event 16 reads variable 19 instead, and the blows 1, 6 and 11 read from 0, 5 and
// 10. Slots 0 and 1 keep running totals because their panel may show slot 2 or 3 in between, and
// events 0 and 5 must then fill it with what has been lost so far.
void CBattleDemoScene::OnGaugeEvent(int type)
{
    auto var = [this](int n) {
        // Searched with find, so a variable that was never set counts as 0 and is not added to the
        // map.
        auto it = m_context.variables.find(n);
        return it == m_context.variables.end() ? 0 : it->second;
    };
    CDemoGaugePanel* attacker = GaugePanel(m_plan.sel);
    CDemoGaugePanel* defender = GaugePanel(1 - m_plan.sel);
    const int attackerSide = m_plan.sel;
    const int defenderSide = 1 - m_plan.sel;
    auto en = [](CDemoGaugePanel* panel, std::int32_t amount) {
        if (panel)
            panel->Animate(amount, CDemoGaugePanel::kEn, 0);
    };
    auto spend = [this, &var, &en, attacker, defender](int k, int n) {
        // Added in 64 bits and then clamped, so two amounts of 2000000000 do not overflow.
        m_enUsed[static_cast<size_t>(k)] = orvascoEngine::ClampToInt(std::int64_t{m_enUsed[static_cast<size_t>(k)]} + var(n));
        en(k == 0 ? attacker : defender, var(n));
    };
    // A blow: the struck side's gauges run down and its damage figure shows.
    auto struck = [this](CDemoGaugePanel* panel, int side, std::int32_t amount, int kind, std::int32_t extra) {
        if (panel)
            panel->Animate(amount, kind, extra);
        if (m_damage)
            m_damage->Show(side, amount);
    };
    switch (type) {
    case 0:
        FillGaugePanel(0);
        break;
    case 1:
        // When a supporter takes the blow, the panel and the figure still show it, but it is not
        // added to slot 1's total, so a later event 5 does not count it.
        if (var(kDemoVarSupportDefends) == 0)
            m_hpLost[1] = orvascoEngine::ClampToInt(std::int64_t{m_hpLost[1]} + var(0));
        struck(defender, defenderSide, var(0), CDemoGaugePanel::kHpEn, var(1));
        break;
    case 2:
    case 3:
    case 4:
        spend(0, type);
        break;
    case 5:
        FillGaugePanel(1);
        break;
    case 6:
        m_hpLost[0] = orvascoEngine::ClampToInt(std::int64_t{m_hpLost[0]} + var(5));
        struck(attacker, attackerSide, var(5), CDemoGaugePanel::kHpEn, var(6));
        break;
    case 7:
    case 8:
    case 9:
        spend(1, type);
        break;
    case 10:
        FillGaugePanel(2);
        break;
    case 11:
        struck(defender, defenderSide, var(10), CDemoGaugePanel::kHp, 0);
        break;
    case 12:
    case 13:
    case 14:
        en(attacker, var(type));
        break;
    case 15:
        FillGaugePanel(3);
        break;
    case 16:
        en(defender, var(19));
        break;
    case 17:
    case 18:
        for (auto& panel : m_panels)
            if (panel)
                panel->Animate(0, type == 17 ? CDemoGaugePanel::kSlideIn : CDemoGaugePanel::kSlideOut, 0);
        break;
    default:
        break;
    }
}

void CBattleDemoScene::BuildSteps()
{
    auto& rng = orvascoEngine::CMtRandom::Shared();
    for (int& roll : m_rolls)
        roll = static_cast<int>(rng.Get() % 100u) + 1;

    m_plan = m_record ? PlanSteps(*m_record, m_rolls) : DemoStepPlan{};
    // Made before the plan is tested, since Update and the set-up use the list without a null test
    // even when nothing can be played.
    m_stepList = std::make_unique<CDemoStepList>(m_plan.mapWeapon);
    m_stepList->SetParentPointer(this);
    // Filled before the definitions are loaded, because the loads below are handed this context.
    for (int i = 0; i < kDemoVarCount; ++i)
        m_context.variables[i] = m_plan.variables[static_cast<size_t>(i)];
    m_settings.speedIndex = m_plan.speedIndex;
    for (int side = 0; side < 2; ++side) {
        if (CDemoGaugePanel* panel = GaugePanel(side)) {
            panel->SetActive(m_plan.panelShown[static_cast<size_t>(side)]);
            panel->SetVisible(m_plan.panelShown[static_cast<size_t>(side)]);
        }
    }
    m_hpLost = {};
    m_enUsed = {};
    if (!m_plan.playable) {
        orvascoEngine::CErrorLog::Instance().Out("battle animation: the battle record has no exchange to show");
        return;
    }

    // Character definitions first: the weapons' opponents are their managers.
    for (int k = 0; k < kDemoSlotCount; ++k) {
        CDemoDefinition& chara = m_charaDefs[static_cast<size_t>(k)];
        chara.Symbols().SetMessageWindow(m_window.get());
        if (m_plan.loadChara[static_cast<size_t>(k)])
            if (CMapUnit* unit = Unit(k))
                LoadDemoDefinition(chara, unit->status.demoFile, m_context);
    }
    for (int k = 0; k < kDemoSlotCount; ++k) {
        CDemoDefinition& weapon = m_weaponDefs[static_cast<size_t>(k)];
        weapon.Symbols().SetMessageWindow(m_window.get());
        if (!m_plan.loadWeapon[static_cast<size_t>(k)])
            continue;
        int opponent = m_plan.weaponOpponent[static_cast<size_t>(k)];
        // A negative slot means that the plan names no opponent for this weapon.
        if (opponent >= 0)
            weapon.Symbols().SetOpponent(m_charaDefs[static_cast<size_t>(opponent)].SymbolsRef());
        if (const CWeapon* w = m_record->sides[k].action.weapon)
            LoadDemoDefinition(weapon, w->definition.demoSource, m_context);
    }

    // The plan's order matters: a quote item appends no step but makes its choice on the
    // definition at once, before the items behind it are built.
    for (const DemoPlanItem& item : m_plan.items) {
        switch (item.kind) {
        case DemoPlanItem::kQuote:
            Definition(item.slot, item.weapon)
                .ChooseQuote(item.name, item.damage, Unit(item.speaker), Unit(item.other), m_context, item.byName);
            break;
        case DemoPlanItem::kCurtain:
            // The plan speaks of sides relative to sel, the step takes the actual one: when sel is
            // 1, an item with curtain unset gives 1 and one with it set gives 0.
            m_stepList->Append(new CDemoCurtainStep(item.curtain ? 1 - m_plan.sel : m_plan.sel));
            break;
        default:
            m_stepList->Append(BuildStep(item));
            break;
        }
    }
}

CMovieClip* CBattleDemoScene::BuildStep(const DemoPlanItem& item)
{
    CMovieClip* clip = Definition(item.slot, item.weapon).SelectSymbol(item.name, item.roll);
    // Rows count the layers made: a graphic the definitions lack takes none.
    int row = -1;
    for (const DemoCutInPlan& cut : item.cutIns) {
        if (cut.kind != DemoCutInPlan::kSkill) {
            AddCutIn(clip, cut, cut.row);
            continue;
        }
        // Only the first skill's planned row is read, and the rest follow from it. With a first
        // row of 2 and no graphic for the second skill, the first takes row 2 and the third row 3,
        // leaving no gap.
        if (row < 0)
            row = cut.row;
        if (AddCutIn(clip, cut, row))
            ++row;
    }
    return clip;
}

// False only when the graphic is missing, and then before any layer is made, so the clip is
// unchanged. A critical needs no graphic, as its layer holds a command.
bool CBattleDemoScene::AddCutIn(CMovieClip* clip, const DemoCutInPlan& cut, int row)
{
    CGuiObject* graphic = nullptr;
    if (cut.kind != DemoCutInPlan::kCritical) {
        graphic = MakeGraphic(m_guiDef, cut.key);
        if (!graphic)
            return false;
    }
    auto* layer = new CMovieLayer();
    // Skills get a lower key the higher their row number, so each has a key of its own: row 2 uses
    // the top key minus 2. The other kinds take the top key itself.
    const int drawKey = cut.kind == DemoCutInPlan::kSkill ? kDemoCutInTopKey - row : kDemoCutInTopKey;
    switch (cut.kind) {
    case DemoCutInPlan::kCritical:
        layer->SetKeyframeCount(1);
        clip->AddLayer(layer, drawKey);
        layer->SetKeyframe(HoldKeyframe(new CDemoCriticalCommand(), cut.side, row, 1), 0);
        break;
    case DemoCutInPlan::kNamed:
        layer->SetKeyframeCount(3);
        clip->AddLayer(layer, drawKey);
        layer->SetKeyframe(SlideKeyframe(graphic, cut.side, row, kCutInSlideFrames), 0);
        layer->SetKeyframe(HoldKeyframe(nullptr, cut.side, row, kCutInHoldFrames), 1);
        // Ends the step once the cut-in has been seen, however long the step's own layers run.
        layer->SetKeyframe(HoldKeyframe(new CEndClipCommand(), cut.side, row, 1), 2);
        break;
    default:
        // A skill slides in and holds like a named cut-in but has no closing command, so it does
        // not cut the step short.
        layer->SetKeyframeCount(2);
        clip->AddLayer(layer, drawKey);
        layer->SetKeyframe(SlideKeyframe(graphic, cut.side, row, kCutInSlideFrames), 0);
        layer->SetKeyframe(HoldKeyframe(nullptr, cut.side, row, kCutInHoldFrames), 1);
        break;
    }
    return true;
}

} // namespace VDR
