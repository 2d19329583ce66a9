/*
 * Pins down how draw states combine with a parent's and how a CGuiContainer walks its children
 * while they come and go. Process runs either an update or a draw pass, chosen by a flag in the
 * context, and visits the children in list order. LoggingChild writes each visit to a shared log
 * and counts its destruction, which lets the tests tell deletion from detaching. Children leave
 * either by a request made through the context's current container or by a direct call from inside
 * their own update; ActingChild makes the direct calls.
 */
#include "game/gui/gui_container.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gui/panel.h"
#include "game/gui/scene_context.h"

namespace VDR {
namespace {

// The six numbers of a state are x, y, alpha, the two scales and the angle. Alpha 255 and scale
// 256 leave the other side's value unchanged.
struct ComposeCase {
    CDrawState parent;
    CDrawState own;
    CDrawState expected;
};

TEST(DrawState, ComposeFollowsTheRoundingRules)
{
    // Alpha is divided by 255: 128 * 128 / 255 gives 64, and 254 * 1 / 255 gives 0. Scales are
    // divided by 256: 128 * 1 is exactly half and becomes 1, -1 * 128 becomes -1, but 1 * 127
    // falls to 0. Angles keep their sign in the remainder: 300 + 300 gives 89, and -300 - 300
    // gives -89.
    const ComposeCase cases[] = {
        // Positions add; alpha truncates; scales round halves away from 0; angles wrap at 511.
        {{10, 20, 128, 256, 256, 0}, {1, 2, 128, 256, 256, 0}, {11, 22, 64, 256, 256, 0}},
        {{0, 0, 255, 256, 256, 0}, {0, 0, 255, 256, 256, 0}, {0, 0, 255, 256, 256, 0}},
        {{0, 0, 254, 256, 256, 0}, {0, 0, 1, 256, 256, 0}, {0, 0, 0, 256, 256, 0}},
        {{0, 0, 255, 384, 128, 0}, {0, 0, 255, 256, 1, 0}, {0, 0, 255, 384, 1, 0}},
        {{0, 0, 255, -1, 1, 0}, {0, 0, 255, 128, 127, 0}, {0, 0, 255, -1, 0, 0}},
        {{0, 0, 255, 1, 256, 300}, {0, 0, 255, -127, 256, 300}, {0, 0, 255, 0, 256, 89}},
        {{0, 0, 255, 256, 256, 0}, {0, 0, 255, 256, 256, 511}, {0, 0, 255, 256, 256, 0}},
        {{0, 0, 255, 256, 256, -300}, {0, 0, 255, 256, 256, -300}, {0, 0, 255, 256, 256, -89}},
    };
    for (const ComposeCase& c : cases)
        EXPECT_EQ(ComposeDrawState(c.parent, c.own), c.expected);
}

TEST(DrawState, WorldStateComposesWithTheParentOnlyWhenThereIsOne)
{
    CDrawObject parent;
    parent.SetX(100);
    parent.SetAlpha(128);
    CDrawObject child;
    child.SetX(5);
    child.SetAlpha(128);
    // More than a full turn of 511, so the result tells whether a remainder was taken: 600 without
    // a parent, 89 with one.
    child.SetAngle(600);

    CDrawState out;
    child.GetDrawState(out, true);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.angle, 600); // no parent: no remainder

    child.SetParentPointer(&parent);
    child.GetDrawState(out, true);
    EXPECT_EQ(out.x, 105);
    EXPECT_EQ(out.alpha, 64);
    EXPECT_EQ(out.angle, 89);
    // Passing false ignores the parent and returns the object's own position.
    child.GetDrawState(out, false);
    EXPECT_EQ(out.x, 5);

    // Under a plain container (no draw state) only the angle changes.
    CGuiContainer container;
    auto* inContainer = new CDrawObject;
    // Even a parent without a draw state makes the angle wrap: 520 - 511 = 9.
    inContainer->SetAngle(520);
    inContainer->SetX(7);
    container.AddChild(inContainer, 0);
    inContainer->GetDrawState(out, true);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.angle, 9);
}

// A child that logs its passes and can ask its container to remove it.
class LoggingChild : public CGuiObject {
public:
    // The counter is optional. It is the tests' only sign that a child was deleted, since a
    // detached child leaves the container without raising it.
    LoggingChild(std::vector<std::string>* log, std::string name, int* destroyed = nullptr)
        : m_log(log), m_name(std::move(name)), m_destroyed(destroyed)
    {
    }
    ~LoggingChild() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    void Update(CSceneContext& ctx) override
    {
        m_log->push_back("U" + m_name);
        // The child only asks; the container removes it after this Update has returned, so the
        // rest of the method still runs on a live object.
        if (eraseOnUpdate)
            ctx.currentContainer->RequestErase();
        if (detachOnUpdate)
            ctx.currentContainer->RequestDetach();
    }
    void Draw(CSceneContext& ctx) override
    {
        m_log->push_back("D" + m_name);
        if (detachOnDraw)
            ctx.currentContainer->RequestDetach();
    }

