// The layout check of a screen as the game drew it: every text and number where a player can
// read it. While a CScreenLayoutWatch is installed it keeps the blits and pointer areas of the
// last frame; Check reads them and names every fault:
// - a text's or a number's drawn box (its ink, not its nominal rectangle) off the 640 x 480
//   screen, or off the plate of the panel or button that holds it;
// - the boxes of two different texts or numbers overlapping;
// - two digits of one number overlapping, or a digit's glyph cut by the part of its picture it
//   is drawn from (ink on the part's edge going on beyond it);
// - on the map, a picture of a panel apart from a text's own drawn over that text;
// - a drawn button whose hit area misses most of its picture or reaches outside it, and two
//   active buttons whose hit areas overlap;
// - a button's one caption (the only text on its picture) standing off the picture's middle;
// - a text partly under a button's picture (a caption lies wholly on its button);
// - a plate of a text's own panels whose edge runs through the text (a stray second plate, a
//   row laid over a plate's foot);
// - a number sharing less than half a row with the words just left of it (a value standing
//   above or below its label's row);
// - a text's or a number's ink on the rim of a plate, bar or button face it stands on (within the
//   rim's width of the picture's outline, rounded corners included);
// - a button's caption (a text named after its button with "_T") drawn while the button is
//   hidden;
// - a plate texts stand on and another panel's plate cutting into each other (partly
//   overlapping, neither inside the other);
// - a ring item drawn partly or wholly off the screen;
// - a text, a number or a button's picture (a list's chip) within the game's margin of the
//   screen's edge, any of the four (rings aside);
// - on the map, a picture of the running map state's own screen (not its ring) over a cell marked
//   for the player's pick (a banner over the sortie's places and the units on them); marks left
//   by a state under the running one are not its pick;
// - under a modal panel (drawn over the darkened screen), a text or number of the panel with no
//   plate of its panel under it, so the screen behind shows through behind the words (the
//   screen behind is no longer read against the panel's pictures and words);
// - on the map, a text's or a number's ink inside a panel drawn over the map where the
//   pictures under the ink let the map show through (they cover it less than kOpaqueEnough);
// - a panel's words standing loose over the screen behind them: two or more readings of one
//   panel over a picture of another panel or of the scene, none with a picture of its own
//   panels under it; on the map, even one text of a panel that draws pictures of its own, with
//   no picture of its panels under it (words dropped on the tiles beside the panel's buttons);
// - a small picture (an icon) that starts or is centred on the plate of its panel and runs past
//   any edge of the plate, and a strip (a button's face or another picture lower or narrower than
//   a plate, not both) that starts on the plate and runs past its edge;
// - a text or number within 10 pixels of its plate's sides, 8 of its top or 6 of its foot (a
//   plate of a panel, not a button, a portrait or the whole screen); a button on a plate of its
//   panels, or a plate laid on another, as near the plate's edges;
// - a portrait over a plate of its own panels on or past the plate's left, right or bottom rim,
//   or rising over the plate's top edge by more than 0.4 of its height (more than its head);
// - a bust whose picture ends in a straight cut across its foot (at least half its width, its
//   top row narrower) with nothing to end it: not on the screen's foot, not hidden by a picture
//   drawn over the cut, not on a plate or window it stands on (the map and the screen-wide
//   backdrop are none);
// - a number followed within 8 pixels on its row by the words of the next column (words with a
//   number after them);
// - words just right of a small button (a switch's box, at most twice their height) standing
//   more than 2 pixels above or below the box's middle.
// - under a modal panel, where its words and buttons stand, words of the screen behind showing
//   through a plate of the panel drawn over them (a plate that lets the screen behind through).
// - a ring item or a list's chip (a button named "CHIP") that shows neither a word nor a name
//   of its own nor a mark on its face (a bare disc, a number beside it aside);
// - a number printed over a name plate;
// - a tip on the screen whose hover area is hidden or no longer runs (a closed ring's item);
// - a picture cut by the screen's edge (partly off it) that has not moved since the frame
//   before: only what slides in or out stands partly off the screen.
// - a small picture of a panel (an icon, a badge; not smaller than a letter) within 3 pixels of
//   the ink of the words of its panel beside it (words standing on the picture aside).
// - a picture of another panel (a help's banner, a plate) drawn over the face or the name of a
//   list's chip (a face or a name plate of the chip's panel, or the chip's own picture);
// - on the map, a plate that words stand on letting the map through (covered less than 253 of
//   255) at more than 5 % of the map pixels under it;
// - a number on a small picture (a bar, a button's face) whose ink comes within kFigureClear of
//   the picture's outline, or takes more than two thirds of its height;
// - a ring that opens again, for the same point asked of it while the state that opened it
//   stayed on the map's state stack, elsewhere than it first opened (reported with the next
//   picture checked).
// With VDR_SCREEN_LAYOUT set to a file, every headless player checks each picture a play writes
// and appends the faults (and a "checked" line per picture) to that file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/geometry.h"
#include "game/gui/draw_plane.h"

