// The roster side of the sortie before a map's first player phase: the reserve of owned
// characters not yet on the map, the placement cells, the required and fixed units, placing,
// moving, swapping and withdrawing units, switching characters to their alternative forms, and
// the finish that deletes what stayed in the reserve and rebuilds the player side's list.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace VDR {

class CMapUnit;
class CProgressStore;
class CSceneContext;
class CSlgWorld;

namespace sortie_form {

// One character of an alternative-form group. Characters of one group and pair exclude each
// other; group 1 is a single trio.
struct Member {
    std::string_view key;
    int group;
    int pair;
};
inline constexpr std::array<Member, 15> kMembers = {{
    {"PLAYER_VESK_QRX", 1, 0},        {"PLAYER_NOCTIS", 1, 0},         {"PLAYER_ISOLDRA", 1, 0},
    {"PLAYER_LUMENTA", 2, 0},         {"PLAYER_TEVA_LUMENTA", 2, 0},   {"PLAYER_TEMBRA", 3, 0},
    {"PLAYER_QUELLA", 3, 0},          {"PLAYER_TEMBRA_2", 3, 1},       {"PLAYER_QUELLA_2", 3, 1},
    {"PLAYER_KESTREL", 4, 0},         {"PLAYER_LOSSIA", 4, 0},         {"PLAYER_KESTREL_EX", 4, 1},
    {"PLAYER_LOSSIA_EX", 4, 1},       {"PLAYER_KESTREL_SELDANE", 4, 2}, {"PLAYER_LOSSIA_SELDANE", 4, 2},
}};

// A ring item of the sortie that switches a unit of character from to character to.
struct Switch {
    int item;
    std::string_view from;
    std::string_view to;
};
inline constexpr std::array<Switch, 18> kSwitches = {{
    {3, "PLAYER_VESK_QRX", "PLAYER_ISOLDRA"},       {3, "PLAYER_NOCTIS", "PLAYER_ISOLDRA"},
    {4, "PLAYER_NOCTIS", "PLAYER_VESK_QRX"},        {4, "PLAYER_ISOLDRA", "PLAYER_VESK_QRX"},
    {5, "PLAYER_VESK_QRX", "PLAYER_NOCTIS"},        {5, "PLAYER_ISOLDRA", "PLAYER_NOCTIS"},
    {6, "PLAYER_LUMENTA", "PLAYER_TEVA_LUMENTA"},   {7, "PLAYER_TEVA_LUMENTA", "PLAYER_LUMENTA"},
    {8, "PLAYER_QUELLA", "PLAYER_TEMBRA"},          {8, "PLAYER_QUELLA_2", "PLAYER_TEMBRA_2"},
    {9, "PLAYER_TEMBRA", "PLAYER_QUELLA"},          {9, "PLAYER_TEMBRA_2", "PLAYER_QUELLA_2"},
    {10, "PLAYER_LOSSIA", "PLAYER_KESTREL"},        {10, "PLAYER_LOSSIA_EX", "PLAYER_KESTREL_EX"},
    {10, "PLAYER_LOSSIA_SELDANE", "PLAYER_KESTREL_SELDANE"},
    {11, "PLAYER_KESTREL", "PLAYER_LOSSIA"},        {11, "PLAYER_KESTREL_EX", "PLAYER_LOSSIA_EX"},
    {11, "PLAYER_KESTREL_SELDANE", "PLAYER_LOSSIA_SELDANE"},
}};

// The group (1..4) of a character id, 0 for none.
int GroupOf(int characterId);
// The character a ring item switches a character to; -1 when the item does not apply.
int SwitchTarget(int characterId, int item);

} // namespace sortie_form

// The map symbols a sortie unit shows, its chip in the list among them: those of another of the
// player's units with the same map file, else its own file loaded. A unit that has them keeps them.
void GiveSortieSymbols(CMapUnit& unit, CSlgWorld& world);

class CSortieRoster {
public:
    explicit CSortieRoster(CSlgWorld& world) : m_world(world) {}
    ~CSortieRoster();
    CSortieRoster(const CSortieRoster&) = delete;
    CSortieRoster& operator=(const CSortieRoster&) = delete;

