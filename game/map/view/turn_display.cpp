/*
 * Runs the turn ball through a small step machine: a phase change flashes a clip over it, and
 * Slide moves it in or out. Build makes the panel and the clip, Reset starts kShowing, and Update
 * moves on to kFlashing and then kIdle, refreshing the turn number, side colour and tooltip on the
 * way. Slide enters kSliding, which also ends in kIdle. IsBusy reads that same step, so waiting on
 * it depends on Process being called in update passes while the object is active.
 */
#include "game/map/view/turn_display.h"

#include "engine/core/sjis_text.h"
#include "game/data/progress_store.h"
#include "game/gui/gui_def.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"

namespace VDR {

std::string BuildTurnInfoText(CSlgWorld& world)
{
    const int turn = world.Turn();
    const int side = world.PhaseSide();
    // Stays empty for a side outside 0 to 2, which leaves the phase line with its label alone.
    std::string sideWord;
    if (side == 0)
        sideWord = SJIS("味方");
    else if (side == 1)
        sideWord = SJIS("敵");
    else if (side == 2)
        sideWord = SJIS("中立");
    std::string text;
    text += SJIS("ターン数　：") + std::to_string(turn) + "\n";
    text += SJIS("フェーズ　：") + sideWord + "\n";
    text += SJIS("BP　　　　：") + std::to_string(world.BpTotal()) + "\n";
    text += SJIS("FP　　　　：") + std::to_string(world.FpTotal()) + "\n";
    text += SJIS("熟練度　　：") + std::to_string(world.Proficiency()) + "\n";
    CProgressStore* store = world.services ? world.services->ProgressStore() : nullptr;
    if (store && (store->TestFlag("HANDOVER", 1) || store->TestFlag("HANDOVER", 2))) {
        // The stage line reads -1 if GetFlag does not write a value.
        std::int32_t stage = -1;
        store->GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &stage);
        text += SJIS("敵養成段階：") + std::to_string(stage) + "\n";
    }
    return text;
}

CTurnDisplay::CTurnDisplay() { SetHitRect(orvascoEngine::Rect{-30, -30, 30, 30}); }

CTurnDisplay::~CTurnDisplay()
{
    // Once attached, the clip belongs to the panel, and deleting it here as well would free it
    // twice.
    if (!m_photonAttached)
        delete m_photon;
    delete m_panel;
}

void CTurnDisplay::Build(CGuiDef* definitions, CSymbolManager* symbols)
{
    SetHitRect(orvascoEngine::Rect{-30, -30, 30, 30});
    // A panel that already exists is kept, so calling Build again does not leak or replace it.
    if (definitions && !m_panel) {
        m_panel = CreateObjectAs<IPanel>(definitions, "TURNBALL");
        if (!m_panel) {
        } else {
            m_panel->SetParentPointer(this);
            CDrawState state;
            m_panel->GetDrawState(state, true);
            // The panel's y as laid out becomes the resting place that Slide returns to, so it is
            // read before anything moves the panel.
            m_slideOffset = state.y;
            if (CGuiObject* turn = m_panel->FindChild("TURN"))
                turn->SetAlpha(178);
            // The colour is a button's frame chosen by the side; left active, the button's own
            // hover step would put it back to its first frame.
            if (CGuiObject* color = m_panel->FindChild("COLOR"))
                color->SetActive(false);
        }
    }
    if (symbols && !m_photon) {
        CGuiObject* obj = symbols->CreateInstanceByName("PHOTON");
        m_photon = dynamic_cast<CMovieClip*>(obj);
        // An instance of another type has no other owner at this point, so it is freed here.
        if (!m_photon)
            delete obj;
    }
    if (m_photon) {
        // Kept hidden until Reset rewinds and shows it.
        m_photon->SetVisible(false);
        if (m_panel) {
            m_panel->AddChild(m_photon, "PHOTON");
            m_photonAttached = true;
        }
    }
}

void CTurnDisplay::Reset(CSceneContext& ctx)
{
    if (m_photon) {
        m_photon->Rewind(ctx);
        m_photon->SetVisible(true);
        if (m_panel && !m_photonAttached) {
            m_panel->AddChild(m_photon, "PHOTON");
            m_photonAttached = true;
        }
    }
    SetStep(kShowing);
}

void CTurnDisplay::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        // Called by its class name because Update is overridden here with the step machine; a
        // plain Update call would leave out the tooltip's own work.
        CTooltipArea::Update(ctx);
        // The panel runs before Update, so an attached clip has been processed for this pass when
        // the steps look at its layer state.
        if (m_panel)
            m_panel->Process(ctx);
        Update(ctx);
    } else if (IsVisible() && m_panel) {
        m_panel->Process(ctx);
    }
}

void CTurnDisplay::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (m_step) {
    case kShowing: {
        // A missing flash counts as finished.
        bool reached = true;
        // The old turn number stays up until the clip's first layer reaches state 1, so the
        // figures change during the flash and not at its start.
        if (m_photon && m_photon->LayerCount() > 0 && m_photon->GetLayer(0))
            reached = m_photon->GetLayer(0)->GetState() >= 1;
        if (reached) {
            SetStep(kFlashing);
            if (world)
                UpdateInfoText(*world);
        }
        break;
    }
    case kFlashing:
        if (!m_photon || m_photon->IsFinished()) {
            if (m_photon)
                m_photon->SetVisible(false);
            SetStep(kIdle);
        }
        break;
    case kSliding:
        // The end is tested before stepping, so the step turns idle one update after the panel got
        // its last position.
        if (m_tween.IsAtEnd()) {
            SetStep(kIdle);
        } else {
            m_tween.Step();
            if (m_panel)
                m_panel->SetY(m_tween.Get());
        }
        break;
    default:
        break;
    }
}

void CTurnDisplay::Slide(bool in)
{
    // The slide starts from the panel's present y, so turning round halfway does not make it jump.
    int y = 0;
    if (m_panel) {
        CDrawState state;
        m_panel->GetDrawState(state, false);
        y = state.y;
    }
    // The place outside is the resting y mirrored: with a rest of 40 the panel slides in to 40 and
    // out to -40.
    m_tween.Set(y, in ? m_slideOffset : -m_slideOffset, in ? 15 : 10);
    if (m_panel)
        m_panel->SetY(m_tween.Get());
    SetStep(kSliding);
}

void CTurnDisplay::UpdateInfoText(CSlgWorld& world)
{
    const int turn = world.Turn();
    m_shownTurnChild = turn < 10 ? "TURN1" : "TURN2";
    if (m_panel) {
        if (CGuiObject* color = m_panel->FindChild("COLOR"))
            color->SetState(world.PhaseSide());
        if (auto* turnPanel = dynamic_cast<IPanel*>(m_panel->FindChild("TURN"))) {
            // Both children are visited so that the one not in use is hidden when the turn passes
            // from 9 to 10; only the shown one gets the value.
            for (const char* name : {"TURN1", "TURN2"}) {
                CGuiObject* child = turnPanel->FindChild(name);
                if (!child)
                    continue;
                bool shown = m_shownTurnChild == name;
                child->SetVisible(shown);
                if (auto* number = dynamic_cast<CNumberBase*>(child); number && shown)
                    number->SetValue(turn);
            }
        }
    }
    SetTooltipText(BuildTurnInfoText(world));
}

} // namespace VDR
