// The map screen's layer above the map view and below the map states. It owns the screen parts
// (the two message windows in a switch, the two forecast panels, the turn display, the yes/no
// dialog) and the map effects by id. Children run in key order: effects (keys below 100), the
// forecast panels 100 and 101, the message windows 102, the dialog 103, the turn display 104.
#pragma once

#include <functional>
#include <map>

#include "game/gui/gui_container.h"
#include "game/gui/gui_switch.h"

namespace VDR {

class CTurnDisplay;

class CEffectLayer : public CGuiContainer {
public:
    enum Key : int {
        kFirstPanelKey = 100,  // effects stay below this
        kLeftForecastKey = 100,
        kRightForecastKey = 101,
        kMessageKey = 102,
        kDialogKey = 103,
        kTurnDisplayKey = 104,
    };

    // One map effect: the object (owned by the entry) and the container it is attached to (a
    // cell or the layer; not owned; null until attached).
    struct EffectEntry {
        CGuiObject* object = nullptr;
        IGuiContainer* host = nullptr;
    };

    CEffectLayer();
    // Takes the parts out of the child list, then deletes them; every effect leaves its host and
    // is deleted.
    ~CEffectLayer() override;

    // --- screen parts (owned by the layer whether or not they are children) ---
    // Index 0 the left, 1 the right message window; the current state is the one drawn.
    CGuiSwitch& MessageSwitch() { return m_messages; }
    // Takes obj as the forecast panel of side (0 left, 1 right), the dialog, the turn display
    // (added as child 104 at once). A part already set is deleted.
    void SetForecastPanel(int side, CGuiObject* panel);
    void SetYesNoDialog(CGuiObject* dialog);
    void SetTurnDisplay(CTurnDisplay* display);
    // A part may instead be given as its maker, which runs when the part is first asked for
    // (or shown), or earlier by BuildWaitingPart: the map's set-up frame then does not build
    // what no frame shows before its opening fade ends. Setting a part or its maker replaces
    // either.
    using PartMaker = std::function<CGuiObject*()>;
    void SetForecastPanelMaker(int side, PartMaker maker);
    void SetYesNoDialogMaker(PartMaker maker);
    // Builds the first part whose maker has not run (forecast panels, then the dialog): false
    // when none waits.
    bool BuildWaitingPart();
    int WaitingParts() const;
    CGuiObject* ForecastPanel(int side);
    CGuiObject* YesNoDialog();

    // Show adds the switch as child 102 unless it is one; hide detaches it.
    void ShowMessageWindows(bool show);
    bool AreMessageWindowsShown() const { return FindChild(kMessageKey) != nullptr; }
    // Show re-adds the side's panel as child 100 + side (once); hide detaches it. Any other side
    // does nothing.
    void ShowForecastPanel(bool show, int side);
    // A second show does nothing.
    void ShowYesNoDialog(bool show);

    // --- map effects ---
    EffectEntry* FindEffect(int id);
    // Files obj under id, not attached. An id in use keeps its entry and obj is deleted: false.
    bool InsertEffect(int id, CGuiObject* obj);
    // Detaches the effect's own object from its host, deletes it and forgets the id.
    void EraseEffect(int id);
    // Attaches the effect to host under key, leaving a previous host first; null host: no-op.
    void AttachEffect(EffectEntry& entry, IGuiContainer* host, int key);
    // Takes the effect off its host (only its own object, whatever else holds its key).
    static void DetachEffect(EffectEntry& entry);
    // The first key from 0 that no child of container holds, below limit (-1 when all are used).
    static int FirstFreeKey(const IGuiContainer& container, int from, int limit);
    const std::map<int, EffectEntry>& Effects() const { return m_effects; }

    // Kept for the map core, which reads it directly (not owned here: a child).
    CTurnDisplay* turnDisplay = nullptr;

private:
    CGuiSwitch m_messages;
    CGuiObject* m_forecast[2] = {nullptr, nullptr};
    CGuiObject* m_dialog = nullptr;
    PartMaker m_forecastMakers[2];
    PartMaker m_dialogMaker;
    std::map<int, EffectEntry> m_effects;
};

} // namespace VDR