    // Pops from ctx (the map scene's) maximum, centre cell, placement cells, fixed units and required units (each list
    // ended by a negative value or the end of the stack), builds the reserve of the owned
    // characters not on the map and makes the player side's list the reserve.
    void Begin(CProgressStore* progress, CSceneContext& ctx);

    // A reserve unit onto a cell; false (nothing changes) for an id outside the reserve or a
    // cell outside the grid.
    bool Place(int unitId, int cell);
    // A placed unit back to the end of the reserve; false for required or unplaced units.
    bool Withdraw(int unitId);
    // A placed unit onto another placement cell, swapping with a unit standing there.
    bool Move(int unitId, int cell);
    // The form items (3..11) the ring offers for a unit: its character switches by the item
    // and the target character is owned.
    std::vector<int> FormItems(int unitId) const;
    // Switches a placed unit to the form of a ring item under the same unit id; false when the
    // item does not apply.
    bool SwitchForm(int unitId, int item);
    // Deletes the reserve, names the sortied units "_CHARA1", "_CHARA2" ..., rebuilds the
    // player side's list, destroys unchosen form units and prepares the player phase: Settle,
    // then Conclude.
    void Finish();
    // The first part of the finish: the reserve deleted, the names given, the player side's
    // list rebuilt and the unchosen form units destroyed. The sortied units' weapons come
    // between the two parts.
    void Settle();
    // The second part: the player phase prepared, the marks cleared, variables -7, -6 and -10
    // at -1.
    void Conclude();

    int Maximum() const { return m_maximum; }
    int Counter() const { return m_counter; }
    int CentreCell() const { return m_centre; }
    int ReferenceFacing() const { return m_facing; }
    const std::set<int>& Fixed() const { return m_fixed; }
    const std::set<int>& Required() const { return m_required; }
    const std::set<int>& Candidates() const { return m_candidates; }
    const std::set<int>& Sortied() const { return m_sortied; }
    const std::vector<int>& Kept() const { return m_kept; }
    const std::array<int, 4>& ChosenForms() const { return m_chosenForms; }
    bool IsInReserve(int unitId) const;
    // A reserve unit can still go onto a free placement cell.
    bool CanPlace() const;
    // The sortie may start: some unit is placed and no more than allowed, or the player can
    // change neither (nothing can be placed, or every unit placed must go).
    bool CanStart() const;

private:
    bool Excluded(int characterId, const std::set<int>& claimed) const;
    bool Owned(int characterId) const;
    void DestroyStore();

    CSlgWorld& m_world;
    CProgressStore* m_progress = nullptr;
    int m_maximum = 0;
    int m_counter = 0;
    int m_centre = -1;
    int m_facing = 0;
    std::set<int> m_fixed, m_required, m_candidates, m_sortied;
    std::vector<int> m_kept;
    std::array<int, 4> m_chosenForms = {-1, -1, -1, -1};
    // Form units the world does not hold, by character.
    std::map<int, std::unique_ptr<CMapUnit>> m_formStore;
};

} // namespace VDR

#include "engine/core/watch_ptr.h"
#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/menu_handler.h"
#include "game/map/command/command_sources.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCircleMenu;
class CClipState;
class CGuiObject;
class CMapCell;
class CNumberBase;
class IPanel;

// Map state 54: the sortie screen before the first player phase. Over the placement cells the
// player puts reserve units (chosen in the unit list, state 45, mode 1), opens a placed unit's
// ring to withdraw, move or swap it, see its status pages (state 35) or switch it to another
// form, and confirms with the sortie button. Without its panel or ring it finishes at once
// with the units already placed.
class CSortieState : public CStateBase {
public:
    enum Step : int {
        kIntro = 0,        // the intro clip plays to its stop
        kIntroHeld = 1,    // a decide lets it play on
        kIntroEnding = 2,  // the clip plays out
        kSelecting = 4,
        kMoving = 5,
        kFinishing = 6,
        kRingOpen = 7,
        kAsking = 8,       // the confirmation is open
        kAnsweredNo = 9,
    };
    // The ring items by event value.
    static const std::vector<std::string>& ItemNames();
    enum ChildKey : int { kStatusKey = 0, kPanelKey = 1, kRingKey = 2, kClipKey = 3 };
    // The sortie button's event value.
    static constexpr int kSortieButton = -2;

