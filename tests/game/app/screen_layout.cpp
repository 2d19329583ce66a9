#include "tests/game/app/screen_layout.h"
#include "tests/scratch_folder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <typeinfo>

#include <unistd.h>

#include "engine/draw/planes/plane_surface.h"
#include "engine/draw/surface_info.h"
#include "game/app/game_main.h"
#include "game/scene/scene_stack.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/face_object.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/graphic_object.h"
#include "game/gui/text_object.h"
#include "game/gui/tooltip.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_stack.h"
#include "game/map/view/map_view.h"
#include "game/map/world/world.h"
#include "platform/text_encoding.h"

namespace VDR::test {

using orvascoEngine::IPlaneSurface;
using orvascoEngine::Rect;
using orvascoEngine::Size;

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;
// How far a text keeps inside the edge of the plate it is written on (plates draw their rims there).
constexpr int kRim = 2;
// How near a plate a reading off it still belongs to it (a row run past its edge).
constexpr int kNearPlate = 8;
// How far a button's lone caption may stand off the middle of its picture, either way.
constexpr int kCaptionSlack = 6;
// The least width and height of a picture that counts as a plate another plate may cut into
// (an item's or a weapon's icon is no plate).
constexpr int kPlateSide = 48;
// How far right of its words a number still reads as their value.
constexpr int kLabelReach = 160;
// How far from the screen's edges, all four, the game keeps its words and buttons (its lists and
// menus stand at least this far in from the sides, its captions and button rows from the top and
// the foot).
constexpr int kScreenMargin = 10;
// How far inside a plate's edges (its 2-pixel rim included) its words, its buttons and the plates
// laid on it keep: nearer, they read as pressed against the frame. A first row keeps a little more
// under the top edge than a last row above the foot, and columns keep the most from the sides.
constexpr int kPlatePadding = 6, kPlatePaddingTop = 8, kPlatePaddingSide = 10;
// The least gap between a number and the next column's words on its row (closer, "3200HP" reads
// as one word).
constexpr int kColumnGap = 8;
// How far right of a small button (a switch's box) its words still read as its label, and how
// far their middle may stand off the box's middle, up or down.
constexpr int kBoxLabelReach = 10;
constexpr int kBoxLabelSlack = 2;
// How many pixels of clear ground a small picture of a panel (an icon, a badge) keeps from the
// words of the panel beside it: nearer, its rim runs into the first letter.
constexpr int kIconWordsGap = 3;
// The least width and height of such a picture (smaller, it is a glyph among figures).
constexpr int kIconLeast = 8;
// How far a number on a bar or a button's face keeps its ink inside the picture's outline (its
// 2-pixel rim and a pixel or more of face between): nearer, the figure touches the frame.
constexpr int kFigureClear = 4;
// A map pixel under a plate is hidden when the plate (with what lies between) covers it at least
// this much of 255; a plate over the map leaves at most kSeenThroughShare % of them seen through.
constexpr int kHiddenCover = 253;
constexpr int kSeenThroughShare = 5;
CScreenLayoutWatch* g_active = nullptr;

LayoutBox Meet(const LayoutBox& a, const LayoutBox& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Inside(const LayoutBox& inner, const LayoutBox& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string BoxText(const LayoutBox& b)
{
    return "[" + std::to_string(b.left) + "," + std::to_string(b.top) + " - " + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + "]";
}

const CGuiObject* Parent(const CGuiObject* object) { return object ? object->GetParent().get() : nullptr; }

// The panel or button that holds an object (never the object itself).
const CGuiObject* Holder(const CGuiObject* object)
{
    for (const CGuiObject* up = Parent(object); up; up = Parent(up))
        if (dynamic_cast<const IPanel*>(up) || dynamic_cast<const CButton*>(up))
            return up;
    return nullptr;
}

// The button whose picture an object is part of (the object itself when it is one).
const CButton* ButtonOf(const CGuiObject* object)
{
    for (const CGuiObject* up = object; up; up = Parent(up))
        if (auto* button = dynamic_cast<const CButton*>(up))
            return button;
    return nullptr;
}

// The ring item an object is drawn for (the object itself when it is one).
const CCircleItem* RingItemOf(const CGuiObject* object)
{
    for (const CGuiObject* up = object; up; up = Parent(up))
        if (auto* item = dynamic_cast<const CCircleItem*>(up))
            return item;
    return nullptr;
}

// Texts and numbers: what a player reads. A number is one reading, whatever sets of digits
// hold it.
bool IsReading(const CGuiObject* object)
{
    return dynamic_cast<const CTextObject*>(object) || dynamic_cast<const CNumberObject*>(object);
}

std::string TypeName(const CGuiObject* object)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(*object).name();
    if (text.rfind("VDR::", 0) == 0)
        text.erase(0, 5);
    return text;
}

// The object's name among its panel's children, when it has one.
std::string NameInPanel(const CGuiObject* object)
{
    for (const CGuiObject* up = Parent(object); up; up = Parent(up))
        if (auto* panel = dynamic_cast<const IPanel*>(up)) {
            for (const auto& [name, key] : panel->ChildNames().Entries())
                if (panel->FindChildByKey(key) == object)
                    return name;
            return "";
        }
    return "";
}

} // namespace

std::string DescribeObject(const CGuiObject* object)
{
    if (!object)
        return "(unknown)";
    std::string path;
    for (const CGuiObject* at = object; at; at = Parent(at)) {
        const std::string name = NameInPanel(at);
        if (!name.empty())
            path = path.empty() ? name : name + "/" + path;
    }
    std::string text = TypeName(object);
    if (!path.empty())
        text += " " + path;
    if (auto* label = dynamic_cast<const CTextObject*>(object))
        text += " \"" + platform::Cp932ToUtf8(const_cast<CTextObject*>(label)->GetLabelText()) + "\"";
    else if (auto* number = dynamic_cast<const CNumberObject*>(object))
        text += " " + std::to_string(number->GetValue());
    return text;
}

CScreenLayoutWatch::CScreenLayoutWatch()
{
    m_previous = SetDrawWatch(this);
    g_active = this;
}

CScreenLayoutWatch::~CScreenLayoutWatch()
{
    SetDrawWatch(m_previous);
    if (g_active == this)
        g_active = nullptr;
}

CScreenLayoutWatch* CScreenLayoutWatch::Active() { return g_active; }

void CScreenLayoutWatch::StartFrameIfDue()
{
    if (!m_stale)
        return;
    m_stale = false;
    m_lastPlaces.clear();
    for (const Blit& blit : m_blits)
        if (std::none_of(m_lastPlaces.begin(), m_lastPlaces.end(), [&](const auto& e) { return e.first == blit.who; }))
            m_lastPlaces.push_back({blit.who, {blit.x, blit.y}});
    m_blits.clear();
    m_areas.clear();
    m_backdrops.clear();
    m_mapSpans.clear();
}

void CScreenLayoutWatch::FrameEnded()
{
    if (!m_stale)
        NoteRings();
    m_stale = true;
}

// A ring that the same state opens again for the same point stands where it first stood: the
// player's eye and pointer are on its items (a view it called has closed, a question was
// answered no), and a ring that comes back elsewhere reads as another ring.
void CScreenLayoutWatch::NoteRings()
{
    auto* map = m_root && m_root->GetSceneControl()
                    ? dynamic_cast<CSlgScene*>(m_root->GetSceneControl()->TopScene().get())
                    : nullptr;
    if (!map || !map->StateStack()) {
        m_ringsOpened.clear();
        m_marks.clear();
        m_marksDepth = -1;
        return;
    }
    const int depth = map->StateStack()->Depth();
    // The cells marked for a pick belong to the state that ran when they were marked.
    const std::vector<int> marks(map->World().markedCells.begin(), map->World().markedCells.end());
    if (marks != m_marks) {
        m_marks = marks;
        m_marksDepth = depth;
    }
    // A record lives as long as the state that opened its ring lies on the stack.
    m_ringsOpened.erase(std::remove_if(m_ringsOpened.begin(), m_ringsOpened.end(),
                                       [&](const RingOpening& r) { return depth < r.depth; }),
                        m_ringsOpened.end());
    std::vector<const CCircleMenu*> drawn;
    for (const Blit& blit : m_blits)
        for (const CGuiObject* up = blit.who; up; up = Parent(up))
            if (auto* ring = dynamic_cast<const CCircleMenu*>(up)) {
                if (std::find(drawn.begin(), drawn.end(), ring) == drawn.end())
                    drawn.push_back(ring);
                break;
            }
    const std::pair<int, int> asked{map->World().focusX, map->World().focusY};
    for (RingOpening& r : m_ringsOpened)
        if (std::find(drawn.begin(), drawn.end(), r.ring) == drawn.end())
            r.shown = false;
    for (const CCircleMenu* ring : drawn) {
        CDrawState at;
        const_cast<CCircleMenu*>(ring)->GetDrawState(at, true);
        const std::pair<int, int> place{at.x, at.y};
        auto record = std::find_if(m_ringsOpened.begin(), m_ringsOpened.end(), [&](const RingOpening& r) {
            return r.ring == ring && r.asked == asked;
        });
        if (record == m_ringsOpened.end()) {
            m_ringsOpened.push_back({ring, asked, place, depth, true});
            continue;
        }
        if (!record->shown && record->place != place)
            m_reopened.push_back("the ring " + DescribeObject(ring) + " opened again at " + std::to_string(place.first) +
                                 "," + std::to_string(place.second) + " for the point " +
                                 std::to_string(asked.first) + "," + std::to_string(asked.second) +
                                 "; it first opened at " + std::to_string(record->place.first) + "," +
                                 std::to_string(record->place.second) + " while its state stayed open");
        record->shown = true;
    }
}

void CScreenLayoutWatch::OnDraw(const CGuiObject* who, IPlaneSurface* destination, IPlaneSurface* source, int x, int y,
                                int alpha, const Size* size, const Rect* rect)
{
    StartFrameIfDue();
    Blit blit{who, destination, source, x, y, alpha, size != nullptr, size ? *size : Size{}, rect != nullptr,
              rect ? *rect : Rect{}};
    m_blits.push_back(blit);
}

void CScreenLayoutWatch::OnPointerArea(const CTooltipArea& area)
{
    StartFrameIfDue();
    CDrawState at;
    area.GetDrawState(at, true);
    const Rect& hit = area.GetHitRect();
    m_areas.push_back({&area, {at.x + hit.left, at.y + hit.top, at.x + hit.right, at.y + hit.bottom}});
}

void CScreenLayoutWatch::OnBackdrop(IPlaneSurface* destination, int level)
{
    StartFrameIfDue();
    if (level > 0)
        m_backdrops.emplace_back(destination, m_blits.size());
}

void CScreenLayoutWatch::OnMapView(IPlaneSurface* destination, bool begin)
{
    StartFrameIfDue();
    if (begin)
        m_mapSpans.push_back({destination, m_blits.size(), m_blits.size()});
    else if (!m_mapSpans.empty())
        m_mapSpans.back().end = m_blits.size();
}

std::string CScreenLayoutWatch::SceneName() const
{
    if (!m_root || !m_root->GetSceneControl())
        return "no scene";
    std::string name = "scene " + std::to_string(m_root->GetSceneControl()->TopSceneId());
    if (auto* map = dynamic_cast<CSlgScene*>(m_root->GetSceneControl()->TopScene().get()))
        if (map->StateStack())
            name += " (map state " + std::to_string(map->StateStack()->TopSceneId()) + ")";
    return name;
}

// The blit made again on a plane of the destination's kind, twice over two fill colours: every
// pixel that differs from its fill in either is ink. How far the two results stay apart, against
// how far the fills are, is how much of the fill shows through: what the blit lets through of
// whatever lies under it.
InkMask CScreenLayoutWatch::Ink(const Blit& blit) const
{
    int w = 0, h = 0;
    if (blit.sized) {
        w = blit.size.width;
        h = blit.size.height;
    } else if (blit.part) {
        w = blit.rect.right - blit.rect.left;
        h = blit.rect.bottom - blit.rect.top;
    } else {
        blit.source->GetSize(&w, &h);
    }
    if (w <= 0 || h <= 0 || blit.alpha <= 0 || w > 4096 || h > 4096)
        return {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, 0);
    // The first result, and the stored fill of each pass.
    std::vector<std::uint32_t> first(static_cast<std::size_t>(w) * h, 0);
    std::uint32_t fills[2] = {0, 0};
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::uint8_t> light(static_cast<std::size_t>(w) * h, 0);
    LayoutBox ink{w, h, 0, 0};
    int pass = 0;
    for (std::uint32_t fill : {0x00FF00FFu, 0x0000FF00u}) {
        orvascoEngine::ref_ptr<IPlaneSurface> scratch = blit.destination->CreateSameKind();
        if (!scratch || scratch->CreateSurfaceOfType(w, h, blit.destination->GetSurfaceType()) != 0)
            return {};
        scratch->SetFillColor(fill);
        scratch->Clear(nullptr);
        orvascoEngine::CSurfaceInfo* surface = scratch->GetSurfaceInfo();
        // The fill as the surface stores it.
        std::uint32_t background = 0;
        if (!surface || surface->GetPixel(0, 0, &background) != 0)
            return {};
        fills[pass] = background;
        DrawPlane(scratch.get(), blit.source, 0, 0, std::min(blit.alpha, 255), blit.sized ? &blit.size : nullptr,
                  blit.part ? &blit.rect : nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t colour = 0;
                const std::size_t at = static_cast<std::size_t>(y) * w + x;
                if (surface->GetPixel(x, y, &colour) != 0)
                    continue;
                if (pass == 0) {
                    first[at] = colour;
                } else {
                    // How light the blit's own colour is: the two results averaged, so what
                    // shows through of either fill leaves it near its own lightness.
                    auto channel = [&](int shift) {
                        return static_cast<int>(((first[at] >> shift) & 0xFF) + ((colour >> shift) & 0xFF)) / 2;
                    };
                    light[at] = static_cast<std::uint8_t>((channel(16) * 3 + channel(8) * 6 + channel(0)) / 10);
                    // The channel the fills differ most in tells what came through.
                    double through = 0.0;
                    for (int shift : {0, 8, 16}) {
                        const int a = static_cast<int>((first[at] >> shift) & 0xFF);
                        const int b = static_cast<int>((colour >> shift) & 0xFF);
                        const int fa = static_cast<int>((fills[0] >> shift) & 0xFF);
                        const int fb = static_cast<int>((fills[1] >> shift) & 0xFF);
                        if (std::abs(fa - fb) >= 128)
                            through = std::max(through, std::abs(a - b) / static_cast<double>(std::abs(fa - fb)));
                    }
                    cover[at] = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - std::min(through, 1.0))));
                }
                if ((colour & 0xFFFFFF) == (background & 0xFFFFFF))
                    continue;
                pixels[at] = 1;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        ++pass;
    }
    if (ink.Empty())
        return {};
    InkMask mask;
    mask.box = {blit.x + ink.left, blit.y + ink.top, blit.x + ink.right, blit.y + ink.bottom};
    const int mw = ink.right - ink.left;
    mask.pixels.resize(static_cast<std::size_t>(mw) * (ink.bottom - ink.top));
    mask.cover.resize(mask.pixels.size());
    mask.light.resize(mask.pixels.size());
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            const std::size_t from = static_cast<std::size_t>(y) * w + x;
            const std::size_t to = static_cast<std::size_t>(y - ink.top) * mw + (x - ink.left);
            mask.pixels[to] = pixels[from];
            mask.cover[to] = pixels[from] ? cover[from] : 0;
            mask.light[to] = pixels[from] ? light[from] : 0;
        }
    return mask;
}

