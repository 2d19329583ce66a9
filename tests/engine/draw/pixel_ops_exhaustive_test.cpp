// Exhaustive sweeps of the 16-bit saturating and fade operations against plain integer
// formulas written here (fields by shift and mask, min and max, field x k / 15), never the
// engine's tables, masks or traits. This file is compiled optimised and without sanitizer
// instrumentation (see CMakeLists.txt): the 2^32 walk would take far too long otherwise, and
// it calls nothing but inline arithmetic and reads of the weighting tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "engine/draw/arith_rows.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/pixel_ops.h"
#include "engine/draw/pixel_rows.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;

// ---- the plain model ---------------------------------------------------------------------

struct Fields {
    unsigned r, g, b;
};

Fields Split(bool g6, unsigned w)
{
    if (g6)
        return {(w >> 11) & 31, (w >> 5) & 63, w & 31};
    return {(w >> 10) & 31, (w >> 5) & 31, w & 31};
}

unsigned Join(bool g6, Fields f) { return g6 ? (f.r << 11 | f.g << 5 | f.b) : (f.r << 10 | f.g << 5 | f.b); }

// Each field of d plus (minus) the same field of s, held at 0 and at the field's maximum.
// Bit 15 of the result is 0.
unsigned SatModel(bool g6, bool sub, unsigned d, unsigned s)
{
    const Fields x = Split(g6, d), y = Split(g6, s);
    const unsigned gmax = g6 ? 63 : 31;
    auto one = [sub](unsigned p, unsigned q, unsigned max) {
        if (sub)
            return p > q ? p - q : 0u;
        return std::min(max, p + q);
    };
    return Join(g6, {one(x.r, y.r, 31), one(x.g, y.g, gmax), one(x.b, y.b, 31)});
}

// Each field of w times k / 15, floored; bit 15 dropped.
unsigned FadeModel(bool g6, unsigned k, unsigned w)
{
    const Fields f = Split(g6, w);
    return Join(g6, {f.r * k / 15, f.g * k / 15, f.b * k / 15});
}

// Splits [0, 65536) over the processor's cores; body(first, step) returns its failure count.
template <class Body>
std::uint64_t OverCores(Body body)
{
    const unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::future<std::uint64_t>> parts;
    for (unsigned w = 0; w < workers; ++w)
        parts.push_back(std::async(std::launch::async, body, w, workers));
    std::uint64_t failures = 0;
    for (auto& part : parts)
        failures += part.get();
    return failures;
}

class PixelOpsExhaustive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }
};

// ---- every pair of 16-bit words ----------------------------------------------------------

// The model of SatModel written for the compiler to vectorise: the same plain formula.
template <bool G6, bool Sub>
inline unsigned SatWordModel(unsigned d, unsigned s)
{
    constexpr unsigned rs = G6 ? 11 : 10, gmax = G6 ? 63 : 31;
    const unsigned r1 = (d >> rs) & 31, g1 = (d >> 5) & gmax, b1 = d & 31;
    const unsigned r2 = (s >> rs) & 31, g2 = (s >> 5) & gmax, b2 = s & 31;
    unsigned r, g, b;
    if constexpr (Sub) {
        r = r1 > r2 ? r1 - r2 : 0;
        g = g1 > g2 ? g1 - g2 : 0;
        b = b1 > b2 ? b1 - b2 : 0;
    } else {
        r = r1 + r2 > 31 ? 31 : r1 + r2;
        g = g1 + g2 > gmax ? gmax : g1 + g2;
        b = b1 + b2 > 31 ? 31 : b1 + b2;
    }
    return r << rs | g << 5 | b;
}

// A per-pixel operation on two words; on two alpha cells (the result's bits 16 and 17 flag a
// written alpha or byte 3).
template <class Pix>
inline unsigned OnWords(unsigned d, unsigned s)
{
    std::uint8_t p[2], q[2];
    StoreU16(p, static_cast<std::uint16_t>(d));
    StoreU16(q, static_cast<std::uint16_t>(s));
    Pix::Apply(p, q);
    return LoadU16(p);
}

