// State 48, the options panel: what it shows of the stored settings, what "OK" writes and
// applies, and that cancel writes nothing.
#include <gtest/gtest.h>

#include "outcome_fixture.h"
#include "game/gui/panel.h"
#include "game/map/command/options_state.h"

namespace VDR::test {
namespace {

// An in-memory store that stands in for the stored settings. The write count lets a test tell
// "nothing written" from "the same values written again", which comparing the record alone could
// not show.
class CFakeSettings : public IMapSettings {
public:
    CMapSettings Read() const override { return stored; }
    void Write(const CMapSettings& s) override
    {
        stored = s;
        ++writes;
    }
    CMapSettings stored;
    int writes = 0;
};

// Builds the panel definitions the tests click through. SWITCH and LEVELS are defined once, and
// the widgets of SYSTEM refer to them by name, which gives paths such as "ON_GRID/ON" or
// "VOLUME_BGM/VOLUME_BUTTON_8". The loop makes eleven level buttons, 0 to 10.
std::string OptionsGui()
{
    std::string levels;
    for (int i = 0; i <= 10; ++i)
        levels += "<widget name=\"VOLUME_BUTTON_" + std::to_string(i) + "\"><obj type=\"BUTTON\"/></widget>";
    return "<interface><panel name=\"SWITCH\"><widget name=\"ON\"><obj type=\"BUTTON\"/></widget>"
           "<widget name=\"OFF\"><obj type=\"BUTTON\"/></widget></panel>"
           "<panel name=\"LEVELS\">" + levels + "</panel>"
           "<panel name=\"SYSTEM\"><widget name=\"ON_GRID\"><panel name=\"SWITCH\"/></widget>"
           "<widget name=\"ON_FRAME\"><panel name=\"SWITCH\"/></widget>"
           "<widget name=\"ON_MUSICCHANGE\"><panel name=\"SWITCH\"/></widget>"
           "<widget name=\"ON_HELP\"><panel name=\"SWITCH\"/></widget>"
           "<widget name=\"VOLUME_BGM\"><panel name=\"LEVELS\"/></widget>"
           "<widget name=\"VOLUME_SE\"><panel name=\"LEVELS\"/></widget>"
           "<widget name=\"OK\"><obj type=\"BUTTON\"/></widget></panel></interface>";
}

class OptionsTest : public ::testing::Test {
protected:
    // Parses the definitions and sets the settings pointer before the state starts, then runs one
    // frame. The input is locked beforehand so that a test can see the panel unlock it and the
    // lock come back on return. A test fills settings.stored before calling this.
    void Open(bool withPanel = true)
    {
        if (withPanel) {
            ASSERT_TRUE(run.definitions.Parse(OptionsGui()));
        }
        run.services.settings = &settings;
        run.host.input.locked = true;
        run.Start(map_state::kOptions);
        run.host.Frame();
    }
    COptionsState* State() { return dynamic_cast<COptionsState*>(run.host.table->Find(map_state::kOptions)); }
    CButton* Find(const std::string& path) { return dynamic_cast<CButton*>(State()->Panel()->FindByPath(path)); }
    // Calls the button's handler directly, so no pointer position or click frame is involved. A
    // missing button ends only this helper, not the test that called it.
    void Decide(const std::string& path)
    {
        CButton* button = Find(path);
        ASSERT_NE(button, nullptr) << path;
        button->OnDecide(run.world);
    }
    bool Returned() { return run.host.SceneState() == CSlgStateStack::kMapEndState; }

