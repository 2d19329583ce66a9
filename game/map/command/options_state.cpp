/*
 * Shows the stored settings on the "SYSTEM" panel, lets the player change them there, and writes
 * them back only when OK is decided. Reset builds the panel and binds its buttons; OnInit then
 * fills it from the settings and waits. The pending switch choices live in the panel itself, as
 * the button of each pair that is inactive, while the two volume levels are kept in members. OnOk
 * gathers both into one write; a cancel is answered by Update, which returns without writing.
 */
#include "game/map/command/options_state.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

// Indexed by the Switch values, so the order here must match that enum.
const char* const kSwitchNames[COptionsState::kSwitches] = {"ON_GRID", "ON_FRAME", "ON_MUSICCHANGE", "ON_HELP"};

std::string LevelButtonName(int level) { return "VOLUME_BUTTON_" + std::to_string(level); }

} // namespace

// The division drops the remainder: 87 gives level 8, which OnOk would store as 80. The clamp
// keeps values outside the range on an existing button, so 130 gives 10.
int COptionsState::LevelOfVolume(int volume) { return std::clamp(volume / 10, 0, kLevels - 1); }

void COptionsState::Reset(CSceneContext& ctx)
{
    AddChild(new CCancelWatcher(kCancelled), 0);
    CSlgWorld* world = AsWorld(ctx);
    m_panel = CreateObjectAs<IPanel>(world ? world->guiDef : nullptr, "SYSTEM");
    if (!m_panel) {
        orvascoEngine::CErrorLog::Instance().Out("map: no panel \"SYSTEM\"; the options answer at once");
        return;
    }
    AddChild(m_panel, 1);
    GuiHandler toggle;
    toggle.BindMember(this, &COptionsState::OnToggle);
    for (int i = 0; i < kSwitches; ++i) {
        m_switches[i] = dynamic_cast<IPanel*>(m_panel->FindChild(kSwitchNames[i]));
        if (!m_switches[i])
            continue;
        // Both buttons share one handler, so the value carries switch and choice: switch 2 sends 4
        // for ON and 5 for OFF.
        if (auto* on = dynamic_cast<CButton*>(m_switches[i]->FindChild("ON")))
            BindHandler(on, toggle, 2 * i);
        if (auto* off = dynamic_cast<CButton*>(m_switches[i]->FindChild("OFF")))
            BindHandler(off, toggle, 2 * i + 1);
    }
    GuiHandler volume;
    volume.BindMember(this, &COptionsState::OnVolume);
    m_musicButtons = dynamic_cast<IPanel*>(m_panel->FindChild("VOLUME_BGM"));
    m_effectButtons = dynamic_cast<IPanel*>(m_panel->FindChild("VOLUME_SE"));
    // One handler serves both rows: music levels send 0..10 and effect levels 11..21, so effect
    // level 3 sends 14.
    for (int level = 0; level < kLevels; ++level) {
        if (auto* b = m_musicButtons ? dynamic_cast<CButton*>(m_musicButtons->FindChild(LevelButtonName(level))) : nullptr)
            BindHandler(b, volume, level);
        if (auto* b = m_effectButtons ? dynamic_cast<CButton*>(m_effectButtons->FindChild(LevelButtonName(level))) : nullptr)
            BindHandler(b, volume, kLevels + level);
    }
    if (auto* ok = dynamic_cast<CButton*>(m_panel->FindChild("OK"))) {
        GuiHandler handler;
        handler.BindMember(this, &COptionsState::OnOk);
        BindHandler(ok, handler, 0);
    }
}

void COptionsState::OnInit(CSceneContext& ctx)
{
    SetState(kWaiting);
    ctx.LockInput(false);
    // Starting as cancelled lets the next Update return, and keeps the null settings from being
    // read here or in OnOk.
    if (!m_panel || !m_settings) {
        SetState(kCancelled);
        return;
    }
    const CMapSettings s = m_settings->Read();
    // Same order as the Switch enum, since the loop pairs the two by index.
    const bool on[kSwitches] = {s.grid, s.frameSkip, s.musicChange, s.helpTips};
    for (int i = 0; i < kSwitches; ++i)
        SetToggle(m_switches[i], on[i], ctx);
    m_musicLevel = LevelOfVolume(s.musicVolume);
    ShowLevel(m_musicButtons, m_markedMusic, m_musicLevel);
    m_effectLevel = LevelOfVolume(s.effectVolume);
    ShowLevel(m_effectButtons, m_markedEffect, m_effectLevel);
}

void COptionsState::SetToggle(IPanel* panel, bool on, CSceneContext& ctx)
{
    if (!panel)
        return;
    // The chosen value is the one whose button cannot be pressed.
    CGuiObject* chosen = panel->FindChild(on ? "ON" : "OFF");
    CGuiObject* other = panel->FindChild(on ? "OFF" : "ON");
    if (chosen) {
        chosen->SetState(kButtonPressed);
        chosen->SetActive(false);
    }
    if (other) {
        other->Reset(ctx);
        other->SetActive(true);
    }
}

// marked refers to the caller's pointer for its row. The old button is freed before the new one is
// looked up, so choosing the same level again ends with it marked.
void COptionsState::ShowLevel(IPanel* panel, CButton*& marked, int level)
{
    if (marked) {
        marked->SetActive(true);
        marked->SetState(kButtonNormal);
    }
    marked = panel ? dynamic_cast<CButton*>(panel->FindChild(LevelButtonName(level))) : nullptr;
    if (marked) {
        marked->SetActive(false);
        marked->SetState(kButtonPressed);
    }
}

// Reads back what SetToggle left. A missing switch or ON button counts as off, and OnOk stores it
// so.
bool COptionsState::IsOn(int which) const
{
    CGuiObject* on = m_switches[which] ? m_switches[which]->FindChild("ON") : nullptr;
    return on && !on->IsActive();
}

void COptionsState::OnToggle(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event) || event->value < 0 || event->value >= 2 * kSwitches)
        return;
    // Undoes the numbering from Reset: 5 is switch 2, turned off.
    SetToggle(m_switches[event->value / 2], event->value % 2 == 0, ctx);
}

void COptionsState::OnVolume(const ref_ptr<CGuiEvent>& event, CSceneContext&)
{
    if (!IsDecideEvent(event))
        return;
    const int value = event->value;
    if (value >= 0 && value < kLevels) {
        m_musicLevel = value;
        ShowLevel(m_musicButtons, m_markedMusic, m_musicLevel);
    } else if (value >= kLevels && value < 2 * kLevels) {
        m_effectLevel = value - kLevels;
        ShowLevel(m_effectButtons, m_markedEffect, m_effectLevel);
    }
}

void COptionsState::OnOk(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // Only a waiting state may write, so a decide arriving after a cancel or an earlier OK changes
    // nothing.
    if (!IsDecideEvent(event) || GetState() != kWaiting)
        return;
    CMapSettings s = m_settings->Read();
    s.grid = IsOn(kGrid);
    s.frameSkip = IsOn(kFrameSkip);
    s.musicChange = IsOn(kMusicChange);
    s.helpTips = IsOn(kHelp);
    s.musicVolume = m_musicLevel * 10;
    s.effectVolume = m_effectLevel * 10;
    m_settings->Write(s);
    SetState(kDone);
    ReturnState();
    ctx.LockInput(true);
}

void COptionsState::Update(CSceneContext& ctx)
{
    if (GetState() != kCancelled)
        return;
    // Leaving kCancelled first makes the return happen once, even if Update runs again.
    SetState(kDone);
    ReturnState();
    ctx.LockInput(true);
}

} // namespace VDR