template <class Pix>
inline unsigned OnCells(unsigned d, unsigned s)
{
    std::uint8_t p[4] = {0, 0, 6, 0xA5}, q[4] = {0, 0, 9, 0x5A};
    StoreU16(p, static_cast<std::uint16_t>(d));
    StoreU16(q, static_cast<std::uint16_t>(s));
    Pix::Apply(p, q);
    return LoadU16(p) | (p[2] != 6) << 16 | (p[3] != 0xA5) << 17;
}

// Every source against one destination. Written without branches so that it vectorises; the
// AVX2 clone runs where the processor has it.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
std::uint32_t SaturatingFailuresForDestination(std::uint32_t d)
{
    std::uint32_t bad = 0;
    for (std::uint32_t s = 0; s < 65536; ++s) {
        const unsigned add565 = SatWordModel<true, false>(d, s), sub565 = SatWordModel<true, true>(d, s);
        const unsigned add555 = SatWordModel<false, false>(d, s), sub555 = SatWordModel<false, true>(d, s);
        const unsigned keep = d & 0x8000, either = (d ^ s) & 0x8000;
        const auto dd = static_cast<std::uint16_t>(d), ss = static_cast<std::uint16_t>(s);

        bad += AddSat565Masked(dd, ss) != add565;
        // The pair in the low half and, swapped, in the high half (the sum is symmetric).
        bad += AddSat565x2Masked(d | s << 16, s | d << 16) != (add565 | add565 << 16);
        bad += AddSatWord<true>(d, s) != add565;
        bad += SubSatWord<true>(d, s) != sub565;
        // The RGB555 forms that keep the destination's bit 15 (the effects' rows).
        bad += AddSat555Masked(dd, static_cast<std::uint16_t>(s & 0x7FFF)) != (keep | add555);
        bad += (SubSatWord<false, true>(d, s)) != (keep | sub555);
        // Kinds 2-5 of the same-type pairs.
        bad += OnWords<PixSatSum<RGB565, RGB565, false>>(d, s) != add565;
        bad += OnWords<PixSatSum<RGB565, RGB565, true>>(d, s) != sub565;
        bad += OnWords<PixSatSum<RGB555, RGB555, false>>(d, s) != (either | add555);
        bad += OnWords<PixSatSum<RGB555, RGB555, true>>(d, s) != (either | sub555);
        bad += OnCells<PixSatSum<ARGB4555, ARGB4555, false>>(d, s) != add555;
        bad += OnCells<PixSatSum<ARGB4555, ARGB4555, true>>(d, s) != sub555;
        bad += OnCells<PixSatSum<ARGB4565, ARGB4565, false>>(d, s) != add565;
        bad += OnCells<PixSatSum<ARGB4565, ARGB4565, true>>(d, s) != sub565;
    }
    return bad;
}

// The wide rows of kinds 2 and 3 onto RGB565 over every source word against one destination
// word: RGB565 sources in the form the processor runs (AVX2 where present) for every
// destination; on every eighth destination also the other form and ARGB4565 cells of every word
// whose alpha steps through 0-15 (stray high bits and byte 3 set), faded by the alpha's even
// part first. The whole of it would double the walk's time on a busy machine.
struct WideSatRows {
    std::vector<std::uint8_t> words, cells, row, other;
    std::vector<std::uint16_t> fadedCells;  // each cell's word at row alpha & 14, by the plain model
    std::vector<BlitCpu> forms;

    WideSatRows() : words(2 * 65536), cells(4 * 65536), row(2 * 65536), other(2 * 65536), fadedCells(65536)
    {
        for (unsigned s = 0; s < 65536; ++s) {
            StoreU16(&words[2 * s], static_cast<std::uint16_t>(s));
            const unsigned alpha = (s * 7 + (s >> 9)) & 15;
            StoreU16(&cells[4 * s], static_cast<std::uint16_t>(s));
            cells[4 * s + 2] = static_cast<std::uint8_t>(alpha | (s & 0x30));
            cells[4 * s + 3] = static_cast<std::uint8_t>(s >> 3);
            fadedCells[s] = static_cast<std::uint16_t>(FadeModel(true, alpha & 14, s));
        }
        // The processor's own form first.
        for (BlitCpu cpu : drawtest::RunnableBlitCpus())
            if (cpu != BlitCpu::Portable)
                forms.push_back(cpu);
    }

