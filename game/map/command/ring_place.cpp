/*
 * Finds how far the map view must move so that a ring's items stay clear of the help strips, then
 * places the ring. Each item is reduced to a box around its place, and trial shifts are tested
 * against the strips until one fits. The shift is applied to the map view rather than the ring,
 * and the world's focus is taken again afterwards, so that ring and unit still meet at the same
 * point.
 */
#include "game/map/command/ring_place.h"

#include <algorithm>
#include <climits>

#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/panel.h"
#include "game/map/map_view.h"
#include "game/map/world.h"

namespace VDR {

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;

// Starts inside out, so the first Add sets all four edges and a box that got no rectangle counts
// as empty.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return left >= right || top >= bottom; }
    void Add(int l, int t, int r, int b)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

// What of an item the player points at, about its place: its button's hit rectangle, or those
// of the buttons of the panel it holds.
Box ItemBox(const CCircleItem& item)
{
    Box box;
    CGuiObject* held = item.GetHeld();
    if (auto* button = dynamic_cast<CButton*>(held)) {
        const orvascoEngine::Rect& hit = button->GetHitRect();
        if (!hit.IsEmpty())
            box.Add(hit.left, hit.top, hit.right, hit.bottom);
    } else if (auto* panel = dynamic_cast<CPanel*>(held)) {
        // Hidden buttons and those without a hit area are left out. The others are offset by their
        // own draw position, which puts their rectangles on a common origin before they are
        // joined.
        for (CGuiObject* child : panel->ChildList().Children()) {
            auto* inner = dynamic_cast<CButton*>(child);
            if (!inner || !inner->IsVisible() || inner->GetHitRect().IsEmpty())
                continue;
            CDrawState at;
            inner->GetDrawState(at, false);
            const orvascoEngine::Rect& hit = inner->GetHitRect();
            box.Add(at.x + hit.left, at.y + hit.top, at.x + hit.right, at.y + hit.bottom);
        }
    }
    return box;
}

// Tells whether the ring at (x, y) keeps each box within the screen's height and off each strip.
// The comparisons are strict, so a box that merely touches a strip's edge is clear. The sides of
// the screen are not tested, as the shift is vertical.
bool Clear(const std::vector<std::pair<Box, std::pair<int, int>>>& items, int x, int y,
           const std::vector<CScreenRows>& strips)
{
    for (const auto& [box, place] : items) {
        const int l = x + place.first + box.left, r = x + place.first + box.right;
        const int t = y + place.second + box.top, b = y + place.second + box.bottom;
        if (t < 0 || b > kScreenHeight)
            return false;
        for (const CScreenRows& strip : strips)
            if (b > strip.top && t < strip.bottom && r > strip.left && l < strip.right)
                return false;
    }
    return true;
}

} // namespace

int RingShiftClearOfStrips(const CCircleMenu& ring, int x, int y, const std::vector<CScreenRows>& strips)
{
    std::vector<std::pair<Box, std::pair<int, int>>> items;
    for (const CCircleMenu::Place& place : ring.IntroEndPlaces()) {
        const Box box = ItemBox(*place.item);
        // Items that hold neither a button nor a panel with usable buttons have an empty box and
        // set no limit.
        if (!box.Empty())
            items.push_back({box, {place.x, place.y}});
    }
    if (items.empty() || strips.empty())
        return 0;
    // The nearest shift that clears them, downward first.
    for (int shift = 0; shift <= kScreenHeight; ++shift) {
        // Example: a box covering rows 20 to 60 meets a strip over rows 0 to 50 in the same
        // columns. Moving up leaves the screen after 20 rows without clearing it, while moving
        // down 30 puts the top at 50, so the result is 30.
        if (Clear(items, x, y + shift, strips))
            return shift;
        if (shift > 0 && Clear(items, x, y - shift, strips))
            return -shift;
    }
    return 0;
}

void StandRingOnActingUnit(CCircleMenu& ring, CSlgWorld& world)
{
    // The unit where the view shows it now (the view may have been centred on it since).
    world.FocusOn(3);
    if (world.gameRoot && world.map) {
        const int shift = RingShiftClearOfStrips(ring, world.focusX, world.focusY, world.gameRoot->HelpStripRows());
        if (shift != 0) {
            CDrawState view;
            world.map->GetDrawState(view, false);
            world.map->SetY(view.y + shift);
            // The view has moved, so the focus is taken again; the ring would otherwise be placed
            // where the unit stood before.
            world.FocusOn(3);
        }
    }
    ring.SetX(world.focusX);
    ring.SetY(world.focusY);
}

} // namespace VDR
