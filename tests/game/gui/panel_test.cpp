/*
 * Checks how GUI objects are processed, placed, named, replaced and deleted in containers, panels
 * and switches. Probe objects write each operation they run to a shared log under their own name,
 * so comparing the log shows both what ran and in which order. A pass is driven by handing Process
 * a context whose isUpdatePass picks update or draw. Placement is read through GetDrawState, whose
 * flag chooses between the world position and the object's own. Containers delete the children
 * they still hold, so a test deletes only what was detached or handed back, and a log must outlive
 * the probes that write to it.
 */
#include "game/gui/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel_proxy.h"
#include "game/gui/scene_context.h"

namespace VDR {
namespace {

using Log = std::vector<std::string>;

// Records which of its operations ran, under a name.
class Probe : public CDrawObject {
public:
    Probe(Log* log, std::string name, int w = 0, int h = 0) : m_log(log), m_name(std::move(name)), m_w(w), m_h(h) {}
    // Logging the deletion lets tests see when a container destroys a child and in what order.
    // Only here may the log be null; a probe without a log must not be updated, drawn or reset.
    ~Probe() override
    {
        if (m_log)
            m_log->push_back(m_name + " deleted");
    }
    void Update(CSceneContext&) override { m_log->push_back(m_name + " update"); }
    void Draw(CSceneContext&) override { m_log->push_back(m_name + " draw"); }
    void Reset(CSceneContext&) override { m_log->push_back(m_name + " reset"); }
    void GetSize(int& w, int& h) const override
    {
        w = m_w;
        h = m_h;
    }
    // Public so that a test can attach the log after construction and take it away before the
    // probe is destroyed.
    Log* m_log;

private:
    std::string m_name;
    int m_w, m_h;
};

// Replaces the default pass handling with the update-only variant, so a draw pass leaves no entry
// even while the probe is visible.
class UpdateOnlyProbe : public Probe {
public:
    using Probe::Probe;
    void Process(CSceneContext& ctx) override { ProcessUpdateOnly(*this, ctx); }
};

// The counterpart for drawing: an update pass leaves no entry even while the probe is active.
class DrawOnlyProbe : public Probe {
public:
    using Probe::Probe;
    void Process(CSceneContext& ctx) override { ProcessDrawOnly(*this, ctx); }
};

// Runs its children ahead of its own Update. It logs no draw of its own, so a draw pass shows only
// the children's entries.
class ChildrenFirst : public CGuiContainer {
public:
    explicit ChildrenFirst(Log* log) : m_log(log) {}
    void Process(CSceneContext& ctx) override { ProcessChildrenFirst(ctx); }
    void Update(CSceneContext&) override { m_log->push_back("container update"); }

private:
    Log* m_log;
};

// Runs one pass with exactly the given flags and returns a copy of what it logged. Both flags are
// set on each call, so nothing carries over from the row before; log must be the one the object
// writes to.
Log RunPass(CGuiObject& obj, Log& log, bool update, bool active, bool visible)
{
    CSceneContext ctx;
    ctx.isUpdatePass = update;
    obj.SetActive(active);
    obj.SetVisible(visible);
    log.clear();
    obj.Process(ctx);
    return log;
}

TEST(ProcessVariants, WhatRunsPerPassAndFlags)
{
    // Declared before the probes so that it is destroyed after them, since their destructors still
    // write to it.
    Log log;
    UpdateOnlyProbe updateOnly(&log, "u");
    DrawOnlyProbe drawOnly(&log, "d");
    Probe root(&log, "r");
    struct Row {
        CGuiObject* obj;
        bool update, active, visible;
        Log expected;
    } rows[] = {
        {&updateOnly, true, true, true, {"u update"}},
        {&updateOnly, true, false, true, {}},
        {&updateOnly, false, true, true, {}},
        {&drawOnly, true, true, true, {}},
        {&drawOnly, false, true, true, {"d draw"}},
        {&drawOnly, false, true, false, {}},
        {&root, true, true, false, {"r update"}},
        {&root, false, false, true, {"r draw"}},
        {&root, false, true, false, {}},
    };
    // The rows show that active gates updates and visible gates draws, independently: a hidden
    // root still updates, and an inactive one still draws.
    for (const Row& row : rows)
        EXPECT_EQ(RunPass(*row.obj, log, row.update, row.active, row.visible), row.expected);
    log.clear();
}

TEST(ProcessVariants, ChildrenFirstRunsTheChildrenBeforeItsOwnUpdate)
{
    Log log;
    ChildrenFirst c(&log);
    c.AddChild(new Probe(nullptr, "child"));
    static_cast<Probe*>(c.FindChild(0))->m_log = &log;
    EXPECT_EQ(RunPass(c, log, true, true, true), (Log{"child update", "container update"}));
    EXPECT_EQ(RunPass(c, log, false, true, true), (Log{"child draw"}));
    // An inactive container holds back its children's updates too, not just its own.
    EXPECT_EQ(RunPass(c, log, true, false, true), Log{});
    // Takes the log away so that the child's deletion, together with the container, writes
    // nothing.
    static_cast<Probe*>(c.FindChild(0))->m_log = nullptr;
}

class PanelTest : public ::testing::Test {
protected:
    // Uses one name both as the log label and as the name in the panel. The panel owns the probe;
    // the returned pointer is valid until the panel deletes it.
    Probe* Add(CPanel& panel, const std::string& name)
    {
        auto* p = new Probe(&log, name);
        panel.AddChild(p, name);
        return p;
    }
    // Declared before the panel, so it is still alive when the panel's destructor deletes children
    // that log their end.
    Log log;
    CPanel panel;
};

TEST_F(PanelTest, NamesGetKeysInOrderAndKeepThemAfterADelete)
{
    Probe* a = Add(panel, "A");
    Probe* b = Add(panel, "B");
    EXPECT_EQ(a->GetKey(), 0);
    EXPECT_EQ(b->GetKey(), 1);
    EXPECT_EQ(panel.FindChild("B"), b);
    EXPECT_EQ(panel.FindChildByKey(0), a);
    EXPECT_EQ(panel.FindChild("missing"), nullptr);

    panel.DeleteChild("A");
    EXPECT_EQ(log, Log{"A deleted"});
    // The name keeps its key although the child is gone, so adding "A" again yields 0 rather than
    // the next free key, 2.
    EXPECT_EQ(panel.FindChildKey("A"), 0);
    Probe* a2 = Add(panel, "A");
    EXPECT_EQ(a2->GetKey(), 0);
    EXPECT_EQ(panel.FindChild("A"), a2);

    // Detaching hands the child over undeleted, which is why the test deletes it itself below.
    CGuiObject* detached = panel.DetachChild("B");
    EXPECT_EQ(detached, b);
    EXPECT_EQ(panel.FindChild("B"), nullptr);
    delete detached;
}

TEST_F(PanelTest, ChildrenArePlacedRelativeToThePanel)
{
    Probe* a = Add(panel, "A");
    a->SetX(5);
    panel.SetX(100);
    panel.SetY(7);
    CDrawState world;
    // With true the parent's position is added: 100 + 5 = 105 across and 7 + 0 = 7 down.
    a->GetDrawState(world, true);
    EXPECT_EQ(world.x, 105);
    EXPECT_EQ(world.y, 7);
}

TEST_F(PanelTest, HidingShowsInTheContentFlagOnly)
{
    Add(panel, "A");
    // On a panel this clears only the content flag, and IsVisible stays true. Draw passes then
    // skip the children, while update passes still reach them.
    panel.SetVisible(false);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_FALSE(panel.IsContentVisible());
    CSceneContext ctx;
    ctx.isUpdatePass = false;
    panel.Process(ctx);
    EXPECT_TRUE(log.empty());
    ctx.isUpdatePass = true;
    panel.Process(ctx);
    EXPECT_EQ(log, Log{"A update"});
}

TEST_F(PanelTest, ReplaceChildTakesTheOldPosition)
{
    Probe* a = Add(panel, "A");
    a->SetX(12);
    a->SetY(34);
    auto* b = new Probe(&log, "B");
    // With false the old child comes back to the caller, who must delete it. The new one takes
    // over both its position and its name, so "A" now finds the probe labelled "B".
    CGuiObject* old = panel.ReplaceChild(b, "A", false);
    EXPECT_EQ(old, a);
    CDrawState own;
    b->GetDrawState(own, false);
    EXPECT_EQ(own.x, 12);
    EXPECT_EQ(own.y, 34);
    EXPECT_EQ(panel.FindChild("A"), b);
    delete old;
    // Drops the "A deleted" entry written just above, so the next check sees only what the second
    // replacement deletes.
    log.clear();

    auto* c = new Probe(&log, "C");
    // With true the panel deletes the old child itself and returns null, leaving b dangling until
    // it is cleared below.
    EXPECT_EQ(panel.ReplaceChild(c, "A", true), nullptr);
    EXPECT_EQ(log, Log{"B deleted"});
    b = nullptr;
    EXPECT_EQ(panel.FindChild("A"), c);
}

// A page held by a proxy in the place of a panel's child: its contents and its detail pages
// are placed within the page where the child stood (asking once recursed without end).
TEST_F(PanelTest, APageHeldByAProxyIsPlacedWhereTheReplacedChildStood)
{
    panel.SetX(100);
    panel.SetY(10);
    Probe* old = Add(panel, "PANEL");
    old->SetX(20);
    old->SetY(30);
    auto* page = new CPanel();
    auto* line = new Probe(&log, "line");
    line->SetX(3);
    line->SetY(4);
    page->AddChild(line, "LINE1");
    auto* detail = new CCtrlPanel();
    detail->SetX(5);
    detail->SetY(6);
    auto* detailPage = new Probe(&log, "detail page");
    detail->AddChild(detailPage, "DETAIL1");
    page->AddChild(detail, "DETAIL");
    auto* proxy = new CPanelProxy();
    proxy->Hold(page);
    // The old child is returned undeleted and freed at once; its position (20, 30) has by then
    // passed to the proxy and the page it holds.
    delete panel.ReplaceChild(proxy, "PANEL", false);

    CDrawState at;
    line->GetDrawState(at, true);
    // Panel, page and line add up once each: 100 + 20 + 3 = 123 and 10 + 30 + 4 = 44. The proxy
    // adds nothing of its own, or the 20 and 30 would count twice.
    EXPECT_EQ(at.x, 123);
    EXPECT_EQ(at.y, 44);
    detailPage->GetDrawState(at, true);
    // The detail panel's own (5, 6) is added to the page's (120, 40), giving (125, 46).
    EXPECT_EQ(at.x, 125);
    EXPECT_EQ(at.y, 46);
    page->GetDrawState(at, true);
    EXPECT_EQ(at.x, 120);
    EXPECT_EQ(at.y, 40);
    EXPECT_EQ(proxy->Detail(), detail);
    // Its own placement is the page's, which the next page takes when swapped in.
    proxy->GetDrawState(at, false);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 30);
}

TEST_F(PanelTest, FindByPathWalksPanelsAndMissesCleanly)
{
    auto* inner = new CPanel();
    panel.AddChild(inner, "inner");
    auto* leaf = new Probe(&log, "leaf");
    inner->AddChild(leaf, "leaf");
    auto* deep = new CPanel();
    inner->AddChild(deep, "");
    Add(panel, "plain");

    EXPECT_EQ(panel.FindByPath("inner/leaf"), leaf);
    EXPECT_EQ(panel.FindByPath("inner"), inner);
    // An empty name is a name: "inner/" finds the child registered as "".
    EXPECT_EQ(panel.FindByPath("inner/"), deep);
    // A step through something that is not a panel misses, as in "inner/leaf/x". "" and "/inner"
    // look for an empty name in the outer panel, which has none; "inner//leaf" reaches the child
    // named "", which holds no "leaf".
    struct Miss {
        const char* path;
    } misses[] = {{"nothing"}, {"inner/nothing"}, {"inner/leaf/x"}, {"plain/x"}, {""}, {"/inner"}, {"inner//leaf"}};
    for (const Miss& m : misses)
        EXPECT_EQ(panel.FindByPath(m.path), nullptr) << m.path;
}

TEST(OwnedList, ClearDeletesInOrder)
{
    Log log;
    COwnedList list;
    list.Add(new Probe(&log, "1"));
    list.Add(new Probe(&log, "2"));
    list.Clear();
    EXPECT_EQ(log, (Log{"1 deleted", "2 deleted"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST(GuiSwitch, ShowsOnlyTheCurrentPage)
{
    Log log;
    CGuiSwitch sw;
    // AddChild returns the child displaced from the key, so null means the key was free. Key 0 is
    // current from the start, with no SetState call.
    EXPECT_EQ(sw.AddChild(new Probe(&log, "p0", 10, 20), 0), nullptr);
    EXPECT_EQ(sw.AddChild(new Probe(&log, "p1", 30, 40), 1), nullptr);
    CSceneContext ctx;
    ctx.isUpdatePass = true;
    sw.Process(ctx);
    // The page changes between the passes: the old page updated, the new one drawn.
    sw.SetState(1);
    ctx.isUpdatePass = false;
    sw.Process(ctx);
    EXPECT_EQ(log, (Log{"p0 update", "p1 draw"}));
    int w = 0, h = 0;
    // The size is that of the current page alone, here p1 with 30 x 40.
    sw.GetSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);

    // A state without a page does nothing.
    log.clear();
    // With no page under 3 there is no current child, the size falls to 0 and passes reach nobody.
    sw.SetState(3);
    sw.Process(ctx);
    EXPECT_EQ(sw.GetCurrentChild(), nullptr);
    sw.GetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(log.empty());

    // Reset reaches every page.
    sw.Reset(ctx);
    EXPECT_EQ(log, (Log{"p0 reset", "p1 reset"}));

    // A second child under a key hands the first back.
    log.clear();
    // The displaced child belongs to the caller again; the switch does not delete it.
    auto* replaced = sw.AddChild(new Probe(&log, "p0b"), 0);
    ASSERT_NE(replaced, nullptr);
    delete replaced;
    EXPECT_EQ(log, Log{"p0 deleted"});
    log.clear();
    sw.DeleteAllChildren();
    // p0b goes first although it was added last, because it took the place of key 0.
    EXPECT_EQ(log, (Log{"p0b deleted", "p1 deleted"}));
}

TEST(GuiSwitch, SwitchPanelMeasuresThePageChildren)
{
    Log log;
    CSwitchPanel sw;
    auto* page = new CGuiContainer();
    page->AddChild(new Probe(&log, "a", 100, 20));
    page->AddChild(new Probe(&log, "b", 60, 40));
    (void)sw.AddChild(page, 0);
    int w = 0, h = 0;
    sw.GetSize(w, h);
    // Each axis takes its own largest child: the width 100 comes from "a" and the height 40 from
    // "b".
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    log.clear();
}

TEST(CtrlPanel, PagesByNameAndNumber)
{
    Log log;
    CCtrlPanel panel;
    panel.SetX(50);
    auto* first = new Probe(&log, "first");
    auto* second = new Probe(&log, "second");
    panel.AddChild(first, "FIRST");
    panel.AddChild(second, "SECOND");
    // The first page added becomes current without a Select call.
    EXPECT_EQ(panel.GetCurrentPage(), first);
    CDrawState world;
    // A page that is not showing is still placed relative to the panel.
    second->GetDrawState(world, true);
    EXPECT_EQ(world.x, 50);

    CSceneContext ctx;
    ctx.isUpdatePass = false;
    panel.SelectByName("SECOND");
    panel.Process(ctx);
    EXPECT_EQ(log, Log{"second draw"});

    // -1 and unknown names show the empty object.
    log.clear();
    panel.Select(-1);
    // Callers get an object even with nothing selected, so they need no null check; it leaves no
    // trace when drawn.
    EXPECT_NE(panel.GetCurrentPage(), nullptr);
    panel.Process(ctx);
    panel.SelectByName("NONE");
    EXPECT_EQ(panel.GetSelected(), -1);
    panel.Process(ctx);
    EXPECT_TRUE(log.empty());

    // Pages cannot be deleted by name; reset reaches hidden pages.
    panel.DeleteChild("FIRST");
    EXPECT_EQ(panel.FindChild("FIRST"), first);
    panel.Reset(ctx);
    // Had the DeleteChild call destroyed the page, "first deleted" would stand ahead of these
    // entries.
    EXPECT_EQ(log, (Log{"first reset", "second reset"}));
    log.clear();
}

// A panel opened where the pointer is keeps its picture "BACK" on the screen: it moves as little
// as it must, and a panel held by a wrapper moves the wrapper.
TEST(PlaceOnScreenTest, KeepsTheBackPictureOnTheScreen)
{
    // The expected values keep BACK inside 640 x 480. Its right edge is x - 20 + 300, so x may be
    // at most 360; its bottom is y - 10 + 90, so y may be at most 400. Its left and top edges need
    // x of at least 20 and y of at least 10.
    struct Case {
        int x, y;
        int wantX, wantY;
    };
    // BACK: 300 x 90 at (-20, -10) in the panel.
    const Case cases[] = {
        {100, 100, 100, 100},  // room all round: where asked
        {500, 100, 360, 100},  // off the right edge: its right edge on the screen's
        {100, 450, 100, 400},  // off the bottom
        {5, 2, 20, 10},        // off the left and the top
        {630, 470, 360, 400},  // the corner
    };
    for (const Case& c : cases) {
        // A fresh panel for each case, so no position carries over from the one before.
        CPanel panel;
        auto* back = new CGraphicObject;
        back->Sprite().rect = {0, 0, 300, 90};
        back->SetX(-20);
        back->SetY(-10);
        panel.AddChild(back, "BACK");
        // The first argument is the object that gets moved, the second the panel searched for
        // "BACK"; here they are the same.
        PlaceOnScreen(panel, panel, c.x, c.y);
        CDrawState at;
        panel.GetDrawState(at, false);
        EXPECT_EQ(at.x, c.wantX) << "asked " << c.x << ", " << c.y;
        EXPECT_EQ(at.y, c.wantY) << "asked " << c.x << ", " << c.y;
    }
    // Held at (10, 0) by a wrapper that is moved.
    CDrawObject wrapper;
    CPanel held;
    held.SetX(10);
    auto* back = new CGraphicObject;
    back->Sprite().rect = {0, 0, 200, 60};
    held.AddChild(back, "BACK");
    // BACK's right edge lies at the wrapper's x + 10 + 200, so 600 is pulled back to 640 - 210 =
    // 430. The bottom, 100 + 60, fits, and y stays.
    PlaceOnScreen(wrapper, held, 600, 100);
    CDrawState at;
    wrapper.GetDrawState(at, false);
    EXPECT_EQ(at.x, 430);
    EXPECT_EQ(at.y, 100);
    // Without a picture "BACK" the object goes where asked.
    CPanel bare;
    // This point lies beyond the 640 x 480 screen and is kept, as there is no picture to measure.
    PlaceOnScreen(bare, bare, 700, 500);
    bare.GetDrawState(at, false);
    EXPECT_EQ(at.x, 700);
    EXPECT_EQ(at.y, 500);
}

} // namespace
} // namespace VDR