    // Each form on its own row from the same destination; the first is held to the plain model,
    // the others to the first, byte for byte.
    std::uint64_t Failures(std::uint32_t d)
    {
        std::uint64_t bad = 0;
        if (forms.empty())
            return bad;  // the portable form alone (VDR_BLIT_CPU=portable) has no wide rows
        const bool full = d % 8 == 3;
        for (int kind : {BlitAddSat, BlitSubSat})
            for (bool cellSource : {false, true}) {
                if (cellSource && !full)
                    continue;
                for (std::size_t f = 0; f < (full ? forms.size() : 1); ++f) {
                    std::vector<std::uint8_t>& out = f == 0 ? row : other;
                    const ArithRowFn fn = FindArithRowOf(kind, cellSource ? ARGB4565 : RGB565, RGB565, forms[f]);
                    if (!fn)
                        return 1;
                    for (unsigned s = 0; s < 65536; ++s)
                        StoreU16(&out[2 * s], static_cast<std::uint16_t>(d));
                    BlitKindState state;
                    if (fn(out.data(), cellSource ? cells.data() : words.data(), 65536, state) != 65536)
                        return 1;
                    if (f > 0)
                        bad += std::memcmp(out.data(), row.data(), row.size()) != 0;
                }
                const bool sub = kind == BlitSubSat;
                for (unsigned s = 0; s < 65536; ++s) {
                    const unsigned src = cellSource ? fadedCells[s] : s;
                    const unsigned want = sub ? SatWordModel<true, true>(d, src) : SatWordModel<true, false>(d, src);
                    bad += LoadU16(&row[2 * s]) != want;
                }
            }
        return bad;
    }
};

// One walk over all 2^32 (destination, source) word pairs checks every 16-bit saturating form:
// the carry-mask forms (one pixel, and two pixels with the pair in either half), the per-field
// forms, the per-pixel operations of kinds 2-5 on RGB565, RGB555 (bit 15 the exclusive or of
// both) and the 4-bit alpha cells (bit 15 cleared, the alpha and byte 3 left alone), and the
// wide rows of kinds 2 and 3 onto RGB565.
TEST_F(PixelOpsExhaustive, SaturatingWordFormsOverAllPairs)
{
    const std::uint64_t failures = OverCores([](unsigned first, unsigned step) -> std::uint64_t {
        std::uint64_t bad = 0;
        WideSatRows rows;
        for (std::uint32_t d = first; d < 65536; d += step) {
            bad += SaturatingFailuresForDestination(d);
            bad += rows.Failures(d);
        }
        return bad;
    });
    EXPECT_EQ(failures, 0u);
}

// The model agrees with the plain one on a few values (it is what the walk above trusts).
TEST_F(PixelOpsExhaustive, VectorModelIsThePlainModel)
{
    for (std::uint32_t d : {0x0000u, 0xFFFFu, 0x8421u, 0x7BEFu, 0x1234u})
        for (std::uint32_t s : {0x0000u, 0xFFFFu, 0x0821u, 0xF7DEu, 0xABCDu}) {
            EXPECT_EQ((SatWordModel<true, false>(d, s)), SatModel(true, false, d, s));
            EXPECT_EQ((SatWordModel<true, true>(d, s)), SatModel(true, true, d, s));
            EXPECT_EQ((SatWordModel<false, false>(d, s)), SatModel(false, false, d, s));
            EXPECT_EQ((SatWordModel<false, true>(d, s)), SatModel(false, true, d, s));
        }
    EXPECT_EQ((SatWordModel<true, false>(0xF800, 0x0800)), 0xF800u);
    EXPECT_EQ((SatWordModel<false, true>(0x0400, 0x0C00)), 0x0000u);
}

// ---- fade reductions ---------------------------------------------------------------------

