// The roster side of the sortie before a map's first player phase: the reserve of owned
// characters not yet on the map, the placement cells, the required and fixed units, placing,
// moving, swapping and withdrawing units, switching characters to their alternative forms, and
// the finish that deletes what stayed in the reserve and rebuilds the player side's list.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace VDR {

class CMapUnit;
class CProgressStore;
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

class CSortieRoster {
public:
    explicit CSortieRoster(CSlgWorld& world) : m_world(world) {}
    ~CSortieRoster();
    CSortieRoster(const CSortieRoster&) = delete;
    CSortieRoster& operator=(const CSortieRoster&) = delete;

    // Pops maximum, centre cell, placement cells, fixed units and required units (each list
    // ended by a negative value or the end of the stack), builds the reserve of the owned
    // characters not on the map and makes the player side's list the reserve.
    void Begin(CProgressStore* progress);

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
    // player side's list, destroys unchosen form units and prepares the player phase.
    void Finish();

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

private:
    void PopList(std::vector<int>* out);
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
