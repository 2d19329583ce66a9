// The scenes' fade slots: each lets go of the fade's end handler only while it is its own, so
// a scene called over a kept caller and the caller never wipe each other's handler.
#include <gtest/gtest.h>

#include <memory>

#include "game/story/dict_scene_support.h"
#include "game/story/story_fade.h"
#include "tests/game/adventure/fake_fade.h"

namespace VDR {
namespace {

struct Scene {
    int ends = 0;
    void OnFadeEnd(CSceneContext&) { ++ends; }
};

// Binds a slot of the kind under test to the fake fade.
struct StorySlot {
    CStoryFadeSlot slot;
    void Bind(test::CFadeRoot& root, CSceneContext&, Scene* scene) { slot.Bind(&root.fade, scene, &Scene::OnFadeEnd); }
};
struct DictSlot {
    CDictFadeSlot slot;
    void Bind(test::CFadeRoot&, CSceneContext& ctx, Scene* scene) { slot.Bind(ctx, scene, &Scene::OnFadeEnd); }
};

template <class T>
class FadeSlotTest : public ::testing::Test {};
using SlotKinds = ::testing::Types<StorySlot, DictSlot>;
TYPED_TEST_SUITE(FadeSlotTest, SlotKinds);

TYPED_TEST(FadeSlotTest, ASlotLetsGoOnlyOfItsOwnHandler)
{
    test::CFadeRoot root;
    CSceneContext ctx;
    ctx.gameRoot.Reset(&root);
    Scene caller, called;
    auto callerSlot = std::make_unique<TypeParam>();
    callerSlot->Bind(root, ctx, &caller);
    {
        TypeParam calledSlot;
        calledSlot.Bind(root, ctx, &called);
        // The caller's slot goes first (a jump while the called scene runs): the called
        // scene's handler stays.
        callerSlot.reset();
        root.fade.End(ctx);
        EXPECT_EQ(called.ends, 1);
        EXPECT_EQ(caller.ends, 0);
    }
    // The called scene's slot takes its own handler with it.
    EXPECT_FALSE(root.fade.handler.IsBound());

    // A caller that binds again after the called scene has bound and gone keeps its handler
    // when the called scene's slot ends after that.
    TypeParam again;
    auto late = std::make_unique<TypeParam>();
    late->Bind(root, ctx, &called);
    again.Bind(root, ctx, &caller);
    late.reset();
    root.fade.End(ctx);
    EXPECT_EQ(caller.ends, 1);
    ctx.gameRoot.Reset(nullptr);
}

} // namespace
} // namespace VDR