// The destinations where a sum or difference meets its bounds: black, white, each field at 0 or
// its maximum alone, one step from them, and bit 15 set or clear.
constexpr std::uint16_t kBoundaryDestinations[] = {
    0x0000, 0xFFFF, 0x8000, 0x7FFF, 0xF800, 0x07E0, 0x001F, 0x7C00, 0x03E0, 0x0821,
    0x0421, 0xF7DE, 0x7BDE, 0x8410, 0x4210, 0x7BEF, 0x3DEF, 0x1082, 0xEF7D, 0x8001,
};

unsigned CellLevel(unsigned level, unsigned alpha) { return (level & 255) * 16 * alpha / 255; }

// A pair of kinds 6-9 and its rule: the fade row for a level (only its low byte counts) and a
// 4-bit alpha, written out by hand for each pair.
template <SurfaceType D, SurfaceType S, bool EvenRows>
struct FadePair {
    static constexpr bool kG6 = D == RGB565 || D == ARGB4565;
    static constexpr bool kCellSource = S == ARGB4565 || S == ARGB4555;
    static constexpr bool kCellDestination = D == ARGB4565 || D == ARGB4555;
    static constexpr bool kKeepTop = D == RGB555;  // onto RGB555 the destination's bit 15 stays

    static unsigned Row(unsigned level, unsigned alpha)
    {
        if constexpr (kCellSource)
            return kG6 ? 2 * (CellLevel(level, alpha) >> 5) : CellLevel(level, alpha) >> 4;
        else if constexpr (kG6 && EvenRows)
            return 2 * ((level & 255) >> 5);
        else
            return (level & 255) >> 4;
    }

    // One fade-then-sum against the model; true when equal.
    static bool Matches(unsigned level, unsigned alpha, unsigned dw, unsigned sw, bool sub)
    {
        std::uint8_t d[4], s[4];
        StoreU16(d, static_cast<std::uint16_t>(dw));
        d[2] = 0x3C;  // a cell's alpha and byte 3 are never written
        d[3] = 0x77;
        StoreU16(s, static_cast<std::uint16_t>(sw));
        s[2] = static_cast<std::uint8_t>(alpha | 0xE0);  // stray high bits of a 4-bit alpha are ignored
        s[3] = 0x11;
        if (sub)
            PixFadeSatSum<D, S, true, EvenRows>::Apply(d, s, level);
        else
            PixFadeSatSum<D, S, false, EvenRows>::Apply(d, s, level);
        const unsigned top = kKeepTop ? (dw & 0x8000) : 0u;
        const unsigned want = top | SatModel(kG6, sub, dw, FadeModel(kG6, Row(level, alpha), sw));
        return LoadU16(d) == want && (!kCellDestination || (d[2] == 0x3C && d[3] == 0x77));
    }

    // Every level 0-511 and (cell sources) every alpha, through sources and destinations that
    // tell every row apart.
    static std::uint64_t Reductions()
    {
        const std::uint16_t sources[] = {0xFFFF, 0x7FFF, 0xF800, 0x07E0, 0x001F, 0x8421, 0x5AA5, 0x0000};
        std::uint64_t bad = 0;
        for (unsigned level = 0; level < 512; ++level)
            for (unsigned alpha = 0; alpha < (kCellSource ? 16u : 1u); ++alpha)
                for (std::uint16_t sw : sources)
                    for (std::uint16_t dw : kBoundaryDestinations)
                        bad += !Matches(level, alpha, dw, sw, false) + !Matches(level, alpha, dw, sw, true);
        return bad;
    }

    // Every source word at each row the rule reaches (cell sources: each alpha at a few levels),
    // added and subtracted onto the boundary destinations.
    static std::uint64_t EveryRow()
    {
        std::vector<std::pair<unsigned, unsigned>> settings;
        if constexpr (kCellSource) {
            for (unsigned alpha = 0; alpha < 16; ++alpha)
                for (unsigned level : {0u, 100u, 200u, 255u})
                    settings.emplace_back(level, alpha);
        } else {
            for (unsigned level = 0; level < 256; level += 16)
                settings.emplace_back(level + 15, 0u);
        }
        return OverCores([&settings](unsigned first, unsigned step) -> std::uint64_t {
            std::uint64_t bad = 0;
            for (std::uint32_t sw = first; sw < 65536; sw += step)
                for (const auto& [level, alpha] : settings)
                    for (std::uint16_t dw : kBoundaryDestinations)
                        bad += !Matches(level, alpha, dw, sw, false) + !Matches(level, alpha, dw, sw, true);
            return bad;
        });
    }
};