    // Declared before run, so it is destroyed after it: run.services holds a pointer to it.
    CFakeSettings settings;
    CCommandRun run;
};

TEST_F(OptionsTest, StoredSettingsAreShownAndOkStoresTheLevelsTimesTen)
{
    // In order: music volume, effect volume, grid, frame, music change, help. 85 shows as level 8
    // and 3 as level 0, so OK stores 80 and 0 even though no level was clicked.
    settings.stored = {85, 3, true, false, true, false};
    Open();
    EXPECT_FALSE(run.host.input.locked);
    EXPECT_EQ(State()->MusicLevel(), 8);
    EXPECT_EQ(State()->EffectLevel(), 0);
    // The button of the current choice is inactive and drawn pressed, while its counterpart stays
    // active.
    EXPECT_FALSE(Find("VOLUME_BGM/VOLUME_BUTTON_8")->IsActive());
    EXPECT_EQ(Find("VOLUME_BGM/VOLUME_BUTTON_8")->GetState(), kButtonPressed);
    EXPECT_FALSE(Find("ON_GRID/ON")->IsActive());
    EXPECT_TRUE(Find("ON_GRID/OFF")->IsActive());
    EXPECT_FALSE(Find("ON_FRAME/OFF")->IsActive());
    Decide("OK");
    EXPECT_EQ(settings.writes, 1);
    EXPECT_EQ(settings.stored, (CMapSettings{80, 0, true, false, true, false}));
    // OK writes at once, but the return is checked only after another frame.
    run.host.Frame();
    EXPECT_TRUE(Returned());
    EXPECT_TRUE(run.host.input.locked);
}

TEST(OptionsChangeTest, ChangesReachTheSettingsOnlyThroughOk)
{
    struct Row {
        std::vector<std::string> clicks;
        CMapSettings expected;
    };
    const CMapSettings start{50, 50, true, true, false, true};
    const Row rows[] = {
        {{"ON_GRID/OFF"}, {50, 50, false, true, false, true}},
        {{"ON_MUSICCHANGE/ON", "ON_HELP/OFF"}, {50, 50, true, true, true, false}},
        {{"VOLUME_BGM/VOLUME_BUTTON_0", "VOLUME_SE/VOLUME_BUTTON_10"}, {0, 100, true, true, false, true}},
        // A later level unmarks the earlier one.
        {{"VOLUME_BGM/VOLUME_BUTTON_2", "VOLUME_BGM/VOLUME_BUTTON_7"}, {70, 50, true, true, false, true}},
        {{"ON_GRID/OFF", "ON_GRID/ON"}, start},
    };
    // Each row gets its own store and run, so no click carries over to the next row.
    for (const Row& r : rows) {
        CFakeSettings fresh;
        fresh.stored = start;
        CCommandRun local;
        ASSERT_TRUE(local.definitions.Parse(OptionsGui()));
        local.services.settings = &fresh;
        local.Start(map_state::kOptions);
        local.host.Frame();
        auto* state = dynamic_cast<COptionsState*>(local.host.table->Find(map_state::kOptions));
        ASSERT_NE(state, nullptr);
        for (const std::string& click : r.clicks) {
            auto* button = dynamic_cast<CButton*>(state->Panel()->FindByPath(click));
            ASSERT_NE(button, nullptr) << click;
            button->OnDecide(local.world);
        }
        EXPECT_EQ(fresh.writes, 0);
        dynamic_cast<CButton*>(state->Panel()->FindChild("OK"))->OnDecide(local.world);
        EXPECT_EQ(fresh.writes, 1);
        EXPECT_EQ(fresh.stored, r.expected) << r.clicks.front();
        // Holds only for the row with two music levels; the row that mixes music and effect levels
        // is left out. There, button 2 must be clickable and drawn normally again after button 7
        // was chosen.
        if (r.clicks.size() == 2 && r.clicks[0].rfind("VOLUME_BGM", 0) == 0 && r.clicks[1].rfind("VOLUME_BGM", 0) == 0) {
            auto* earlier = dynamic_cast<CButton*>(state->Panel()->FindByPath(r.clicks[0]));
            EXPECT_TRUE(earlier->IsActive());
            EXPECT_EQ(earlier->GetState(), kButtonNormal);
        }
    }
}

TEST_F(OptionsTest, CancelWritesNothingAndTheNextOpeningShowsTheRecordAgain)
{
    settings.stored = {100, 100, false, true, false, true};
    Open();
    Decide("ON_GRID/ON");
    Decide("VOLUME_BGM/VOLUME_BUTTON_1");
    // A release of the right button, the cancel.
    run.host.input.buttons[1] = 3;
    run.host.Frame();
    run.host.Frame();
    EXPECT_TRUE(Returned());
    EXPECT_EQ(settings.writes, 0);
    // Initialising the same state again must drop the unsaved clicks: level 10 comes from the
    // stored 100, not level 1 from the click.
    State()->OnInit(run.world);
    EXPECT_EQ(State()->MusicLevel(), 10);
    EXPECT_TRUE(Find("ON_GRID/ON")->IsActive());
    EXPECT_FALSE(Find("ON_GRID/OFF")->IsActive());
}

TEST_F(OptionsTest, WithoutItsPanelNothingIsWritten)
{
    // With no definitions parsed there is no panel to click, so the state has to return without
    // input.
    Open(false);
    run.host.Frame();
    EXPECT_TRUE(Returned());
    EXPECT_EQ(settings.writes, 0);
}

TEST(OptionsLevelTest, StoredVolumesShowTheirLevel)
{
    // Tens are truncated (9 gives 0, 85 gives 8), and values outside 0 to 100 end at the nearest
    // level: 250 gives 10, -20 gives 0.
    const int rows[][2] = {{0, 0}, {9, 0}, {85, 8}, {100, 10}, {250, 10}, {-20, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(COptionsState::LevelOfVolume(r[0]), r[1]) << r[0];
}

} // namespace
} // namespace VDR::test