namespace VDR {

class CGameMain;
class CGuiObject;

namespace test {

struct LayoutBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    long Area() const { return Empty() ? 0 : static_cast<long>(right - left) * (bottom - top); }
};

// The pixels a blit drew: its box on the screen and, row by row over that box, whether each
// pixel was drawn and how much of what lay under it the blit covers there (0 none, 255 all).
struct InkMask {
    LayoutBox box;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> cover;
    // How light each drawn pixel is (0 - 255), as it shows over a dark fill.
    std::vector<std::uint8_t> light;
};

// How much of the map a panel must cover behind its words, of 255: 0.95. A plate with 4-bit
// alpha cells passes only at its full level (14/15 is below), and on 8-bit cells a tile's or
// token's edge behind the words keeps at most a twentieth of its contrast, which no longer
// reads as a shape through the letters.
constexpr int kOpaqueEnough = 243;

class CScreenLayoutWatch : public IDrawWatch {
public:
    // Installs itself as the draw watch (and as the active layout watch).
    CScreenLayoutWatch();
    ~CScreenLayoutWatch() override;
    CScreenLayoutWatch(const CScreenLayoutWatch&) = delete;
    CScreenLayoutWatch& operator=(const CScreenLayoutWatch&) = delete;

    void OnDraw(const CGuiObject* who, orvascoEngine::IPlaneSurface* destination, orvascoEngine::IPlaneSurface* source,
                int x, int y, int alpha, const orvascoEngine::Size* size, const orvascoEngine::Rect* rect) override;
    void OnPointerArea(const CTooltipArea& area) override;
    void OnBackdrop(orvascoEngine::IPlaneSurface* destination, int level) override;
    void OnMapView(orvascoEngine::IPlaneSurface* destination, bool begin) override;

    // The root whose frame was just presented (it names the scene in the faults).
    void SetRoot(CGameMain& root) { m_root = &root; }
    // The frame has been seen: the next frame's first blit or area starts a new record. The rings
    // it drew are noted with the places they opened at.
    void FrameEnded();

    // The faults of the last frame drawn; scene and frame name it in each line. The objects of
    // that frame must still exist (call it right after the frame).
    std::vector<std::string> Check(const std::string& scene, const std::string& frame);
    // The top scene (and map state) of the root last seen, as a name for the faults.
    std::string SceneName() const;

    // The watch the headless players check their pictures with (null: none).
    static CScreenLayoutWatch* Active();
    // Checks the last frame for a picture being written to path and appends the result to the
    // report file; nothing without a report file.
    void CheckPicture(const std::string& path);
    std::string reportFile;

private:
    struct Blit {
        const CGuiObject* who;
        orvascoEngine::IPlaneSurface* destination;
        orvascoEngine::IPlaneSurface* source;
        int x, y, alpha;
        bool sized;
        orvascoEngine::Size size;
        bool part;
        orvascoEngine::Rect rect;
    };
    struct Area {
        const CTooltipArea* area;
        LayoutBox hit;
    };
    void StartFrameIfDue();
    InkMask Ink(const Blit& blit) const;

    std::vector<Blit> m_blits;
    std::vector<Area> m_areas;
    // The darkened screens under modal panels: their destination and how many blits came before.
    std::vector<std::pair<orvascoEngine::IPlaneSurface*, std::size_t>> m_backdrops;
    // Where each object drew first in the frame before the last one: a picture that moved since
    // slides (in or out), and may stand partly off the screen on its way.
    std::vector<std::pair<const CGuiObject*, std::pair<int, int>>> m_lastPlaces;
    // The map view's draws: their destination and the blits they span, [first, end).
    struct MapSpan {
        orvascoEngine::IPlaneSurface* destination;
        std::size_t first, end;
    };
    std::vector<MapSpan> m_mapSpans;
    bool m_stale = false;
    // Where each ring drawn on the map opened: the point asked of it (the world's focus), its
    // place, the depth of the state stack that opened it and whether it drew in the last frame.
    struct RingOpening {
        const CGuiObject* ring;
        std::pair<int, int> asked, place;
        int depth;
        bool shown;
    };
    std::vector<RingOpening> m_ringsOpened;
    // The cells marked for a pick as last seen, and the depth of the state stack then: marks that
    // a state made before it called another are not the called state's pick.
    std::vector<int> m_marks;
    int m_marksDepth = -1;
    // Rings that opened again elsewhere, until the next check reports them.
    std::vector<std::string> m_reopened;
    void NoteRings();
    // The readings and the active buttons of the last check.
    std::pair<std::size_t, std::size_t> m_counted;
    CGameMain* m_root = nullptr;
    IDrawWatch* m_previous = nullptr;
};

// What the plays of a child process reported: the pictures checked (name and scene), the
// faults, and the child's exit status.
struct LayoutReport {
    std::vector<std::string> checked, faults;
    int exitCode = -1;
    // Everything the child printed (its tests' failures among it).
    std::string output;
};

// Runs the tests the gtest filter names in a child process of this program with the layout
// check on, whatever shard this process runs, and reads their report.
LayoutReport RunPlaysWithLayoutCheck(const std::string& filter);

// The report's lines of the faults of one picture, and the report read back: every fault
// whole, a fault that runs over several lines (a text with a line break) included.
void WriteLayoutFaults(std::ostream& out, const std::vector<std::string>& faults);
void ReadLayoutReport(std::istream& in, LayoutReport* result);

// The name of an object for a fault: its class, its name in its panels ("PANEL/CHILD") and
// what it shows (a text's words, a number's value).
std::string DescribeObject(const CGuiObject* object);

} // namespace test
} // namespace VDR
