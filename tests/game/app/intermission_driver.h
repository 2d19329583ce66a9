// A player for the intermission after chapter 1 in headless plays: with real input only
// (pointer moves and clicks on buttons found by name) it buys for one lead on each training page
// (a battle step, a fundamental point, a skill, a weapon level), equips an item, leaves the
// status menu, saves to the first slot when the top menu offers SAVE and sorts the chips by EN
// through the order screen's key ring. It notes the store's
// figures before every step, so that a play can check what each page changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VDR {

class CGameMain;
class CHeadlessPlayer;
class CInterTopMenu;
class CIntermissionScene;
class IPanel;

namespace test {

// The intermission's top menu while it is shown and waits for the player; null otherwise.
CInterTopMenu* ShownTopMenu(CGameMain& root);
// Clicks the middle of the picture of the shown, active button at path under panel.
bool ClickDrawnAtPath(CHeadlessPlayer& player, int frame, IPanel* panel, const std::string& path);

// The store's figures an upgrade page changes, for one character.
struct UpgradeView {
    std::int32_t bp = -1;
    std::int32_t fp = -1;
    std::int32_t hpSteps = -1;
    std::int32_t strengthTrained = -1;
    std::int32_t weaponLevel = -1;
    // The trained level of the skill the play buys; -1 while not trained.
    std::int32_t skillLevel = -1;
    // Copies of the item the play equips that the character carries (roster) and that the
    // intermission's holder table gives it.
    int itemCarried = 0;
    int itemHolders = 0;
    bool operator==(const UpgradeView&) const = default;
};

class CIntermissionUpgradeDriver {
public:
    // The lead who buys, the skill key bought on the skill page and the item key equipped.
    // Each step's picture is named "<pictures><n>_<step>.png": two plays that run the driver in
    // different test programs give different names, or which play's pictures are left depends on
    // the order the programs end in.
    CIntermissionUpgradeDriver(std::string chara, std::string skill, std::string item,
                               std::string pictures = "intermission_");

    // Called after every frame while the intermission (or the save scene it called) is on top;
    // true once the plan is carried out (or stuck: see Stuck()).
    bool Step(CHeadlessPlayer& player, CGameMain& root, int frame);

    // Ends the plan with the program's own quit: the top menu's TOTITLE, the system menu's
    // ENDGAME (the quit question is the player's message box answer).
    void AddQuit();
    // Keeps only the named steps of the plan, in its order: a play that starts the plan part of
    // the way (the save from an intermission whose units it never trained).
    void KeepOnly(const std::vector<std::string>& names);

    bool Done() const { return m_next >= m_steps.size(); }
    // The step that found nothing to click for too long; empty when none.
    const std::string& Stuck() const { return m_stuck; }
    // The figures before the named step (and "end" after the last); a default view when the
    // step never started.
    UpgradeView Before(const std::string& step) const;
    // Whether SAVE was reachable and clicked, and the slot row then showed a saved game.
    bool SaveOffered() const { return m_saveOffered; }
    // Whether, when the chip was clicked, every point of each chip's plate answered for its own
    // unit and no other; PlateFault() names the first point that did not.
    bool PlatesAnswer() const { return m_platesAnswer; }
    const std::string& PlateFault() const { return m_plateFault; }
    // The steps' names in order (for failure reports).
    std::string StepNames() const;
    // Each help that a page's first showing offered over the status menu: the page it was
    // offered on and the page shown once a click on the "STATUS_BASE" page button had closed it.
    struct HelpClick {
        std::string offeredOn;
        std::string shownAfter;
    };
    const std::vector<HelpClick>& HelpClicks() const { return m_helpClicks; }

    // Frames after a click before the next step looks at the screens.
    int settleFrames = 12;
    // Frames a step may find nothing to click before the play counts as stuck.
    int patience = 400;
    // How the leave step waits for a save the list still shows pending: for the disk, between
    // two frames (a test's disk may answer only once it is waited for).
    std::function<void()> waitForSaves;

private:
    struct Plan {
        std::string name;
        // Clicks (or answers false while there is nothing to click yet).
        std::function<bool(CHeadlessPlayer&, CGameMain&, int)> act;
    };

    UpgradeView View(CGameMain& root) const;
    void Build();

    std::string m_chara, m_skill, m_item;
    std::string m_pictures;
    bool m_platesAnswer = false;
    std::string m_plateFault;
    std::vector<Plan> m_steps;
    std::vector<std::pair<std::string, UpgradeView>> m_views;
    size_t m_next = 0;
    int m_busyUntil = -1;
    int m_waiting = 0;
    bool m_saveOffered = false;
    std::string m_stuck;
    std::vector<HelpClick> m_helpClicks;
    // A help over the status menu was pictured and clicked; its page is read once it is gone.
    bool m_helpClicked = false;
};

} // namespace test
} // namespace VDR