    explicit CSortieState(const CommandSources& sources);
    ~CSortieState() override;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    void OnSortieButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDialogAnswer(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDialogCancel(CSceneContext& ctx);

    CSortieRoster* Roster() const { return m_roster.get(); }
    IPanel* SortiePanel() const { return m_panel; }
    CNumberBase* Counter() const { return m_counter; }
    CGuiObject* StatusPanel() const { return m_status; }
    CCircleMenu* Ring() const { return m_ring; }
    CClipState* IntroClip() const { return m_clip; }
    CGuiObject* Marker() const { return m_marker; }

private:
    class CHandler : public IMenuHandler {
    public:
        explicit CHandler(CSortieState& owner) : m_owner(owner) {}
        void OnRingDone(int phase, CSceneContext& ctx) override;
        void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;

    private:
        CSortieState& m_owner;
    };

    void UpdateSelecting(CSlgWorld& world, CSceneContext& ctx);
    void UpdateMoving(CSlgWorld& world, CSceneContext& ctx);
    void UpdateFinishing(CSlgWorld& world);
    void OpenRing(CSlgWorld& world, CSceneContext& ctx);
    void CloseRing(CSceneContext& ctx);
    void OnRingClosed(CSlgWorld& world, CSceneContext& ctx);
    void Select(int unitId, int cell, CSlgWorld& world);
    void ShowStatusOf(int unitId, CSlgWorld& world, CSceneContext& ctx);
    void HideStatus();
    void SetHighlight(CSlgWorld& world, bool on);
    void SetPanelActive(bool active);
    void PlaceChosen(int unitId, CSlgWorld& world);
    void Withdraw(CSlgWorld& world);
    void SwitchForm(int item, CSlgWorld& world);
    void ShowSpec(CSlgWorld& world, CSceneContext& ctx);
    void AttachMarker(CMapCell* cell);
    void DetachMarker();
    void Confirm(CSlgWorld& world, CSceneContext& ctx);
    // The confirmation opened over the chosen units (the button itself confirms without a
    // dialog to ask with).
    void Ask(CSlgWorld& world, CSceneContext& ctx);
    // The unit's sprite built anew on its cell.
    void BuildSprite(int unitId, CSlgWorld& world);
    bool IsPlacementCell(int cell, CSlgWorld& world) const;

    CHandler m_handler;
    CommandSources m_sources;
    std::unique_ptr<CSortieRoster> m_roster;
    CSlgWorld* m_world = nullptr;
    IPanel* m_panel = nullptr;        // "PANEL_SALLY_SELECT"
    CNumberBase* m_counter = nullptr; // "PANEL_SYUTSUGEKI/SYUTSUGEKI_SUM"
    CGuiObject* m_status = nullptr;   // "EASY_STATUS1_2"
    CCircleMenu* m_ring = nullptr;    // "SYUTSUGEKI_CIRCLE"
    CClipState* m_clip = nullptr;     // "INTRO_SYUTSUGEKI"
    CGuiObject* m_marker = nullptr;   // "EV_G"
    orvascoEngine::watch_ptr<CMapCell> m_markerCell;
    int m_selected = -1;
    int m_selectedCell = -1;
    int m_shownStatus = -1;
    // The unit whose status pages wait for its weapons (state 60), -1 none.
    int m_specUnit = -1;
    std::vector<std::int32_t> m_specReserve;
    // The value stack's depth when the status pages were called: their result lies above it.
    size_t m_depthAtSpec = 0;
    // Sortied units whose weapons were asked for during the finish.
    std::set<int> m_armed;
    bool m_settled = false;
    // The sortie button was pressed while the intro's banner held: the confirmation opens as
    // soon as the banner has gone.
    bool m_askAfterIntro = false;
};

} // namespace VDR