std::vector<std::string> CScreenLayoutWatch::Check(const std::string& scene, const std::string& frame)
{
    // The blits made again to read their ink are no part of the frame.
    struct Unwatched {
        IDrawWatch* watch = SetDrawWatch(nullptr);
        ~Unwatched() { SetDrawWatch(watch); }
    } unwatched;
    std::vector<std::string> faults;
    const std::string where = scene + ", frame " + frame + ": ";
    // The back plane: the 640 x 480 destination most blits went to (others are pictures made
    // off screen).
    std::map<IPlaneSurface*, int> uses;
    for (const Blit& blit : m_blits) {
        int w = 0, h = 0;
        blit.destination->GetSize(&w, &h);
        if (w == kScreenWidth && h == kScreenHeight)
            ++uses[blit.destination];
    }
    IPlaneSurface* back = nullptr;
    for (const auto& [plane, count] : uses)
        if (!back || count > uses[back])
            back = plane;

    // What was drawn before the last darkened screen on the back plane is the screen behind a
    // modal panel.
    std::size_t backdrop = 0;
    for (const auto& [destination, before] : m_backdrops)
        if (destination == back)
            backdrop = before;

    struct Drawn {
        const CGuiObject* who;
        LayoutBox box;
        bool behind;
        // Which pixels of the box it drew, row by row.
        std::vector<std::uint8_t> pixels;
        // Drawn by the map view.
        bool map = false;
        // How much of what lay under each pixel it covers (0 - 255).
        std::vector<std::uint8_t> cover;
        // How light each pixel is (0 - 255).
        std::vector<std::uint8_t> light;
        bool At(int x, int y) const
        {
            return x >= box.left && y >= box.top && x < box.right && y < box.bottom &&
                   pixels[static_cast<std::size_t>(y - box.top) * (box.right - box.left) + (x - box.left)] != 0;
        }
        int CoverAt(int x, int y) const
        {
            return At(x, y) ? cover[static_cast<std::size_t>(y - box.top) * (box.right - box.left) + (x - box.left)] : 0;
        }
        bool SolidAt(int x, int y) const
        {
            return CoverAt(x, y) >= 255;
        }
    };
    std::vector<Drawn> drawn;
    for (std::size_t i = 0; i < m_blits.size(); ++i) {
        const Blit& blit = m_blits[i];
        if (blit.destination != back)
            continue;
        InkMask ink = Ink(blit);
        const bool map = std::any_of(m_mapSpans.begin(), m_mapSpans.end(), [&](const MapSpan& span) {
            return span.destination == back && i >= span.first && i < span.end;
        });
        if (!ink.box.Empty())
            drawn.push_back({blit.who, ink.box, i < backdrop, std::move(ink.pixels), map, std::move(ink.cover),
                             std::move(ink.light)});
    }

    // Each reading's box: the union of its blits; a number's digits must not overlap.
    struct Reading {
        const CGuiObject* who;
        LayoutBox box;
        std::size_t first;
        bool behind;
    };
    std::vector<Reading> readings;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!IsReading(drawn[i].who))
            continue;
        auto same = std::find_if(readings.begin(), readings.end(),
                                 [&](const Reading& r) { return r.who == drawn[i].who; });
        if (same == readings.end()) {
            readings.push_back({drawn[i].who, drawn[i].box, i, drawn[i].behind});
            continue;
        }
        // Digits that touch read as one mark: each keeps a column of its own.
        if (dynamic_cast<const CNumberObject*>(drawn[i].who))
            for (std::size_t j = same->first; j < i; ++j) {
                const LayoutBox& a = drawn[j].box;
                if (drawn[j].who == drawn[i].who &&
                    !Meet({a.left - 1, a.top, a.right + 1, a.bottom}, drawn[i].box).Empty())
                    faults.push_back(where + "digits of " + DescribeObject(drawn[i].who) + " touch or overlap: " +
                                     BoxText(a) + " and " + BoxText(drawn[i].box));
            }
        LayoutBox& box = same->box;
        box = {std::min(box.left, drawn[i].box.left), std::min(box.top, drawn[i].box.top),
               std::max(box.right, drawn[i].box.right), std::max(box.bottom, drawn[i].box.bottom)};
    }

    // A digit drawn from a part of its picture shows its whole glyph: ink on an edge of the part
    // that goes on just outside it is a glyph cut by the digit's rectangle (a cell too short for
    // its digit, or set off its glyph).
    for (const Blit& blit : m_blits) {
        if (blit.destination != back || !blit.part || blit.sized || !dynamic_cast<const CNumberObject*>(blit.who))
            continue;
        int sw = 0, sh = 0;
        blit.source->GetSize(&sw, &sh);
        Blit grown = blit;
        grown.rect = {std::max(blit.rect.left - 1, 0), std::max(blit.rect.top - 1, 0),
                      std::min(blit.rect.right + 1, sw), std::min(blit.rect.bottom + 1, sh)};
        grown.x = blit.x - (blit.rect.left - grown.rect.left);
        grown.y = blit.y - (blit.rect.top - grown.rect.top);
        const InkMask ink = Ink(grown);
        auto inked = [&](int x, int y) {
            const LayoutBox& b = ink.box;
            return x >= b.left && y >= b.top && x < b.right && y < b.bottom &&
                   ink.pixels[static_cast<std::size_t>(y - b.top) * (b.right - b.left) + (x - b.left)] != 0;
        };
        // The part on the screen, and each edge: its inside row or column and the one beyond.
        const LayoutBox part{blit.x, blit.y, blit.x + blit.rect.right - blit.rect.left,
                             blit.y + blit.rect.bottom - blit.rect.top};
        const char* cut = nullptr;
        for (int x = part.left; x < part.right && !cut; ++x) {
            if (inked(x, part.top) && inked(x, part.top - 1))
                cut = "top";
            else if (inked(x, part.bottom - 1) && inked(x, part.bottom))
                cut = "bottom";
        }
        for (int y = part.top; y < part.bottom && !cut; ++y) {
            if (inked(part.left, y) && inked(part.left - 1, y))
                cut = "left";
            else if (inked(part.right - 1, y) && inked(part.right, y))
                cut = "right";
        }
        if (cut)
            faults.push_back(where + "a digit of " + DescribeObject(blit.who) + " " + BoxText(part) +
                             " is cut at its " + cut + " edge by the part of its picture it is drawn from");
    }

    const LayoutBox screen{0, 0, kScreenWidth, kScreenHeight};
    // The edge of a plate (a panel's picture of plate size, not a button, a portrait or the whole
    // screen) that a box inside it stands within kPlatePadding of; null when it keeps clear.
    auto paddingEdge = [&](const LayoutBox& box, const Drawn& plate) -> const char* {
        const LayoutBox& p = plate.box;
        if (plate.map || IsReading(plate.who) || ButtonOf(plate.who) || RingItemOf(plate.who) ||
            dynamic_cast<const CFaceObject*>(plate.who) || !Holder(plate.who) || p.right - p.left < kPlateSide ||
            p.bottom - p.top < kPlateSide || Inside(screen, p))
            return nullptr;
        return box.left < p.left + kPlatePaddingSide    ? "left"
               : box.right > p.right - kPlatePaddingSide  ? "right"
               : box.top < p.top + kPlatePaddingTop       ? "top"
               : box.bottom > p.bottom - kPlatePadding    ? "bottom"
                                                          : nullptr;
    };
    // The plates readings stand on.
    std::vector<const Drawn*> holding;
    for (const Reading& r : readings) {
        if (!Inside(r.box, screen)) {
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " leaves the screen");
            continue;
        }
        // The plate that holds it: the largest picture under it drawn before it by its panel or
        // button (or the next one out, when that one draws none under it), at least twice its
        // size. A reading that no plate of any panel around it lies under, but that stands
        // within a few pixels of one (a row run just past a plate's foot), is held to the
        // largest such plate of the first panel out that draws one; words set well apart from
        // every picture (a caption under an emblem) are free. The text keeps off the plate's rim.
        auto plateSized = [&](std::size_t i) {
            if (IsReading(drawn[i].who) || drawn[i].box.Area() < 2 * r.box.Area())
                return false;
            const LayoutBox& p = drawn[i].box;
            return !Meet({p.left - kNearPlate, p.top - kNearPlate, p.right + kNearPlate, p.bottom + kNearPlate}, r.box)
                        .Empty();
        };
        const Drawn* plate = nullptr;
        const Drawn* apart = nullptr;
        for (const CGuiObject* holder = Holder(r.who); holder && !plate; holder = Holder(holder)) {
            const Drawn* holderApart = nullptr;
            for (std::size_t i = 0; i < r.first; ++i) {
                if (!plateSized(i) || (Holder(drawn[i].who) != holder && drawn[i].who != holder))
                    continue;
                const Drawn*& best = Meet(drawn[i].box, r.box).Empty() ? holderApart : plate;
                if (!best || drawn[i].box.Area() > best->box.Area())
                    best = &drawn[i];
            }
            if (!apart)
                apart = holderApart;
        }
        if (!plate)
            plate = apart;
        if (plate && !Meet(plate->box, r.box).Empty() &&
            std::find(holding.begin(), holding.end(), plate) == holding.end())
            holding.push_back(plate);
        if (plate) {
            const LayoutBox inner{plate->box.left + kRim, plate->box.top + kRim, plate->box.right - kRim,
                                  plate->box.bottom - kRim};
            if (!Inside(r.box, inner))
                faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " leaves its plate " +
                                 DescribeObject(plate->who) + " " + BoxText(plate->box));
            else if (const char* edge = paddingEdge(r.box, *plate))
                faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " stands too near the " + edge +
                                 " edge of its plate " +
                                 DescribeObject(plate->who) + " " + BoxText(plate->box));
        }
    }

    // A plate that readings stand on and another panel picture of plate size that partly
    // overlap (neither lies inside the other): one plate cuts into the other, its frame drawn
    // across the other's face or under it. Buttons, ring items, portraits (they stand over the
    // plates beside them by design) and pictures no panel holds (the map, the pointer) are left
    // out.
    for (const Drawn* p : holding) {
        for (const Drawn& q : drawn) {
            if (&q == p || q.behind != p->behind || IsReading(q.who) || ButtonOf(q.who) || RingItemOf(q.who) ||
                dynamic_cast<const CFaceObject*>(q.who) || dynamic_cast<const CFaceObject*>(p->who) ||
                !Holder(q.who) || q.box.right - q.box.left < kPlateSide || q.box.bottom - q.box.top < kPlateSide)
                continue;
            // Each pair once, when both hold readings.
            if (&q < p && std::find(holding.begin(), holding.end(), &q) != holding.end())
                continue;
            if (Meet(p->box, q.box).Empty() || Inside(p->box, q.box) || Inside(q.box, p->box))
                continue;
            faults.push_back(where + "the plate " + DescribeObject(p->who) + " " + BoxText(p->box) +
                             " and the plate " + DescribeObject(q.who) + " " + BoxText(q.box) +
                             " cut into each other");
        }
    }

    // A plate of the reading's own panels whose edge runs through it: the reading meets the
    // plate (or stands within its rim) without lying inside it, so the plate's frame crosses
    // the words (a second plate laid over the first, a row at a plate's foot).
    auto ownPanels = [](const CGuiObject* reading, const CGuiObject* picture) {
        const CGuiObject* pictureHolder = Holder(picture);
        for (const CGuiObject* up = Holder(reading); up; up = Holder(up))
            if (up == pictureHolder || up == picture)
                return true;
        return false;
    };
    for (const Reading& r : readings) {
        if (!Inside(r.box, screen))
            continue;
        const LayoutBox grown{r.box.left - kRim, r.box.top - kRim, r.box.right + kRim, r.box.bottom + kRim};
        for (const Drawn& d : drawn) {
            // A plate: a picture at least three times the reading's size each way (not a name
            // plate, a gauge's bar or a button the reading stands beside).
            const bool plateLike = 3 * (r.box.right - r.box.left) <= d.box.right - d.box.left &&
                                   3 * (r.box.bottom - r.box.top) <= d.box.bottom - d.box.top;
            if (IsReading(d.who) || ButtonOf(d.who) || !plateLike || !ownPanels(r.who, d.who))
                continue;
            const LayoutBox inner{d.box.left + kRim, d.box.top + kRim, d.box.right - kRim, d.box.bottom - kRim};
            if (Meet(grown, d.box).Empty() || Inside(r.box, inner))
                continue;
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " is crossed by the edge of " +
                             DescribeObject(d.who) + " " + BoxText(d.box));
            break;
        }
    }

    // A text or number partly under a button's picture (words run into the button beside them);
    // a caption stands wholly on its button.
    for (const Reading& r : readings) {
        for (const Drawn& d : drawn) {
            const CButton* button = ButtonOf(d.who);
            if (!button || d.behind != r.behind || ButtonOf(r.who) == button || Meet(d.box, r.box).Empty() ||
                Inside(r.box, d.box))
                continue;
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " runs under the button " +
                             DescribeObject(button) + " " + BoxText(d.box));
            break;
        }
    }

    // A number beside the words that name it stands on their row: a number that shares less
    // than half a row with a text of its panel just left of it (but some) stands off its row.
    // A gauge's counter too: it stands over its bar by design, and the gauge's caption stands
    // level with the counter, not with the bar under it.
    auto inGauge = [](const CGuiObject* object) {
        for (const CGuiObject* up = object; up; up = Parent(up))
            if (dynamic_cast<const CGauge*>(up))
                return true;
        return false;
    };
    for (const Reading& n : readings) {
        if (!dynamic_cast<const CNumberObject*>(n.who))
            continue;
        for (const Reading& t : readings) {
            if (!dynamic_cast<const CTextObject*>(t.who) || Holder(t.who) != Holder(n.who) || t.box.right > n.box.left ||
                n.box.left - t.box.right > kLabelReach)
                continue;
            const int shared = std::min(n.box.bottom, t.box.bottom) - std::max(n.box.top, t.box.top);
            const int row = std::min(n.box.bottom - n.box.top, t.box.bottom - t.box.top);
            if (shared > 0 && 2 * shared < row)
                faults.push_back(where + DescribeObject(n.who) + " " + BoxText(n.box) + " stands off the row of " +
                                 DescribeObject(t.who) + " " + BoxText(t.box));
        }
    }

    // Words on a plate keep off its rim: no ink of a text or number falls on a pixel of a picture
    // under it (a plate, a bar, a button's face, as large as the words each way and holding
    // them) that lies within the rim's width of the picture's outline, its rounded corners
    // included. Gauges' counters, portraits and pictures no panel holds are left out.
    for (const Reading& r : readings) {
        if (inGauge(r.who))
            continue;
        for (std::size_t i = 0; i < r.first; ++i) {
            const Drawn& d = drawn[i];
            if (IsReading(d.who) || d.behind != r.behind || (!Holder(d.who) && !ButtonOf(d.who)) ||
                dynamic_cast<const CFaceObject*>(d.who) || !Inside(r.box, d.box))
                continue;
            auto onRim = [&](int x, int y) {
                if (!d.At(x, y))
                    return false;
                for (int ny = y - kRim; ny <= y + kRim; ++ny)
                    for (int nx = x - kRim; nx <= x + kRim; ++nx)
                        if (!d.At(nx, ny))
                            return true;
                return false;
            };
            int hitX = -1, hitY = -1;
            for (std::size_t j = r.first; j < drawn.size() && hitX < 0; ++j) {
                const Drawn& ink = drawn[j];
                if (ink.who != r.who)
                    continue;
                for (int y = ink.box.top; y < ink.box.bottom && hitX < 0; ++y)
                    for (int x = ink.box.left; x < ink.box.right; ++x)
                        if (ink.At(x, y) && onRim(x, y)) {
                            hitX = x;
                            hitY = y;
                            break;
                        }
            }
            if (hitX < 0)
                continue;
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " runs over the rim of " +
                             DescribeObject(d.who) + " " + BoxText(d.box) + " at " + std::to_string(hitX) + "," +
                             std::to_string(hitY));
            break;
        }
    }

    // A button's caption (a text its panel names after the button, with "_T") is drawn only with
    // its button: without the plate under it, it reads as loose words on the screen.
    for (const Reading& r : readings) {
        const std::string name = NameInPanel(r.who);
        auto* panel = dynamic_cast<const IPanel*>(Holder(r.who));
        if (!panel || name.size() < 3 || name.compare(name.size() - 2, 2, "_T") != 0)
            continue;
        const std::string buttonName = name.substr(0, name.size() - 2);
        for (const auto& [child, key] : panel->ChildNames().Entries()) {
            auto* button = child == buttonName ? dynamic_cast<const CButton*>(panel->FindChildByKey(key)) : nullptr;
            if (button && !button->IsVisible())
                faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) +
                                 " is drawn without its button " + DescribeObject(button));
        }
    }

    // Words and buttons keep the game's margin from the screen's four edges (a ring opens where its
    // unit stands and keeps only to the screen).
    auto marginFault = [&](const CGuiObject* who, const LayoutBox& box, const char* what) {
        if (RingItemOf(who))
            return;
        const char* edge = box.left < kScreenMargin                  ? "left"
                           : box.right > kScreenWidth - kScreenMargin  ? "right"
                           : box.top < kScreenMargin                   ? "top"
                           : box.bottom > kScreenHeight - kScreenMargin ? "bottom"
                                                                        : nullptr;
        if (!edge)
            return;
        faults.push_back(where + what + DescribeObject(who) + " " + BoxText(box) + " stands within " +
                         std::to_string(kScreenMargin) + " pixels of the screen's " + edge + " edge");
    };
    for (const Reading& r : readings)
        if (Inside(r.box, screen))
            marginFault(r.who, r.box, "");
    {
        std::vector<std::pair<const CButton*, LayoutBox>> pictures;
        for (const Drawn& d : drawn) {
            const CButton* button = ButtonOf(d.who);
            if (!button)
                continue;
            auto at = std::find_if(pictures.begin(), pictures.end(), [&](const auto& e) { return e.first == button; });
            if (at == pictures.end()) {
                pictures.emplace_back(button, d.box);
                continue;
            }
            LayoutBox& box = at->second;
            box = {std::min(box.left, d.box.left), std::min(box.top, d.box.top), std::max(box.right, d.box.right),
                   std::max(box.bottom, d.box.bottom)};
        }
        for (const auto& [button, box] : pictures)
            marginFault(button, box, "the button ");
    }

    // Every ring item stands whole on the screen.
    std::vector<std::pair<const CCircleItem*, LayoutBox>> items;
    for (const Drawn& d : drawn) {
        const CCircleItem* item = RingItemOf(d.who);
        if (!item)
            continue;
        auto at = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.first == item; });
        if (at == items.end()) {
            items.emplace_back(item, d.box);
            continue;
        }
        LayoutBox& box = at->second;
        box = {std::min(box.left, d.box.left), std::min(box.top, d.box.top), std::max(box.right, d.box.right),
               std::max(box.bottom, d.box.bottom)};
    }
    for (const auto& [item, box] : items)
        if (!Inside(box, screen))
            faults.push_back(where + "the ring item " + DescribeObject(item) + " " + BoxText(box) + " leaves the screen");

    // A picture drawn after a reading over it, by a panel apart from the reading's own (not one
    // holding the other): a ball, a plate or a frame of another window covers the words.
    // Pictures no panel holds (the pointer) are left out.
    auto holds = [](const CGuiObject* outer, const CGuiObject* inner) {
        for (const CGuiObject* up = inner; up; up = Parent(up))
            if (up == outer)
                return true;
        return false;
    };
    for (const Reading& r : readings) {
        const CGuiObject* own = Holder(r.who);
        for (std::size_t i = r.first + 1; i < drawn.size(); ++i) {
            const CGuiObject* other = Holder(drawn[i].who);
            if (IsReading(drawn[i].who) || !other || !own || drawn[i].behind != r.behind ||
                holds(own, other) || holds(other, own) ||
                Meet(drawn[i].box, r.box).Empty())
                continue;
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " is covered by " +
                             DescribeObject(drawn[i].who) + " " + BoxText(drawn[i].box));
            break;
        }
    }

    // On the map, the running map state's own screen (a banner, a panel; not its ring, which
    // opens round the unit it serves) draws over no cell marked for the player's pick: the units
    // placed there and the free places are what the player chooses among.
    auto inRing = [](const CGuiObject* object) {
        for (const CGuiObject* up = object; up; up = Parent(up))
            if (dynamic_cast<const CCircleMenu*>(up))
                return true;
        return false;
    };
    auto* map = m_root && m_root->GetSceneControl()
                    ? dynamic_cast<CSlgScene*>(m_root->GetSceneControl()->TopScene().get())
                    : nullptr;
    const CGuiObject* mapState =
        map && map->StateStack() ? dynamic_cast<const CGuiObject*>(map->StateStack()->TopScene().get()) : nullptr;
    // Marks left by a state under the running one (the sortie's places under the list it opened
    // to choose who stands on one) are not the running state's pick: it asks for something else.
    const bool marksBelow =
        map && map->StateStack() && m_marksDepth >= 0 && map->StateStack()->Depth() > m_marksDepth &&
        std::vector<int>(map->World().markedCells.begin(), map->World().markedCells.end()) == m_marks;
    if (mapState && map->World().map && !marksBelow) {
        std::vector<std::pair<const CMapCell*, LayoutBox>> marked;
        for (int index : map->World().markedCells)
            if (const CMapCell* cell = map->World().map->GetCell(index)) {
                CDrawState at;
                cell->GetDrawState(at, true);
                marked.push_back({cell, {at.x, at.y, at.x + CMapCell::kWidth, at.y + CMapCell::kHeight}});
            }
        for (const Drawn& d : drawn) {
            if (d.behind || d.who == mapState || !holds(mapState, d.who) || inRing(d.who))
                continue;
            for (const auto& [cell, box] : marked) {
                const LayoutBox meet = Meet(d.box, box);
                bool covered = false;
                for (int y = meet.top; y < meet.bottom && !covered; ++y)
                    for (int x = meet.left; x < meet.right && !covered; ++x)
                        covered = d.At(x, y) && cell->CoversPixel(x, y);
                if (covered) {
                    faults.push_back(where + DescribeObject(d.who) + " " + BoxText(d.box) + " covers the cell " +
                                     std::to_string(cell->index) + " " + BoxText(box) +
                                     (cell->Model().unitId >= 0 ? " and the unit on it" : "") +
                                     ", marked for the player's pick");
                    break;
                }
            }
        }
    }

    // A modal panel's words stand on a plate of their panel, not on the darkened screen behind.
    for (const Reading& r : readings) {
        if (r.behind)
            continue;
        const auto over = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
            return d.behind && !Meet(d.box, r.box).Empty();
        });
        if (over == drawn.end())
            continue;
        bool plated = false;
        for (std::size_t i = 0; i < r.first && !plated; ++i)
            plated = !drawn[i].behind && !IsReading(drawn[i].who) && Inside(r.box, drawn[i].box) &&
                     (ownPanels(r.who, drawn[i].who) ||
                      (ButtonOf(drawn[i].who) && ownPanels(r.who, ButtonOf(drawn[i].who))));
        if (!plated)
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) +
                             " stands on the darkened screen behind its panel, over " + DescribeObject(over->who) +
                             " " + BoxText(over->box) + ": no plate of its panel lies under it");
    }

    // On the map, words stand on pictures that hide it: wherever a text's or a number's ink lies
    // over the map and on a picture of its own panels drawn after the map, the pictures between
    // the map and the ink cover the map at least kOpaqueEnough there (a tile's edge or a token
    // seen through a plate breaks up the letters). Words on the map with no plate of their own
    // (a token's name, a figure over a cell) are left out.
    auto ofOwnPanels = [&](const CGuiObject* reading, const CGuiObject* picture) {
        return ownPanels(reading, picture) || (ButtonOf(picture) && ownPanels(reading, ButtonOf(picture)));
    };
    // Per screen pixel, the last map picture drawn there (its index + 1; 0 none).
    std::vector<std::size_t> mapUnder(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!drawn[i].map)
            continue;
        const LayoutBox b = Meet(drawn[i].box, screen);
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                if (drawn[i].At(x, y))
                    mapUnder[static_cast<std::size_t>(y) * kScreenWidth + x] = i + 1;
    }
    for (const Reading& r : readings) {
        if (!Inside(r.box, screen))
            continue;
        std::vector<std::size_t> under;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (!drawn[i].map && !IsReading(drawn[i].who) && !Meet(drawn[i].box, r.box).Empty())
                under.push_back(i);
        int worst = 256, worstX = -1, worstY = -1;
        const Drawn* worstPlate = nullptr;
        for (std::size_t j = r.first; j < drawn.size(); ++j) {
            const Drawn& ink = drawn[j];
            if (ink.who != r.who)
                continue;
            for (int y = ink.box.top; y < ink.box.bottom; ++y)
                for (int x = ink.box.left; x < ink.box.right; ++x) {
                    const std::size_t map = mapUnder[static_cast<std::size_t>(y) * kScreenWidth + x];
                    if (!map || !ink.At(x, y))
                        continue;
                    double through = 1.0;
                    const Drawn* plate = nullptr;
                    for (std::size_t i : under) {
                        const Drawn& d = drawn[i];
                        if (i < map || i >= j || !d.At(x, y))
                            continue;
                        through *= 1.0 - d.CoverAt(x, y) / 255.0;
                        if (ofOwnPanels(r.who, d.who) && (!plate || d.box.Area() > plate->box.Area()))
                            plate = &d;
                    }
                    const int cover = static_cast<int>(std::lround(255.0 * (1.0 - through)));
                    if (plate && cover < kOpaqueEnough && cover < worst) {
                        worst = cover;
                        worstX = x;
                        worstY = y;
                        worstPlate = plate;
                    }
                }
        }
        if (worstPlate)
            faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) +
                             " lets the map show through behind it: at " + std::to_string(worstX) + "," +
                             std::to_string(worstY) + " its panel's plate " + DescribeObject(worstPlate->who) + " " +
                             BoxText(worstPlate->box) + " and what lies on the map with it cover the map " +
                             std::to_string(worst * 100 / 255) + " % (" + std::to_string(kOpaqueEnough * 100 / 255) +
                             " % or more hides it)");
    }

    // A panel's words do not stand loose over the screen behind them: a panel with two or more
    // readings of its own, each over a picture of another panel or of the scene (a background,
    // the map) and none on a picture of its own panels, shows rows of words with no plate.
    // A lone caption over a background (a place's name) is free.
    {
        std::vector<const CGuiObject*> panels;
        for (const Reading& r : readings)
            if (Holder(r.who) && std::find(panels.begin(), panels.end(), Holder(r.who)) == panels.end())
                panels.push_back(Holder(r.who));
        for (const CGuiObject* panel : panels) {
            int loose = 0;
            bool plated = false;
            const Drawn* over = nullptr;
            LayoutBox words{};
            for (const Reading& r : readings) {
                if (Holder(r.who) != panel)
                    continue;
                const Drawn* behind = nullptr;
                for (std::size_t i = 0; i < r.first; ++i) {
                    const Drawn& d = drawn[i];
                    if (IsReading(d.who) || Meet(d.box, r.box).Empty())
                        continue;
                    if (ofOwnPanels(r.who, d.who))
                        plated = true;
                    else
                        behind = &d;
                }
                if (!behind)
                    continue;
                ++loose;
                over = behind;
                words = words.Empty() ? r.box
                                      : LayoutBox{std::min(words.left, r.box.left), std::min(words.top, r.box.top),
                                                  std::max(words.right, r.box.right),
                                                  std::max(words.bottom, r.box.bottom)};
            }
            if (loose >= 2 && !plated)
                faults.push_back(where + "the words of " + DescribeObject(panel) + " " + BoxText(words) +
                                 " stand loose over " + DescribeObject(over->who) + " " + BoxText(over->box) +
                                 ": no plate of their panel lies under them");
        }
        // On the map even one line of a panel's words stands on a plate of its panels: a panel
        // that draws pictures of its own (plates, buttons) and leaves a text on the bare tiles
        // beside them reads as words dropped on the field. Words of the map itself (a token's
        // name, a figure over a cell) belong to no such panel, and a ring's items float over the
        // map with their figures by design.
        for (const Reading& r : readings) {
            if (!Holder(r.who) || RingItemOf(r.who) || !Inside(r.box, screen))
                continue;
            const Drawn* tile = nullptr;
            bool plated = false;
            for (std::size_t i = 0; i < r.first && !plated; ++i) {
                const Drawn& d = drawn[i];
                if (IsReading(d.who) || Meet(d.box, r.box).Empty())
                    continue;
                if (d.map)
                    tile = &d;
                else if (ofOwnPanels(r.who, d.who))
                    plated = true;
            }
            if (!tile || plated)
                continue;
            const bool panelDraws = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                return !d.map && !IsReading(d.who) && ofOwnPanels(r.who, d.who);
            });
            if (panelDraws)
                faults.push_back(where + DescribeObject(r.who) + " " + BoxText(r.box) + " stands on the map at " +
                                 DescribeObject(tile->who) + " " + BoxText(tile->box) +
                                 " beside its panel's pictures: no plate of its panels lies under it");
        }
    }

    // An icon stays on the plate it stands on: a small picture of a panel (narrower and lower
    // than a plate) that starts or is centred on the topmost plate of its panels drawn before it
    // does not run past any edge of that plate (onto its frame and off it). So does a strip (a
    // button's face, a bar: lower or narrower than a plate, not both) that starts on such a plate,
    // a button's picture as well: one that runs past the plate's edge stands on its frame.
    {
        auto plateLike = [&](const Drawn& d) {
            return !d.map && !IsReading(d.who) && !ButtonOf(d.who) && !RingItemOf(d.who) &&
                   !dynamic_cast<const CFaceObject*>(d.who) && Holder(d.who);
        };
        auto narrow = [](const LayoutBox& b) { return b.right - b.left < kPlateSide; };
        auto low = [](const LayoutBox& b) { return b.bottom - b.top < kPlateSide; };
        // The topmost plate of the piece's panels drawn before it that the piece starts on (or,
        // for an icon, is centred on).
        auto plateUnder = [&](std::size_t k, bool byMiddle) -> const Drawn* {
            const Drawn& piece = drawn[k];
            const Drawn* plate = nullptr;
            for (std::size_t i = 0; i < k; ++i) {
                const Drawn& p = drawn[i];
                if (!plateLike(p) || p.behind != piece.behind || narrow(p.box) || low(p.box) ||
                    !ownPanels(piece.who, p.who))
                    continue;
                const int middleX = (piece.box.left + piece.box.right) / 2;
                const int middleY = (piece.box.top + piece.box.bottom) / 2;
                if ((piece.box.left >= p.box.left && piece.box.top >= p.box.top && piece.box.left < p.box.right &&
                     piece.box.top < p.box.bottom) ||
                    (byMiddle && middleX >= p.box.left && middleY >= p.box.top && middleX < p.box.right &&
                     middleY < p.box.bottom))
                    plate = &p;
            }
            return plate;
        };
        std::vector<const CGuiObject*> reported;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const Drawn& piece = drawn[k];
            const bool icon = plateLike(piece) && narrow(piece.box) && low(piece.box);
            const bool strip = !piece.map && !IsReading(piece.who) && !RingItemOf(piece.who) &&
                               !dynamic_cast<const CFaceObject*>(piece.who) && Holder(piece.who) &&
                               narrow(piece.box) != low(piece.box);
            const CGuiObject* who = ButtonOf(piece.who) ? ButtonOf(piece.who) : piece.who;
            if ((!icon && !strip) || std::find(reported.begin(), reported.end(), who) != reported.end())
                continue;
            const Drawn* plate = plateUnder(k, icon);
            if (!plate || Inside(piece.box, plate->box))
                continue;
            reported.push_back(who);
            const char* edge = piece.box.bottom > plate->box.bottom ? "bottom"
                               : piece.box.right > plate->box.right ? "right"
                               : piece.box.left < plate->box.left   ? "left"
                                                                    : "top";
            faults.push_back(where + "the picture " + DescribeObject(piece.who) + " " + BoxText(piece.box) +
                             " runs past the " + edge + " edge of its plate " + DescribeObject(plate->who) + " " +
                             BoxText(plate->box));
        }
    }
    // An icon keeps clear of the words beside it: no ink of a text or number of the panel that
    // holds the icon (or of a panel above it) lies within kIconWordsGap of the icon's ink, unless
    // the words stand on the icon (its own letters). A badge pressed against a caption reads as
    // part of the word. A picture smaller than a letter (the dash of a range "1-2") is one of
    // the figures' own glyphs.
    {
        auto holds = [](const CGuiObject* panel, const CGuiObject* object) {
            for (const CGuiObject* up = Holder(object); up; up = Holder(up))
                if (up == panel)
                    return true;
            return false;
        };
        std::vector<std::pair<const CGuiObject*, const CGuiObject*>> reported;
        for (const Drawn& icon : drawn) {
            if (icon.map || IsReading(icon.who) || ButtonOf(icon.who) || RingItemOf(icon.who) ||
                dynamic_cast<const CFaceObject*>(icon.who) || !Holder(icon.who) ||
                icon.box.right - icon.box.left >= kPlateSide || icon.box.bottom - icon.box.top >= kPlateSide ||
                icon.box.right - icon.box.left < kIconLeast || icon.box.bottom - icon.box.top < kIconLeast)
                continue;
            for (const Reading& r : readings) {
                if (r.behind != icon.behind || !holds(Holder(r.who), icon.who) || Inside(r.box, icon.box) ||
                    std::find(reported.begin(), reported.end(), std::pair{icon.who, r.who}) != reported.end())
                    continue;
                const LayoutBox near = Meet({icon.box.left - kIconWordsGap, icon.box.top - kIconWordsGap,
                                             icon.box.right + kIconWordsGap, icon.box.bottom + kIconWordsGap},
                                            r.box);
                bool close = false;
                for (std::size_t j = r.first; j < drawn.size() && !close; ++j) {
                    if (drawn[j].who != r.who)
                        continue;
                    for (int y = near.top; y < near.bottom && !close; ++y)
                        for (int x = near.left; x < near.right && !close; ++x) {
                            if (!drawn[j].At(x, y))
                                continue;
                            for (int v = y - kIconWordsGap; v <= y + kIconWordsGap && !close; ++v)
                                for (int u = x - kIconWordsGap; u <= x + kIconWordsGap && !close; ++u)
                                    close = icon.At(u, v);
                        }
                }
                if (!close)
                    continue;
                reported.emplace_back(icon.who, r.who);
                faults.push_back(where + "the picture " + DescribeObject(icon.who) + " " + BoxText(icon.box) +
                                 " stands within " + std::to_string(kIconWordsGap) + " pixels of " +
                                 DescribeObject(r.who) + " " + BoxText(r.box) + ": it runs into the words");
            }
        }
    }
    // Plates keep their contents clear of their frames: a button lying on a plate of its panels
    // and a plate laid on another stand kPlatePadding inside its edges (a button at the edge
    // touches the frame; an inner plate along the outer one draws two frames as one thick line).
    {
        auto isPlate = [&](const Drawn& d) {
            return !d.map && !IsReading(d.who) && !ButtonOf(d.who) && !RingItemOf(d.who) &&
                   !dynamic_cast<const CFaceObject*>(d.who) && Holder(d.who) && d.box.right - d.box.left >= kPlateSide &&
                   d.box.bottom - d.box.top >= kPlateSide && !Inside(screen, d.box);
        };
        std::vector<std::pair<const CButton*, std::pair<std::size_t, LayoutBox>>> pictures;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const CButton* button = ButtonOf(drawn[i].who);
            if (!button || RingItemOf(drawn[i].who))
                continue;
            auto at = std::find_if(pictures.begin(), pictures.end(), [&](const auto& e) { return e.first == button; });
            if (at == pictures.end()) {
                pictures.push_back({button, {i, drawn[i].box}});
                continue;
            }
            LayoutBox& box = at->second.second;
            box = {std::min(box.left, drawn[i].box.left), std::min(box.top, drawn[i].box.top),
                   std::max(box.right, drawn[i].box.right), std::max(box.bottom, drawn[i].box.bottom)};
        }
        for (const auto& [button, first] : pictures) {
            const LayoutBox& box = first.second;
            const Drawn* plate = nullptr;
            for (std::size_t i = 0; i < first.first; ++i)
                if (isPlate(drawn[i]) && drawn[i].behind == drawn[first.first].behind && Inside(box, drawn[i].box) &&
                    ownPanels(button, drawn[i].who))
                    plate = &drawn[i];
            if (!plate)
                continue;
            if (const char* edge = paddingEdge(box, *plate))
                faults.push_back(where + "the button " + DescribeObject(button) + " " + BoxText(box) +
                                 " stands too near the " + edge + " edge of its plate " + DescribeObject(plate->who) + " " + BoxText(plate->box));
        }
        for (std::size_t j = 0; j < drawn.size(); ++j) {
            if (!isPlate(drawn[j]))
                continue;
            const Drawn* outer = nullptr;
            for (std::size_t i = 0; i < j; ++i) {
                const LayoutBox& o = drawn[i].box;
                const LayoutBox& b = drawn[j].box;
                const bool same = o.left == b.left && o.top == b.top && o.right == b.right && o.bottom == b.bottom;
                if (isPlate(drawn[i]) && drawn[i].behind == drawn[j].behind && !same && Inside(b, o))
                    outer = &drawn[i];
            }
            if (!outer)
                continue;
            if (const char* edge = paddingEdge(drawn[j].box, *outer))
                faults.push_back(where + "the plate " + DescribeObject(drawn[j].who) + " " + BoxText(drawn[j].box) +
                                 " runs along the " + edge + " edge of the plate " + DescribeObject(outer->who) +
                                 " " + BoxText(outer->box) + " it lies on");
        }
    }

    // A portrait over a plate of its own panels stands inside the plate's frame at the left, the
    // right and the foot; a bust may rise above the plate's top edge by its head.
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const Drawn& face = drawn[k];
        if (!dynamic_cast<const CFaceObject*>(face.who) || !Holder(face.who))
            continue;
        for (std::size_t i = 0; i < k; ++i) {
            const Drawn& p = drawn[i];
            if (p.map || IsReading(p.who) || ButtonOf(p.who) || dynamic_cast<const CFaceObject*>(p.who) ||
                p.behind != face.behind || p.box.right - p.box.left < kPlateSide ||
                p.box.bottom - p.box.top < kPlateSide || Inside(screen, p.box) || !ownPanels(face.who, p.who) ||
                Meet(p.box, face.box).Empty())
                continue;
            // A bust standing on the plate may rise over its top edge by its head, at most 0.4 of
            // its height: a plate much lower than the bust leaves it towering over the frame.
            const bool towers = p.box.top > face.box.top && 10 * (p.box.top - face.box.top) >
                                                                 4 * (face.box.bottom - face.box.top);
            const char* edge = face.box.left < p.box.left + kRim     ? "left"
                               : face.box.right > p.box.right - kRim   ? "right"
                               : face.box.bottom > p.box.bottom - kRim ? "bottom"
                               : towers                                ? "top"
                                                                       : nullptr;
            if (!edge)
                continue;
            faults.push_back(where + "the portrait " + DescribeObject(face.who) + " " + BoxText(face.box) +
                             " lies over the " + edge + " edge of its plate " + DescribeObject(p.who) + " " +
                             BoxText(p.box));
            break;
        }
    }

    // A bust's picture ends in a straight cut across its shoulders. The cut must end where
    // something covers it: the screen's foot, a picture drawn over its foot (the plate it stands
    // behind) or a picture of a panel it stands on (its frame). Over the map or the screen's
    // backdrop the cut reads as the bust sliced off by a ruler. A foot narrower than half the
    // bust is its own round end, no cut.
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const Drawn& face = drawn[k];
        if (!dynamic_cast<const CFaceObject*>(face.who) || face.box.bottom >= kScreenHeight)
            continue;
        const int foot = face.box.bottom - 1;
        int runFrom = 0, runTo = 0;
        for (int x = face.box.left, from = x; x <= face.box.right; ++x) {
            if (x < face.box.right && face.At(x, foot))
                continue;
            if (x - from > runTo - runFrom) {
                runFrom = from;
                runTo = x;
            }
            from = x + 1;
        }
        // A picture whose top row runs as wide (a name plate) is framed all round: it ends
        // where its frame does.
        int top = 0;
        for (int x = face.box.left; x < face.box.right; ++x)
            top += face.At(x, face.box.top) ? 1 : 0;
        const int width = face.box.right - face.box.left;
        if (2 * (runTo - runFrom) < width || 2 * top >= width)
            continue;
        // Whether a picture's pixels (only its solid ones: solid) take in nearly the whole cut
        // on row y.
        auto takesIn = [&](const Drawn& p, int y, bool solid) {
            int in = 0;
            for (int x = runFrom; x < runTo; ++x)
                in += (solid ? p.SolidAt(x, y) : p.At(x, y)) ? 1 : 0;
            return 10 * in >= 9 * (runTo - runFrom);
        };
        bool covered = false;
        for (std::size_t i = 0; i < drawn.size() && !covered; ++i) {
            const Drawn& p = drawn[i];
            if (i == k || p.map || IsReading(p.who) || dynamic_cast<const CFaceObject*>(p.who) ||
                p.behind != face.behind)
                continue;
            // Drawn after: hides the cut. Drawn before: a plate the bust stands on (a window
            // may let the scene through; its foot may end the bust), not the screen-wide backdrop.
            covered = i > k ? takesIn(p, foot, true)
                            : !Inside(screen, p.box) && takesIn(p, foot, false);
        }
        if (!covered)
            faults.push_back(where + "the bust " + DescribeObject(face.who) + " " + BoxText(face.box) +
                             " ends cut straight across at row " + std::to_string(foot) +
                             " over nothing that frames or hides its foot");
    }

    // Columns on a row keep apart: a number followed within kColumnGap by the words of the next
    // column (words with a number after them on the row) reads as one word with them.
    auto sameRow = [](const LayoutBox& a, const LayoutBox& b) {
        const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
        return 2 * shared >= std::min(a.bottom - a.top, b.bottom - b.top);
    };
    for (const Reading& n : readings) {
        if (!dynamic_cast<const CNumberObject*>(n.who))
            continue;
        for (const Reading& t : readings) {
            if (!dynamic_cast<const CTextObject*>(t.who) || t.behind != n.behind || t.box.left < n.box.right ||
                t.box.left - n.box.right >= kColumnGap || !sameRow(n.box, t.box))
                continue;
            const bool labels = std::any_of(readings.begin(), readings.end(), [&](const Reading& m) {
                return dynamic_cast<const CNumberObject*>(m.who) && m.behind == t.behind && m.box.left >= t.box.right &&
                       m.box.left - t.box.right <= kLabelReach && sameRow(m.box, t.box);
            });
            if (labels)
                faults.push_back(where + DescribeObject(n.who) + " " + BoxText(n.box) + " runs into the next column's " +
                                 DescribeObject(t.who) + " " + BoxText(t.box) + " (" +
                                 std::to_string(t.box.left - n.box.right) + " pixels apart, " +
                                 std::to_string(kColumnGap) + " or more keep them apart)");
        }
    }

    // Words just right of a small button (a switch's box) are its label and stand level with it:
    // their middle within kBoxLabelSlack of the box's middle.
    for (const Drawn& box : drawn) {
        const CButton* button = ButtonOf(box.who);
        if (!button || RingItemOf(box.who) || box.box.right - box.box.left >= kPlateSide ||
            box.box.bottom - box.box.top >= kPlateSide)
            continue;
        // A box at most twice as high as a row of words beside it (an icon beside a name is no box).
        for (const Reading& t : readings) {
            if (!dynamic_cast<const CTextObject*>(t.who) || ButtonOf(t.who) || t.behind != box.behind ||
                box.box.bottom - box.box.top > 2 * (t.box.bottom - t.box.top) ||
                t.box.left < box.box.right || t.box.left - box.box.right > kBoxLabelReach ||
                Meet({box.box.left, t.box.top, t.box.right, t.box.bottom}, box.box).Empty())
                continue;
            const int off = (t.box.top + t.box.bottom) - (box.box.top + box.box.bottom);
            if (std::abs(off) > 2 * kBoxLabelSlack)
                faults.push_back(where + DescribeObject(t.who) + " " + BoxText(t.box) + " stands " +
                                 (off < 0 ? "above" : "below") + " the middle of the button beside it " +
                                 DescribeObject(button) + " " + BoxText(box.box));
        }
    }

    // Where a modal panel's words and buttons stand, its plates hide the screen behind: no word
    // of the screen behind shows through a picture of the panel drawn over it.
    if (backdrop > 0) {
        std::vector<LayoutBox> asking;
        for (const Reading& r : readings)
            if (!r.behind)
                asking.push_back(r.box);
        for (const Drawn& d : drawn)
            if (!d.behind && ButtonOf(d.who))
                asking.push_back(d.box);
        for (const Reading& b : readings) {
            if (!b.behind)
                continue;
            const Drawn* through = nullptr;
            int hitX = -1, hitY = -1;
            for (const Drawn& word : drawn) {
                if (word.who != b.who || !word.behind)
                    continue;
                for (const LayoutBox& area : asking) {
                    const LayoutBox meet = Meet(word.box, area);
                    for (int y = meet.top; y < meet.bottom && !through; ++y)
                        for (int x = meet.left; x < meet.right && !through; ++x) {
                            if (!word.At(x, y))
                                continue;
                            const Drawn* over = nullptr;
                            bool hidden = false;
                            for (const Drawn& d : drawn) {
                                if (d.behind || !d.At(x, y))
                                    continue;
                                over = over ? over : &d;
                                hidden = hidden || d.SolidAt(x, y);
                            }
                            if (over && !hidden) {
                                through = over;
                                hitX = x;
                                hitY = y;
                            }
                        }
                    if (through)
                        break;
                }
                if (through)
                    break;
            }
            if (through)
                faults.push_back(where + DescribeObject(b.who) + " " + BoxText(b.box) +
                                 " shows through " + DescribeObject(through->who) + " " + BoxText(through->box) +
                                 " at " + std::to_string(hitX) + "," + std::to_string(hitY) +
                                 ", where the modal panel's words and buttons stand");
        }
    }

    for (std::size_t i = 0; i < readings.size(); ++i)
        for (std::size_t j = i + 1; j < readings.size(); ++j)
            if (readings[i].behind == readings[j].behind && !Meet(readings[i].box, readings[j].box).Empty())
                faults.push_back(where + DescribeObject(readings[i].who) + " " + BoxText(readings[i].box) +
                                 " overlaps " + DescribeObject(readings[j].who) + " " + BoxText(readings[j].box));

    // Buttons: the drawn ones against their pictures, then every active one against the others.
    std::vector<const Area*> buttons;
    for (const Area& area : m_areas)
        if (dynamic_cast<const CButton*>(area.area) && !area.hit.Empty() &&
            std::none_of(buttons.begin(), buttons.end(), [&](const Area* b) { return b->area == area.area; }))
            buttons.push_back(&area);
    for (const Area* area : buttons) {
        LayoutBox picture{};
        for (const Drawn& d : drawn)
            if (ButtonOf(d.who) == area->area)
                picture = picture.Empty() ? d.box
                                          : LayoutBox{std::min(picture.left, d.box.left), std::min(picture.top, d.box.top),
                                                      std::max(picture.right, d.box.right),
                                                      std::max(picture.bottom, d.box.bottom)};
        if (picture.Empty())
            continue;
        // A button with one caption on it reads it centred across the picture; rows of several
        // readings on a bar (a save slot's columns) set their own places, and a lone number (a
        // chip's index in its corner) is no caption.
        const Reading* caption = nullptr;
        int captions = 0;
        for (const Reading& r : readings)
            if (Inside(r.box, picture)) {
                caption = &r;
                ++captions;
            }
        if (captions == 1 && dynamic_cast<const CTextObject*>(caption->who)) {
            const int off = (caption->box.left + caption->box.right) - (picture.left + picture.right);
            if (std::abs(off) > 2 * kCaptionSlack)
                faults.push_back(where + DescribeObject(caption->who) + " " + BoxText(caption->box) +
                                 " is not centred on its button " + DescribeObject(area->area) + " " +
                                 BoxText(picture));
        }
        const LayoutBox grown{picture.left - 2, picture.top - 2, picture.right + 2, picture.bottom + 2};
        if (Meet(area->hit, picture).Area() * 10 < picture.Area() * 6)
            faults.push_back(where + "the hit area " + BoxText(area->hit) + " of " + DescribeObject(area->area) +
                             " misses most of its picture " + BoxText(picture));
        else if (!Inside(area->hit, grown))
            faults.push_back(where + "the hit area " + BoxText(area->hit) + " of " + DescribeObject(area->area) +
                             " reaches outside its picture " + BoxText(picture));
    }
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            if (!Meet(buttons[i]->hit, buttons[j]->hit).Empty())
                faults.push_back(where + "the hit areas of " + DescribeObject(buttons[i]->area) + " " +
                                 BoxText(buttons[i]->hit) + " and " + DescribeObject(buttons[j]->area) + " " +
                                 BoxText(buttons[j]->hit) + " overlap");

    // A ring item or a list's chip says what it is: a word or a name of its own (a text or a
    // name plate of the item, or of the chip's panel), or a mark on its face (letters, an icon,
    // a face). A bare disc, even with a number beside it, leaves the player guessing.
    {
        // Whether a picture carries a mark: at least kMarkInk pixels well inside its outline
        // (kMarkInset from any pixel it leaves undrawn, so its rim is left out) stand kMarkContrast
        // or more off the face's middle lightness. A shaded face or a rim is no mark.
        constexpr int kMarkInset = 3, kMarkContrast = 64, kMarkInk = 12;
        auto marked = [&](const Drawn& d) {
            std::vector<std::pair<int, int>> inner;
            for (int y = d.box.top; y < d.box.bottom; ++y)
                for (int x = d.box.left; x < d.box.right; ++x) {
                    if (d.CoverAt(x, y) < 200)
                        continue;
                    bool deep = true;
                    for (int ny = y - kMarkInset; ny <= y + kMarkInset && deep; ++ny)
                        for (int nx = x - kMarkInset; nx <= x + kMarkInset && deep; ++nx)
                            deep = d.At(nx, ny);
                    if (deep)
                        inner.emplace_back(x, y);
                }
            if (inner.empty())
                return false;
            auto lightAt = [&](int x, int y) {
                return static_cast<int>(d.light[static_cast<std::size_t>(y - d.box.top) * (d.box.right - d.box.left) +
                                                (x - d.box.left)]);
            };
            std::vector<int> lights;
            for (const auto& [x, y] : inner)
                lights.push_back(lightAt(x, y));
            std::nth_element(lights.begin(), lights.begin() + lights.size() / 2, lights.end());
            const int middle = lights[lights.size() / 2];
            int ink = 0;
            for (const auto& [x, y] : inner)
                ink += std::abs(lightAt(x, y) - middle) >= kMarkContrast ? 1 : 0;
            return ink >= kMarkInk;
        };
        auto isChip = [](const CButton* button) { return button && NameInPanel(button) == "CHIP"; };
        // Words, a name plate, or a face object (a name or a face shown by the chip's panel).
        auto named = [](const CGuiObject* object) {
            return dynamic_cast<const CTextObject*>(object) || dynamic_cast<const CNameGraphic*>(object) ||
                   dynamic_cast<const CFaceObject*>(object);
        };
        // Each ring item and chip with its pictures.
        struct Labelled {
            const CGuiObject* who;
            LayoutBox box;
            // Under a modal panel: the screen behind, not read now.
            bool behind = false;
            bool shows = false;
        };
        std::vector<Labelled> labelled;
        for (const Drawn& d : drawn) {
            const CGuiObject* owner = RingItemOf(d.who);
            if (!owner && isChip(ButtonOf(d.who)))
                owner = ButtonOf(d.who);
            if (!owner || IsReading(d.who))
                continue;
            auto at = std::find_if(labelled.begin(), labelled.end(), [&](const Labelled& l) { return l.who == owner; });
            if (at == labelled.end()) {
                labelled.push_back({owner, d.box, d.behind});
                at = labelled.end() - 1;
            } else {
                at->box = {std::min(at->box.left, d.box.left), std::min(at->box.top, d.box.top),
                           std::max(at->box.right, d.box.right), std::max(at->box.bottom, d.box.bottom)};
            }
            at->shows = at->shows || marked(d);
        }
        for (Labelled& l : labelled) {
            // The chip's own panel: the one that holds its button.
            const CGuiObject* chipPanel = dynamic_cast<const CButton*>(l.who) ? Holder(l.who) : nullptr;
            for (const Drawn& d : drawn) {
                if (l.shows || l.behind || !named(d.who) || d.behind)
                    continue;
                const bool own = (RingItemOf(d.who) == l.who) || (chipPanel && Holder(d.who) == chipPanel) ||
                                 Inside(d.box, l.box);
                l.shows = own;
            }
            if (!l.shows && !l.behind)
                faults.push_back(where + (dynamic_cast<const CCircleItem*>(l.who) ? "the ring item " : "the chip ") +
                                 DescribeObject(l.who) + " " + BoxText(l.box) +
                                 " shows no word, name or mark: the player cannot tell what it is");
        }
    }

    // A number never prints over a name plate: its ink and the name's ink share no pixel.
    for (const Reading& n : readings) {
        if (!dynamic_cast<const CNumberObject*>(n.who))
            continue;
        for (const Drawn& name : drawn) {
            if (!dynamic_cast<const CNameGraphic*>(name.who) || name.behind != n.behind)
                continue;
            const LayoutBox meet = Meet(n.box, name.box);
            bool over = false;
            for (std::size_t j = n.first; j < drawn.size() && !over; ++j) {
                if (drawn[j].who != n.who)
                    continue;
                for (int y = meet.top; y < meet.bottom && !over; ++y)
                    for (int x = meet.left; x < meet.right && !over; ++x)
                        over = drawn[j].At(x, y) && name.At(x, y);
            }
            if (over)
                faults.push_back(where + DescribeObject(n.who) + " " + BoxText(n.box) + " prints over the name plate " +
                                 DescribeObject(name.who) + " " + BoxText(name.box));
        }
    }

    // A tip stays only while what showed it stays: its hover area runs this frame and is shown.
    for (const Drawn& d : drawn) {
        auto* tip = dynamic_cast<const CTooltip*>(d.who);
        if (!tip)
            continue;
        const CTooltipArea* area = tip->GetHoverArea();
        bool shown = area != nullptr;
        for (const CGuiObject* up = area; up && shown; up = Parent(up)) {
            auto* panel = dynamic_cast<const CPanel*>(up);
            shown = up->IsVisible() && (!panel || panel->IsContentVisible());
        }
        const bool runs = area && std::any_of(m_areas.begin(), m_areas.end(), [&](const Area& a) { return a.area == area; });
        if (!shown || !runs)
            faults.push_back(where + "the tip " + BoxText(d.box) + " stays while its area " +
                             (area ? DescribeObject(area) : std::string("(gone)")) + " is " +
                             (!area ? "gone" : !shown ? "hidden" : "no longer run"));
    }

    // Nothing stands cut by the screen's edge but what slides: a picture partly off the screen
    // that drew at the same place the frame before is set there for good. The map, pictures as
    // large as the screen (a background) and the ring items (checked above) are left out.
    {
        std::vector<const CGuiObject*> reported;
        for (const Drawn& d : drawn) {
            if (d.map || RingItemOf(d.who) || d.box.right - d.box.left >= kScreenWidth ||
                d.box.bottom - d.box.top >= kScreenHeight || Inside(d.box, screen) || Meet(d.box, screen).Empty() ||
                std::find(reported.begin(), reported.end(), d.who) != reported.end())
                continue;
            const Blit* own = nullptr;
            for (const Blit& blit : m_blits)
                if (blit.who == d.who && blit.destination == back) {
                    own = &blit;
                    break;
                }
            const auto last = std::find_if(m_lastPlaces.begin(), m_lastPlaces.end(),
                                           [&](const auto& e) { return e.first == d.who; });
            if (!own || last == m_lastPlaces.end() || last->second != std::pair<int, int>{own->x, own->y})
                continue;
            reported.push_back(d.who);
            const char* edge = d.box.left < 0 ? "left" : d.box.right > kScreenWidth ? "right" : d.box.top < 0 ? "top" : "bottom";
            faults.push_back(where + DescribeObject(d.who) + " " + BoxText(d.box) + " is cut by the screen's " + edge +
                             " edge and does not slide");
        }
    }
    // A list's chip shows whose it is: no picture of another panel (a help's banner, a plate)
    // is drawn over its face or its name, the face or name plate of the chip's panel or the
    // chip's own picture. A ring opening over a chip leaves room between its items by design,
    // and the pointer and a tip come and go.
    {
        auto isChip = [](const CButton* button) { return button && NameInPanel(button) == "CHIP"; };
        std::vector<const CGuiObject*> reported;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const Drawn& face = drawn[k];
            const CButton* chip = ButtonOf(face.who);
            const CGuiObject* chipPanel = isChip(chip) ? Holder(chip) : nullptr;
            if (!chipPanel && (dynamic_cast<const CFaceObject*>(face.who) || dynamic_cast<const CNameGraphic*>(face.who)))
                for (const Drawn& d : drawn)
                    if (isChip(ButtonOf(d.who)) && Holder(ButtonOf(d.who)) == Holder(face.who)) {
                        chip = ButtonOf(d.who);
                        chipPanel = Holder(chip);
                        break;
                    }
            if (!chipPanel || IsReading(face.who) ||
                std::find(reported.begin(), reported.end(), face.who) != reported.end())
                continue;
            for (std::size_t i = k + 1; i < drawn.size(); ++i) {
                const Drawn& over = drawn[i];
                if (over.map || over.behind != face.behind || !Holder(over.who) || holds(chipPanel, over.who) ||
                    inRing(over.who) || dynamic_cast<const CTooltip*>(over.who) || Meet(over.box, face.box).Empty())
                    continue;
                const LayoutBox meet = Meet(over.box, face.box);
                int shared = 0;
                for (int y = meet.top; y < meet.bottom; ++y)
                    for (int x = meet.left; x < meet.right; ++x)
                        shared += face.At(x, y) && over.At(x, y) ? 1 : 0;
                if (shared == 0)
                    continue;
                reported.push_back(face.who);
                faults.push_back(where + DescribeObject(over.who) + " " + BoxText(over.box) + " covers " +
                                 std::to_string(shared) + " pixels of " + DescribeObject(face.who) + " " +
                                 BoxText(face.box) + ", the face or name of the chip " + DescribeObject(chip));
                break;
            }
        }
    }

    // On the map a plate that words stand on hides the map behind it, not only behind its words:
    // of the map pixels under it, at most kSeenThroughShare let the map through at all (the plate
    // with what lies between it and the map covering less than kHiddenCover there). A plate a
    // little short of opaque shows the grid and the units as faint shapes across its face.
    for (const Drawn* plate : holding) {
        if (plate->map)
            continue;
        const std::size_t index = static_cast<std::size_t>(plate - drawn.data());
        long pixels = 0, seen = 0;
        const LayoutBox b = Meet(plate->box, screen);
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const std::size_t map = mapUnder[static_cast<std::size_t>(y) * kScreenWidth + x];
                if (!map || map > index || !plate->At(x, y))
                    continue;
                double let = 1.0;
                for (std::size_t i = map; i <= index; ++i)
                    if (!drawn[i].map && drawn[i].At(x, y))
                        let *= 1.0 - drawn[i].CoverAt(x, y) / 255.0;
                ++pixels;
                seen += std::lround(255.0 * (1.0 - let)) < kHiddenCover ? 1 : 0;
            }
        if (pixels == 0 || 100 * seen <= kSeenThroughShare * pixels)
            continue;
        faults.push_back(where + "the plate " + DescribeObject(plate->who) + " " + BoxText(plate->box) +
                         " lets the map through: " + std::to_string(100 * seen / pixels) + " % of the " +
                         std::to_string(pixels) + " map pixels under it show through (" +
                         std::to_string(kSeenThroughShare) + " % at most)");
    }

    // A figure on a bar or a button's face stands clear of the frame: its ink keeps kFigureClear
    // pixels inside the picture's outline and takes no more than two thirds of its height (a
    // figure as high as its bar fills it edge to edge). Plates (as large as kPlateSide each way)
    // keep their own padding, and gauges' counters stand over their bars by design.
    for (const Reading& n : readings) {
        if (!dynamic_cast<const CNumberObject*>(n.who) || inGauge(n.who))
            continue;
        for (std::size_t i = 0; i < n.first; ++i) {
            const Drawn& d = drawn[i];
            const bool small = d.box.right - d.box.left < kPlateSide || d.box.bottom - d.box.top < kPlateSide;
            if (IsReading(d.who) || d.map || d.behind != n.behind || (!Holder(d.who) && !ButtonOf(d.who)) ||
                dynamic_cast<const CFaceObject*>(d.who) || !Inside(n.box, d.box) || (!small && !ButtonOf(d.who)))
                continue;
            const char* why = nullptr;
            for (std::size_t j = n.first; j < drawn.size() && !why; ++j) {
                const Drawn& ink = drawn[j];
                if (ink.who != n.who)
                    continue;
                for (int y = ink.box.top; y < ink.box.bottom && !why; ++y)
                    for (int x = ink.box.left; x < ink.box.right && !why; ++x) {
                        if (!ink.At(x, y) || !d.At(x, y))
                            continue;
                        for (int ny = y - kFigureClear; ny <= y + kFigureClear && !why; ++ny)
                            for (int nx = x - kFigureClear; nx <= x + kFigureClear && !why; ++nx)
                                if (!d.At(nx, ny))
                                    why = "touches";
                    }
            }
            if (!why && 3 * (n.box.bottom - n.box.top) > 2 * (d.box.bottom - d.box.top))
                why = "fills";
            if (!why)
                continue;
            faults.push_back(where + DescribeObject(n.who) + " " + BoxText(n.box) + " " + why + " the frame of " +
                             DescribeObject(d.who) + " " + BoxText(d.box) +
                             (std::string(why) == "fills" ? " (more than two thirds of its height)"
                                                          : " (its ink within " + std::to_string(kFigureClear) +
                                                                " pixels of the picture's outline)"));
            break;
        }
    }

    for (const std::string& reopened : m_reopened)
        faults.push_back(where + reopened);
    m_reopened.clear();
    m_counted = {readings.size(), buttons.size()};
    return faults;
}