    bool eraseOnUpdate = false;
    bool detachOnUpdate = false;
    bool detachOnDraw = false;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int* m_destroyed;
};

class ContainerTest : public ::testing::Test {
protected:
    LoggingChild* Make(const std::string& name) { return new LoggingChild(&log, name, &destroyed); }
    void Pass(bool update)
    {
        ctx.isUpdatePass = update;
        container.Process(ctx);
    }

    // The log and the counter are declared before the container and so outlive it: a child that
    // dies with the container can still raise the counter.
    std::vector<std::string> log;
    int destroyed = 0;
    CSceneContext ctx;
    CGuiContainer container;
};

TEST_F(ContainerTest, KeysOrderTheChildrenAndLookUpsStopAtTheFirstGreaterKey)
{
    LoggingChild* a = Make("a");
    LoggingChild* b = Make("b");
    LoggingChild* c = Make("c");
    // Equal keys keep the order of insertion and a smaller key goes in front, so the walk is c, a,
    // b although c came last.
    container.AddChild(a, 5);
    container.AddChild(b, 5);
    container.AddChild(c, 3);
    Pass(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Uc", "Ua", "Ub"}));
    EXPECT_EQ(container.FindChild(5), a);

    container.AddChild(Make("x")); // key 3 (the child count), appended last
    EXPECT_EQ(container.ChildCount(), 4);
    EXPECT_EQ(container.FindChild(3), c);
    LoggingChild* y = Make("y");
    container.AddChild(y, 10);
    // The list now reads c 3, a 5, b 5, x 3, y 10, z 5. Adding without a key does not sort, so a
    // search for 5 stops at y and never reaches z.
    container.AddChild(Make("z")); // key 5, behind key 10
    EXPECT_EQ(container.FindChild(5), a);

    container.DeleteChild(5);
    EXPECT_EQ(destroyed, 2); // a and b; z lies behind key 10 and is not reached
    EXPECT_EQ(container.DetachChild(10), y);
    EXPECT_EQ(container.DetachChild(10), nullptr);
    // Detaching hands the child back to the caller, who has to delete it.
    delete y;
}

TEST_F(ContainerTest, AChildLeavesRightAfterItsOwnTurn)
{
    LoggingChild* a = Make("a");
    LoggingChild* b = Make("b");
    LoggingChild* c = Make("c");
    b->detachOnUpdate = true;
    a->eraseOnUpdate = true;
    container.AddChild(a, 0);
    container.AddChild(b, 1);
    container.AddChild(c, 2);
    Pass(true);
    // The walk still reaches c in the same pass, although both children before it left.
    EXPECT_EQ(log, (std::vector<std::string>{"Ua", "Ub", "Uc"}));
    EXPECT_EQ(destroyed, 1); // a erased, b detached (not deleted)
    EXPECT_EQ(container.ChildCount(), 1);
    EXPECT_EQ(container.FindChild(2), c);
    EXPECT_EQ(ctx.currentContainer, nullptr); // restored
    delete b;
}

TEST_F(ContainerTest, ARequestFromTheDrawPassRemovesTheFirstChildOfTheNextUpdate)
{
    LoggingChild* a = Make("a");
    LoggingChild* b = Make("b");
    b->detachOnDraw = true;
    container.AddChild(a, 0);
    container.AddChild(b, 1);
    // The draw of b uses this pointer to place its request, so it must be set before the pass.
    ctx.currentContainer = &container;
    Pass(false);
    EXPECT_EQ(container.ChildCount(), 2); // the draw pass never removes
    Pass(true);
    EXPECT_EQ(container.ChildCount(), 1);
    // The request stays pending and applies to whichever child is updated first: a leaves,
    // although b asked.
    EXPECT_EQ(container.FindChild(1), b);
    EXPECT_EQ(destroyed, 0);
    delete a;
}

// A child whose handler changes the container directly from inside its own update (as some
// menu handlers do), not through the requests.
class ActingChild : public LoggingChild {
public:
    using LoggingChild::LoggingChild;
    void Update(CSceneContext& ctx) override
    {
        // The visit is logged before the action runs, so it is recorded even if the action removes
        // this very child.
        LoggingChild::Update(ctx);
        if (act)
            act();
    }
    std::function<void()> act;
};

// Whatever a handler deletes, detaches or replaces during the walk, the walk never touches a
// freed child (the address sanitizer sees it) and visits every child still there once.
TEST_F(ContainerTest, AHandlerThatChangesTheContainerDuringTheWalkIsSafe)
{
    // Each row gives the action b performs, the visits expected, and how many children are then
    // destroyed and left. Detached children go into the vector passed along, so that the test can
    // delete them.
    struct Case {
        const char* what;
        std::function<void(CGuiContainer&, std::vector<CGuiObject*>&)> act;  // run by child b
        std::vector<std::string> visits;
        int destroyedAfter;
        int left;
    };
    const Case cases[] = {
        {"b deletes itself", [](CGuiContainer& c, auto&) { c.DeleteChild(1); }, {"Ua", "Ub", "Uc"}, 1, 2},
        {"b deletes the child after it", [](CGuiContainer& c, auto&) { c.DeleteChild(2); }, {"Ua", "Ub"}, 1, 2},
        {"b deletes the child before it", [](CGuiContainer& c, auto&) { c.DeleteChild(0); }, {"Ua", "Ub", "Uc"}, 1, 2},
        {"b deletes every child", [](CGuiContainer& c, auto&) { c.DeleteAllChildren(); }, {"Ua", "Ub"}, 3, 0},
        {"b detaches the child after it",
         [](CGuiContainer& c, auto& kept) { kept.push_back(c.DetachChild(2)); }, {"Ua", "Ub"}, 0, 2},
        {"b detaches itself and asks to be erased",
         [](CGuiContainer& c, auto& kept) {
             kept.push_back(c.DetachChild(1));
             // By now b is off the list, so the request must not fall on another child: a and c
             // both stay and nothing is destroyed.
             c.RequestErase();
         },
         {"Ua", "Ub", "Uc"}, 0, 2},
    };
    for (const Case& c : cases) {
        log.clear();
        destroyed = 0;
        CGuiContainer walked;
        std::vector<CGuiObject*> kept;
        auto* a = new ActingChild(&log, "a", &destroyed);
        auto* b = new ActingChild(&log, "b", &destroyed);
        auto* last = new ActingChild(&log, "c", &destroyed);
        walked.AddChild(a, 0);
        walked.AddChild(b, 1);
        walked.AddChild(last, 2);
        // Capturing by reference is enough, because the row, the container and the vector all
        // outlive the Process call.
        b->act = [&] { c.act(walked, kept); };
        ctx.isUpdatePass = true;
        walked.Process(ctx);
        EXPECT_EQ(log, c.visits) << c.what;
        // This is checked before the detached children are deleted below, since deleting them
        // raises the same counter.
        EXPECT_EQ(destroyed, c.destroyedAfter) << c.what;
        EXPECT_EQ(walked.ChildCount(), c.left) << c.what;
        for (CGuiObject* obj : kept)
            delete obj;
    }
}

// A panel's child replaced by its own handler: the old one is deleted after the walk, the new
// one takes its key.
TEST_F(ContainerTest, APanelChildReplacedByItsOwnHandlerIsDeletedAfterTheWalk)
{
    CPanel panel;
    // The name is registered before the first ReplaceChild, which then files the page under it.
    panel.RegisterChildName("PAGE");
    auto* page = new ActingChild(&log, "page", &destroyed);
    CGuiObject* none = panel.ReplaceChild(page, "PAGE", true);
    EXPECT_EQ(none, nullptr);
    auto* next = new ActingChild(&log, "next", &destroyed);
    // With true as the last argument the old child is deleted rather than handed back, so the
    // result is null even though a page was there.
    page->act = [&] { EXPECT_EQ(panel.ReplaceChild(next, "PAGE", true), nullptr); };
    ctx.isUpdatePass = true;
    panel.Process(ctx);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(panel.FindChild("PAGE"), next);
}

TEST_F(ContainerTest, FlagsGateThePasses)
{
    LoggingChild* inactive = Make("i");
    inactive->SetActive(false);
    LoggingChild* hidden = Make("h");
    hidden->SetVisible(false);
    container.AddChild(inactive, 0);
    container.AddChild(hidden, 1);
    Pass(true);
    Pass(false);
    // The flags are independent: an inactive child is still drawn, and a hidden one is still
    // updated.
    EXPECT_EQ(log, (std::vector<std::string>{"Uh", "Di"}));

    log.clear();
    // The container's own flags stop the whole walk, whatever the flags of its children.
    container.SetActive(false);
    container.SetVisible(false);
    Pass(true);
    Pass(false);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace VDR
