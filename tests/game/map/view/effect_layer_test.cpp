/*
 * Checks who owns and who deletes the parts and effects of an effect layer. Probes count their
 * deletions and Keys lists which children a container holds, so showing, hiding, moving and
 * erasing can be told apart from deleting. Parts sit under fixed keys from 100 up, effects take
 * free keys below them or move to a cell's container. The final counts are read after the layer's
 * block ends, because its destructor does the last deletions.
 */
#include "game/map/view/effect_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/map/view/turn_display.h"

namespace VDR {
namespace {

// Counts its own deletion so the tests see who deleted what.
struct Probe : CGuiObject {
    explicit Probe(int* deleted = nullptr) : deleted(deleted) {}
    ~Probe() override
    {
        if (deleted)
            ++*deleted;
    }
    // Not owned: the counter has to outlive the probe, so the tests declare it before any
    // container.
    int* deleted;
};

// Scans keys 0 to 199 in rising order, which takes in the effects and the parts up to 104. A child
// under a key outside that range would not be listed.
std::vector<int> Keys(const CGuiContainer& c)
{
    std::vector<int> keys;
    for (int key = 0; key < 200; ++key)
        if (c.FindChild(key))
            keys.push_back(key);
    return keys;
}

TEST(EffectLayerTest, PartsShowOnceUnderTheirKeysAndHideWithoutDeleting)
{
    int deleted = 0;
    {
        CEffectLayer layer;
        auto* left = new Probe(&deleted);
        auto* right = new Probe(&deleted);
        auto* dialog = new Probe(&deleted);
        layer.SetForecastPanel(0, left);
        layer.SetForecastPanel(1, right);
        layer.SetYesNoDialog(dialog);
        layer.SetTurnDisplay(new CTurnDisplay());
        EXPECT_EQ(Keys(layer), (std::vector<int>{104}));

        layer.ShowForecastPanel(true, 0);
        layer.ShowForecastPanel(true, 0);
        layer.ShowForecastPanel(true, 1);
        layer.ShowMessageWindows(true);
        layer.ShowMessageWindows(true);
        layer.ShowYesNoDialog(true);
        layer.ShowYesNoDialog(true);
        // Index 2 has no panel, so this call must add nothing.
        layer.ShowForecastPanel(true, 2);
        EXPECT_EQ(Keys(layer), (std::vector<int>{100, 101, 102, 103, 104}));
        EXPECT_EQ(layer.FindChild(100), left);
        layer.DetachChild(100);
        EXPECT_EQ(layer.FindChild(100), nullptr) << "a second show added the panel twice";

        layer.ShowForecastPanel(false, 1);
        layer.ShowForecastPanel(false, 1);
        EXPECT_EQ(right->GetKey(), -1);
        layer.ShowMessageWindows(false);
        layer.ShowYesNoDialog(false);
        EXPECT_EQ(Keys(layer), (std::vector<int>{104}));
        EXPECT_EQ(deleted, 0);

        // The layer goes while its parts are children: each is deleted once.
        layer.ShowForecastPanel(true, 0);
        layer.ShowForecastPanel(true, 1);
        layer.ShowYesNoDialog(true);
        layer.ShowMessageWindows(true);
        // The switch refuses this probe, and it is deleted all the same. That makes the 4 counted
        // below: left, right, dialog and this one; the turn display is no probe and does not
        // count.
        EXPECT_FALSE(layer.MessageSwitch().AddChild(new Probe(&deleted), 0));
    }
    EXPECT_EQ(deleted, 4);
}

TEST(EffectLayerTest, EffectsKeepTheirEntryAndLeaveOnlyTheirOwnSlot)
{
    int deleted = 0;
    // Declared before the layer so that it outlives it: the layer's destructor still has to reach
    // this container to take its effect off.
    CGuiContainer cell;
    {
        CEffectLayer layer;
        EXPECT_TRUE(layer.InsertEffect(1, new Probe(&deleted)));
        auto* second = new Probe(&deleted);
        EXPECT_TRUE(layer.InsertEffect(2, second));
        EXPECT_FALSE(layer.InsertEffect(1, new Probe(&deleted)));
        EXPECT_EQ(deleted, 1) << "the object refused for a used id is deleted";
        EXPECT_EQ(layer.FindEffect(3), nullptr);

        // Keys 0, 1 in attach order; erasing the first frees 0 for the next.
        auto* e1 = layer.FindEffect(1);
        layer.AttachEffect(*e1, &layer, CEffectLayer::FirstFreeKey(layer, 0, CEffectLayer::kFirstPanelKey));
        layer.AttachEffect(*layer.FindEffect(2), &layer,
                           CEffectLayer::FirstFreeKey(layer, 0, CEffectLayer::kFirstPanelKey));
        EXPECT_EQ(Keys(layer), (std::vector<int>{0, 1}));
        EXPECT_EQ(CEffectLayer::FirstFreeKey(layer, 0, 2), -1);  // every key below the limit held
        layer.EraseEffect(1);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(CEffectLayer::FirstFreeKey(layer, 0, CEffectLayer::kFirstPanelKey), 0);

        // Moving to a cell leaves the layer first; a stranger under the same key stays.
        auto* stranger = new Probe(&deleted);
        cell.AddChild(stranger, 4);
        // Key 4 is already held, so effect 2 leaves the layer but does not become the cell's
        // child. Erasing it must therefore compare the object and not just the key, or the
        // stranger would be removed in its place.
        layer.AttachEffect(*layer.FindEffect(2), &cell, 4);
        EXPECT_EQ(Keys(layer), (std::vector<int>{}));
        layer.EraseEffect(2);
        EXPECT_EQ(cell.FindChild(4), stranger);
        EXPECT_EQ(deleted, 3);

        layer.InsertEffect(5, new Probe(&deleted));
        layer.AttachEffect(*layer.FindEffect(5), &cell, 4);
        layer.EraseEffect(99);
    }
    // The layer's end takes its effects off the cells before deleting them.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(Keys(cell), (std::vector<int>{4}));
}

} // namespace
} // namespace VDR