void CScreenLayoutWatch::CheckPicture(const std::string& path)
{
    if (reportFile.empty())
        return;
    const std::vector<std::string> faults = Check(SceneName(), std::filesystem::path(path).filename().string());
    std::ofstream out(reportFile, std::ios::app);
    out << "checked " << std::filesystem::path(path).filename().string() << " " << SceneName() << " ("
        << m_counted.first << " readings, " << m_counted.second << " buttons)\n";
    WriteLayoutFaults(out, faults);
}

namespace {
// The report holds one line a picture checked and one a fault; a fault that names a text with
// a line break runs on over further lines, each starting with this mark.
constexpr std::string_view kFaultGoesOn = "  + ";
} // namespace

void WriteLayoutFaults(std::ostream& out, const std::vector<std::string>& faults)
{
    for (const std::string& fault : faults) {
        out << "fault ";
        std::size_t from = 0;
        for (std::size_t at; (at = fault.find('\n', from)) != std::string::npos; from = at + 1)
            out << fault.substr(from, at - from) << "\n" << kFaultGoesOn;
        out << fault.substr(from) << "\n";
    }
}

void ReadLayoutReport(std::istream& in, LayoutReport* result)
{
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("checked ", 0) == 0)
            result->checked.push_back(line.substr(8));
        else if (line.rfind("fault ", 0) == 0)
            result->faults.push_back(line.substr(6));
        else if (line.rfind(kFaultGoesOn, 0) == 0 && !result->faults.empty())
            result->faults.back() += "\n" + line.substr(kFaultGoesOn.size());
    }
}

LayoutReport RunPlaysWithLayoutCheck(const std::string& filter)
{
    // The child's report and what it printed (for a check that fails), gone with the folder.
    const vdr_test::ScratchFolder folder("vdr_layout_");
    const std::filesystem::path report = folder.Path() / "report.txt";
    const std::filesystem::path output = folder.Path() / "output.txt";
    LayoutReport result;
    if (!folder.Made()) {
        result.exitCode = -1;
        result.output = "no scratch folder for the layout report";
        return result;
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // The child runs the whole filter whatever shard this process is.
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE "
                                "-u GTEST_OUTPUT VDR_SCREEN_LAYOUT='" + report.string() + "' '" + self.string() +
                                "' --gtest_brief=1 '--gtest_filter=" + filter + "' > '" + output.string() + "' 2>&1";
    result.exitCode = std::system(command.c_str());
    {
        std::ifstream said(output);
        result.output.assign(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
    }
    {
        std::ifstream in(report);
        ReadLayoutReport(in, &result);
    }
    return result;
}

} // namespace VDR::test