struct FadeRule {
    const char* name;
    std::uint64_t (*reductions)();
    std::uint64_t (*everyRow)();
};

template <SurfaceType D, SurfaceType S, bool EvenRows>
constexpr FadeRule Rule(const char* name)
{
    return {name, &FadePair<D, S, EvenRows>::Reductions, &FadePair<D, S, EvenRows>::EveryRow};
}

const FadeRule kFadeRules[] = {
    Rule<RGB565, RGB565, false>("RGB565 onto RGB565"),
    Rule<RGB565, RGB565, true>("RGB565 onto RGB565, even rows"),
    Rule<ARGB4565, RGB565, true>("RGB565 onto ARGB4565"),
    Rule<RGB555, RGB555, true>("RGB555 onto RGB555"),
    Rule<ARGB4555, RGB555, true>("RGB555 onto ARGB4555"),
    Rule<RGB565, ARGB4565, true>("ARGB4565 onto RGB565"),
    Rule<ARGB4565, ARGB4565, true>("ARGB4565 onto ARGB4565"),
    Rule<RGB555, ARGB4555, true>("ARGB4555 onto RGB555"),
    Rule<ARGB4555, ARGB4555, true>("ARGB4555 onto ARGB4555"),
};

// Every level 0-511 (the high byte ignored) and, for cell sources, every alpha: the row chosen
// is the rule's.
TEST_F(PixelOpsExhaustive, FadeReductionsOverAllLevelsAndAlphas)
{
    for (const FadeRule& rule : kFadeRules)
        EXPECT_EQ(rule.reductions(), 0u) << rule.name;
}

// Every fade row and every source word through fade-then-add and fade-then-subtract onto the
// boundary destinations, for each pair's rule.
TEST_F(PixelOpsExhaustive, EveryFadeRowAndSourceWord)
{
    for (const FadeRule& rule : kFadeRules)
        EXPECT_EQ(rule.everyRow(), 0u) << rule.name;
}

// Kinds 2-5 fade a cell source onto a plain word by its own alpha first: RGB565 at alpha & 14,
// RGB555 at alpha & 15; the destination's bit 15 stays.
TEST_F(PixelOpsExhaustive, CellSourceFadesByItsAlphaBeforeTheSum)
{
    const std::uint64_t failures = OverCores([](unsigned first, unsigned step) -> std::uint64_t {
        std::uint64_t bad = 0;
        for (std::uint32_t sw = first; sw < 65536; sw += step) {
            for (unsigned alpha = 0; alpha < 16; ++alpha) {
                std::uint8_t s[4];
                StoreU16(s, static_cast<std::uint16_t>(sw));
                s[2] = static_cast<std::uint8_t>(alpha);
                s[3] = 0;
                for (std::uint16_t dw : kBoundaryDestinations) {
                    std::uint8_t d[2];
                    StoreU16(d, dw);
                    PixSatSum<RGB565, ARGB4565, false>::Apply(d, s);
                    bad += LoadU16(d) != SatModel(true, false, dw, FadeModel(true, alpha & 14, sw));
                    StoreU16(d, dw);
                    PixSatSum<RGB565, ARGB4565, true>::Apply(d, s);
                    bad += LoadU16(d) != SatModel(true, true, dw, FadeModel(true, alpha & 14, sw));
                    StoreU16(d, dw);
                    PixSatSum<RGB555, ARGB4555, false>::Apply(d, s);
                    bad += LoadU16(d) != ((dw & 0x8000) | SatModel(false, false, dw, FadeModel(false, alpha, sw)));
                    StoreU16(d, dw);
                    PixSatSum<RGB555, ARGB4555, true>::Apply(d, s);
                    bad += LoadU16(d) != ((dw & 0x8000) | SatModel(false, true, dw, FadeModel(false, alpha, sw)));
                }
            }
        }
        return bad;
    });
    EXPECT_EQ(failures, 0u);
}

