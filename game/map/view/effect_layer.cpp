/*
 * Keeps the map screen's parts and effects, and decides which of them are children and so take
 * part in the passes. Owning and showing are separate: the Show and Attach calls only move an
 * object in or out of a child list, so a hidden part stays built. Forecast panels and the dialog
 * can wait as makers until they are asked for. An object leaves its container before it is
 * deleted, or the container would hold a dead pointer.
 */
#include "game/map/view/effect_layer.h"

#include "game/map/view/turn_display.h"

namespace VDR {

CEffectLayer::CEffectLayer() { m_messages.SetParentPointer(this); }

// The message switch is a plain member, so it is detached here but not deleted like the other
// parts.
CEffectLayer::~CEffectLayer()
{
    // Parts first leave the child list, so that the container never deletes them a second time.
    for (int key : {kLeftForecastKey, kRightForecastKey, kMessageKey, kDialogKey, kTurnDisplayKey})
        while (DetachChild(key)) {
        }
    delete m_forecast[0];
    delete m_forecast[1];
    delete m_dialog;
    delete turnDisplay;
    turnDisplay = nullptr;
    for (auto& [id, entry] : m_effects) {
        DetachEffect(entry);
        delete entry.object;
    }
    m_effects.clear();
}

void CEffectLayer::SetForecastPanel(int side, CGuiObject* panel)
{
    if (side != 0 && side != 1) {
        delete panel;
        return;
    }
    // Drops a waiting maker, which would otherwise replace this panel at the next request.
    m_forecastMakers[side] = nullptr;
    ShowForecastPanel(false, side);
    delete m_forecast[side];
    m_forecast[side] = panel;
    if (panel) {
        panel->SetParentPointer(this);
        // Key -1 marks a panel as not attached; ShowForecastPanel tests it before removing.
        panel->SetKey(-1);
    }
}

void CEffectLayer::SetYesNoDialog(CGuiObject* dialog)
{
    m_dialogMaker = nullptr;
    ShowYesNoDialog(false);
    delete m_dialog;
    m_dialog = dialog;
    if (dialog)
        dialog->SetParentPointer(this);
}

void CEffectLayer::SetForecastPanelMaker(int side, PartMaker maker)
{
    if (side != 0 && side != 1)
        return;
    // Must come before the maker is stored, because SetForecastPanel clears the maker of that
    // side.
    SetForecastPanel(side, nullptr);
    m_forecastMakers[side] = std::move(maker);
}

void CEffectLayer::SetYesNoDialogMaker(PartMaker maker)
{
    SetYesNoDialog(nullptr);
    m_dialogMaker = std::move(maker);
}

CGuiObject* CEffectLayer::ForecastPanel(int side)
{
    if (side != 0 && side != 1)
        return nullptr;
    if (m_forecastMakers[side]) {
        // Runs from a local, and SetForecastPanel clears the member afterwards, so a maker that
        // returns null is not tried again.
        PartMaker maker = std::move(m_forecastMakers[side]);
        SetForecastPanel(side, maker());
    }
    return m_forecast[side];
}

CGuiObject* CEffectLayer::YesNoDialog()
{
    if (m_dialogMaker) {
        PartMaker maker = std::move(m_dialogMaker);
        SetYesNoDialog(maker());
    }
    return m_dialog;
}

int CEffectLayer::WaitingParts() const
{
    return (m_forecastMakers[0] ? 1 : 0) + (m_forecastMakers[1] ? 1 : 0) + (m_dialogMaker ? 1 : 0);
}

// Builds at most one part per call, so a caller can spread the work over frames. True means that a
// maker ran, not that more are waiting.
bool CEffectLayer::BuildWaitingPart()
{
    for (int side : {0, 1}) {
        if (m_forecastMakers[side]) {
            ForecastPanel(side);
            return true;
        }
    }
    if (m_dialogMaker) {
        YesNoDialog();
        return true;
    }
    return false;
}

void CEffectLayer::SetTurnDisplay(CTurnDisplay* display)
{
    while (DetachChild(kTurnDisplayKey)) {
    }
    delete turnDisplay;
    turnDisplay = display;
    if (display)
        AddChild(display, kTurnDisplayKey);
}

void CEffectLayer::ShowMessageWindows(bool show)
{
    if (!show) {
        DetachChild(kMessageKey);
        return;
    }
    if (!FindChild(kMessageKey))
        AddChild(&m_messages, kMessageKey);
}

void CEffectLayer::ShowForecastPanel(bool show, int side)
{
    if (side != 0 && side != 1)
        return;
    // Hiding reads the field directly, so a panel still waiting as a maker is not built just to be
    // hidden.
    CGuiObject* panel = show ? ForecastPanel(side) : m_forecast[side];
    const int key = kLeftForecastKey + side;
    // Only the layer's own panel leaves; an attached panel is taken off before it is added again.
    if (panel && panel->GetKey() != -1 && RemoveObject(panel))
        panel->SetKey(-1);
    if (show && panel)
        AddChild(panel, key);
}

void CEffectLayer::ShowYesNoDialog(bool show)
{
    if (show)
        YesNoDialog();
    if (!m_dialog)
        return;
    const bool shown = Contains(m_dialog);
    if (show && !shown)
        AddChild(m_dialog, kDialogKey);
    else if (!show && shown)
        RemoveObject(m_dialog);
}

CEffectLayer::EffectEntry* CEffectLayer::FindEffect(int id)
{
    auto it = m_effects.find(id);
    return it == m_effects.end() ? nullptr : &it->second;
}

bool CEffectLayer::InsertEffect(int id, CGuiObject* obj)
{
    if (m_effects.count(id)) {
        delete obj;
        return false;
    }
    m_effects[id] = EffectEntry{obj, nullptr};
    return true;
}

void CEffectLayer::EraseEffect(int id)
{
    auto it = m_effects.find(id);
    if (it == m_effects.end())
        return;
    DetachEffect(it->second);
    delete it->second.object;
    m_effects.erase(it);
}

void CEffectLayer::AttachEffect(EffectEntry& entry, IGuiContainer* host, int key)
{
    if (!host || !entry.object)
        return;
    DetachEffect(entry);
    host->AddChild(entry.object, key);
    // Not owned: the host has to stay alive until DetachEffect, which calls into it.
    entry.host = host;
}

void CEffectLayer::DetachEffect(EffectEntry& entry)
{
    if (!entry.host || !entry.object)
        return;
    // Other children may hold the same key, so a CGuiContainer removes by pointer. Any other host
    // can only detach by key, and is asked to only when that key finds this very object. The host
    // is forgotten either way.
    if (auto* list = dynamic_cast<CGuiContainer*>(entry.host)) {
        list->RemoveObject(entry.object);
    } else if (entry.host->FindChild(entry.object->GetKey()) == entry.object) {
        entry.host->DetachChild(entry.object->GetKey());
    }
    entry.host = nullptr;
}

int CEffectLayer::FirstFreeKey(const IGuiContainer& container, int from, int limit)
{
    // The limit itself is excluded: with keys 0, 1 and 3 taken, from 0 and limit 100 give 2.
    for (int key = from; key < limit; ++key)
        if (!container.FindChild(key))
            return key;
    return -1;
}

} // namespace VDR