// ---- the 16-bit fades without their tables -----------------------------------------------

// The worked-out fade equals the tables and the model for every row (its index masked to 4
// bits, as the tables' reader does) and every word of both layouts.
TEST_F(PixelOpsExhaustive, WorkedOutFadeEqualsTheTables)
{
    std::uint64_t bad = 0;
    for (unsigned k = 0; k < 32; ++k)
        for (unsigned w = 0; w < 65536; ++w) {
            bad += FadeWord<true>(k, w) != FadeModel(true, k & 15, w) || FadeWord<true>(k, w) != Fade565(k, w);
            bad += FadeWord<false>(k, w) != FadeModel(false, k & 15, w) || FadeWord<false>(k, w) != Fade555(k, w);
        }
    EXPECT_EQ(bad, 0u);
}

// The wide rows of 4-bit alpha cells onto plain words (AVX2 where present, and SSE2): every
// alpha, every destination word, and every pair of field values (destination, source) in every
// field, in groups of mixed alphas and in runs of one, against the model (each field d x (15 - a) / 15 + s x a / 15, bit 15 dropped).
TEST_F(PixelOpsExhaustive, AlphaCellRowsOverEveryFieldPair)
{
    constexpr int kWords = 65536, kPairs = 64 * 64;
    constexpr int n = kWords + kPairs + 5;  // a tail after the wide steps
    std::vector<std::uint8_t> cells(4 * n), words(2 * n), want(2 * n);
    auto allFields = [](bool g6, unsigned v) {
        return g6 ? ((v & 31) << 11 | (v & 63) << 5 | (v & 31)) : (0x8000 | (v & 31) << 10 | (v & 31) << 5 | (v & 31));
    };
    for (bool g6 : {true, false}) {
        for (unsigned alpha = 0; alpha < 16; ++alpha) {
            for (int i = 0; i < n; ++i) {
                unsigned dw, sw;
                if (i < kWords) {
                    dw = static_cast<unsigned>(i);
                    sw = static_cast<unsigned>(i * 40503u) & 0xFFFF;
                } else {
                    const int j = (i - kWords) % kPairs;
                    dw = allFields(g6, static_cast<unsigned>(j & 63));
                    sw = allFields(g6, static_cast<unsigned>(j >> 6));
                }
                // Every word meets every alpha over the loop: in the first half each pixel's alpha
                // differs from its neighbour's, in the rest runs of one alpha (groups all 0, all 15).
                const unsigned a = (alpha + static_cast<unsigned>(i < kWords / 2 ? i : i >> 11)) & 15;
                StoreU16(&cells[4 * i], static_cast<std::uint16_t>(sw));
                cells[4 * i + 2] = static_cast<std::uint8_t>(a | (i & 0xF0));  // stray high bits
                cells[4 * i + 3] = static_cast<std::uint8_t>(i);
                StoreU16(&words[2 * i], static_cast<std::uint16_t>(dw));
                const Fields x = Split(g6, dw), y = Split(g6, sw);
                const unsigned r = x.r * (15 - a) / 15 + y.r * a / 15;
                const unsigned g = x.g * (15 - a) / 15 + y.g * a / 15;
                const unsigned b = x.b * (15 - a) / 15 + y.b * a / 15;
                StoreU16(&want[2 * i], static_cast<std::uint16_t>(Join(g6, {r, g, b})));
            }
            for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
                auto got = words;
                const PixelRowSet& rows = PixelRowsOf(cpu);
                (g6 ? rows.alphaCellRow565 : rows.alphaCellRow555)(got.data(), cells.data(), n);
                ASSERT_EQ(got, want) << "green6 " << g6 << " alpha " << alpha << " form " << BlitCpuName(cpu);
            }
        }
    }
}

} // namespace
