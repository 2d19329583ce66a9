#include "engine/draw/planes/dib_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/draw/planes/image_loader.h"
#include "engine/files/data_file.h"

namespace orvascoEngine {

CDibSurface::CDibSurface() : m_surface(new CSurfaceInfo(), true) {}

CDibSurface::~CDibSurface() { Release(); }

int CDibSurface::CreateDib(int width, int height, int bpp, bool forceAlpha32)
{
    return MakeDib(width, height, bpp, forceAlpha32, true);
}

int CDibSurface::CreateDibToFill(int width, int height, int bpp, bool forceAlpha32)
{
    return MakeDib(width, height, bpp, forceAlpha32, false);
}

int CDibSurface::MakeDib(int width, int height, int bpp, bool forceAlpha32, bool zero)
{
    Release();
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return 1;
    if (forceAlpha32)
        bpp = 32;
    SurfaceType type;
    int cell;
    switch (bpp) {
    case 8: type = SurfaceUnknown; cell = 1; break;
    case 15: case 16: type = RGB555; cell = 2; break;
    case 24: type = RGB888; cell = 3; break;
    case 32: type = forceAlpha32 ? ARGB8888 : XRGB8888; cell = 4; break;
    default: type = SurfaceNone; cell = 0; break;
    }
    // Rows are padded to 4 bytes; a depth without cells still gets a one-byte row.
    int pitch = ((width * std::max(cell, 1)) + 3) & ~3;
    // Without zeroing only where a fill writes every byte: whole 32-bit rows.
    if (!m_bits.Allocate(static_cast<size_t>(pitch) * height, zero || cell != 4))
        return 1;
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    Size size{width, height};
    m_surface->Init(m_bits.get(), cell == 0 ? 0 : pitch, &size, type);
    m_dc = std::make_unique<CDeviceContext>(m_surface.get());
    return 0;
}

int CDibSurface::Release()
{
    m_surface->MarkChanged();
    m_dc.reset();
    m_bits.reset();
    m_surface->initialised = false;
    m_surface->pixels = nullptr;
    return 0;
}

int CDibSurface::GetSize(int* width, int* height)
{
    if (!m_bits)
        return 1;
    *width = m_width;
    *height = m_height;
    return 0;
}

int CDibSurface::Clear(const Rect* rect) { return m_surface->GeneralEffectDispatch(EffectFill, rect, nullptr); }

int CDibSurface::SaveBmp(const std::string& fileName, const Rect* rect)
{
    return SaveSurfaceBmp(*m_surface, fileName, rect);
}

int CDibSurface::LoadImageFile(const std::string& fileName, int bpp)
{
    CDataFile file;
    file.SetSizeLimit(kMaxPictureFileBytes);
    if (file.Read(fileName) != 0)
        return 1;
    ref_ptr<IImageLoader> loader = CImageLoaderFactory::CreateLoader();
    if (loader->Load(file) != 0)
        return 1;
    int w = 0, h = 0;
    if (loader->GetSize(&w, &h) != 0)
        return 2;
    if (CreateDib(w, h, bpp, false) != 0)
        return 3;
    return loader->Render(m_dc.get()) == 0 ? 0 : 4;
}

int CDibSurface::CopyFromDC(CDeviceContext* dc, const Rect* rect, int bpp)
{
    if (!rect || !dc || CreateDib(rect->Width(), rect->Height(), bpp, false) != 0)
        return 1;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            std::uint32_t color = dc->GetPixel(rect->left + x, rect->top + y);
            if (color != kInvalidColor)
                m_dc->SetPixel(x, y, color);
        }
    return 0;
}

// --- text

namespace {

// Keeps the renderer's settings that a render operation changes and puts them back.
class RendererState {
public:
    explicit RendererState(CTextRenderer& r)
        : m_r(r), m_text(r.GetTextColor()), m_shadow(r.GetShadowColor()), m_quality(r.GetQuality()),
          m_height(r.GetHeight()), m_pitch(r.GetLinePitch()), m_dx(r.GetShadowDx()), m_dy(r.GetShadowDy()),
          m_vertical(r.IsVertical())
    {
    }
    ~RendererState()
    {
        m_r.SetTextColor(m_text);
        m_r.SetShadowColor(m_shadow);
        m_r.SetQualityValue(m_quality);
        m_r.SetHeight(m_height);
        m_r.SetLinePitch(m_pitch);
        m_r.SetShadowOffset(m_dx, m_dy);
        m_r.SetVertical(m_vertical);
    }
    RendererState(const RendererState&) = delete;
    RendererState& operator=(const RendererState&) = delete;

private:
    CTextRenderer& m_r;
    std::uint32_t m_text, m_shadow;
    int m_quality, m_height, m_pitch, m_dx, m_dy;
    bool m_vertical;
};

// The size of an antialiased text's picture. The samples are drawn at f times the size, where
// the font's advances, each rounded to whole pixels, need not be f times the plain ones: a line
// of wide characters can run past f times its plain extent (22-pixel IPA Gothic steps 20 pixels
// a character, 88-pixel 82). The picture takes the larger of the two, so that the end of such
// a line keeps its last character whole; a text that fits keeps its plain extent.
void MeasureAntialiasedText(const CTextRenderer& renderer, int f, int* width, int* height)
{
    CTextRenderer r = renderer;
    if (r.GetExtent(width, height) != 0)
        return;
    const bool shadow = r.GetShadowColor() != kNoColor;
    // Measured as the samples are drawn.
    r = CTextDibSurface::SampleRenderer(renderer, f);
    int w = 0, h = 0;
    if (r.GetExtent(&w, &h) != 0)
        return;
    w = (w + f - 1) / f;
    h = (h + f - 1) / f;
    if (shadow) {
        w += renderer.GetShadowDx();
        h += renderer.GetShadowDy();
    }
    *width = std::max(*width, w);
    *height = std::max(*height, h);
}

// How many times this thread's renders took memory for their samples.
thread_local int t_sampleMemoryTaken = 0;

// Sample memory kept by a thread from one antialiased render to the next: a text's samples
// are 4 or 16 times its picture, and memory fresh from the system faults a page at a time on
// its first touch (a message's first render spent more on that than on drawing it). The
// memory is set aside large, but a page is touched only when a text's samples reach it: a
// render fills the samples it draws on, and a reserve ahead touches what its text will need.
class KeptSamples {
public:
    static constexpr std::size_t kFirstSampleBytes = 2u << 20;

    // Room for bytes; false past the limit or without memory. With touch, every page of the
    // first bytes is touched now (those a render will fill).
    bool Reserve(std::size_t bytes, bool touch)
    {
        if (bytes > m_bytes) {
            if (bytes > CTextDibSurface::kMaxKeptSampleBytes)
                return false;
            ++t_sampleMemoryTaken;
            // Set aside at once large enough for the texts of most screens (a message window's
            // are a quarter of it), so that a later text in a steady frame does not take memory
            // again; a quarter more than a larger text needs, so the next a little larger fits
            // too. Only the pages texts reach are ever touched.
            const std::size_t size =
                std::min(std::max(bytes + bytes / 4, kFirstSampleBytes), CTextDibSurface::kMaxKeptSampleBytes);
            m_touched = 0;
            if (!m_memory.Allocate(size, false)) {
                m_bytes = 0;
                return false;
            }
            m_bytes = size;
        }
        if (touch && bytes > m_touched) {
            std::memset(m_memory.get() + m_touched, 0, bytes - m_touched);
            m_touched = bytes;
        }
        return true;
    }
    // A w x h ARGB surface over the memory kept; null when it cannot hold one.
    CSurfaceInfo* View(int w, int h)
    {
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
        if (!Reserve(bytes, false))
            return nullptr;
        // The render fills what it draws on.
        m_touched = std::max(m_touched, bytes);
        Size size{w, h};
        m_surface->Init(m_memory.get(), w * 4, &size, ARGB8888);
        return m_surface.get();
    }

private:
    CPixelMemory m_memory;
    std::size_t m_bytes = 0;
    std::size_t m_touched = 0;  // the first bytes, whose pages are touched
    ref_ptr<CSurfaceInfo> m_surface{new CSurfaceInfo(), true};
};

// The text's samples, and the shadow's own over a filled picture.
thread_local KeptSamples t_keptSamples[2];

// w x h samples (not filled): over the kept memory, else over own's; null when neither can be had.
CSurfaceInfo* SampleSurface(KeptSamples& kept, CDibSurface& own, int w, int h)
{
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return nullptr;
    if (CSurfaceInfo* view = kept.View(w, h))
        return view;
    ++t_sampleMemoryTaken;
    return own.CreateDibToFill(w, h, 32, true) == 0 ? own.GetSurfaceInfo() : nullptr;
}

// Copies a 32-bit DIB turned a quarter clockwise into another of the swapped size:
// source (x, y) goes to (h - 1 - y, x).
void CopyTurned(CSurfaceInfo& from, CSurfaceInfo& to)
{
    int w = from.width, h = from.height;
    for (int y = 0; y < h && y < to.width; ++y)
        for (int x = 0; x < w && x < to.height; ++x) {
            const std::uint8_t* s = from.CellAt(x, y);
            std::uint8_t* d = to.CellAt(h - 1 - y, x);
            std::copy(s, s + 4, d);
        }
}

} // namespace

int CTextDibSurface::RenderOpaque()
{
    if (!m_rotate)
        return RenderPlain();
    m_renderer.SetVertical(!m_renderer.IsVertical());
    int r = RenderPlainRotated();
    m_renderer.SetVertical(!m_renderer.IsVertical());
    return r;
}

int CTextDibSurface::RenderAntialias(int factor)
{
    if (!m_rotate)
        return RenderAntialiasPlain(factor);
    m_renderer.SetVertical(!m_renderer.IsVertical());
    int r = RenderAntialiasRotated(factor);
    m_renderer.SetVertical(!m_renderer.IsVertical());
    return r;
}

int CTextDibSurface::RenderPlain()
{
    int w = 0, h = 0;
    m_renderer.GetExtent(&w, &h);
    if (CreateDibToFill(w, h, 32, false) != 0)
        return 1;
    Clear(nullptr);
    m_renderer.Draw(GetDC(), m_offsetX, m_offsetY);
    return 0;
}

int CTextDibSurface::RenderPlainRotated()
{
    int w = 0, h = 0;
    m_renderer.GetExtent(&w, &h);
    if (CreateDibToFill(h, w, 32, false) != 0)
        return 1;
    Clear(nullptr);
    RendererState keep(m_renderer);
    m_renderer.SetShadowOffset(m_renderer.GetShadowDy(), -m_renderer.GetShadowDx());
    CDibSurface temporary;
    if (temporary.CreateDibToFill(w, h, 32, false) != 0)
        return 2;
    temporary.GetSurfaceInfo()->fillColor = GetSurfaceInfo()->fillColor;
    temporary.Clear(nullptr);
    m_renderer.Draw(temporary.GetDC(), m_offsetX, m_offsetY);
    CopyTurned(*temporary.GetSurfaceInfo(), *GetSurfaceInfo());
    return 0;
}

int CTextDibSurface::RenderAntialiasPlain(int f)
{
    int outW = 0, outH = 0;
    MeasureAntialiasedText(m_renderer, f, &outW, &outH);
    return RenderAntialiasSized(f, outW, outH);
}

int CTextDibSurface::RenderAntialiasSized(int f, int outW, int outH)
{
    if (CreateDibToFill(outW, outH, 32, true) != 0)
        return 1;
    Clear(nullptr);
    CSurfaceInfo& out = *GetSurfaceInfo();
    const std::uint32_t textColor = m_renderer.GetTextColor();
    const std::uint32_t shadowColor = m_renderer.GetShadowColor();
    const bool wantText = textColor != kNoColor;
    const bool wantShadow = shadowColor != kNoColor;
    const int shadowDx = m_renderer.GetShadowDx();
    const int shadowDy = m_renderer.GetShadowDy();
    // The shadow is the text's own coverage moved by the shadow offset, so one drawing at f times
    // the size serves both: the samples get a margin of the offset on every side, so that neither
    // the text nor its shadow is cut off inside the picture.
    const int marginX = wantShadow ? std::abs(shadowDx) : 0;
    const int marginY = wantShadow ? std::abs(shadowDy) : 0;
    RendererState keep(m_renderer);
    // White text without smoothing at f times the size: the blue byte of each sample is its
    // coverage.
    m_renderer = SampleRenderer(m_renderer, f);
    const int samplesW = (outW + 2 * marginX) * f;
    const int samplesH = (outH + 2 * marginY) * f;
    CDibSurface ownSamples;
    // The samples are filled before they are drawn on (drawSamples), or never read.
    CSurfaceInfo* samples = SampleSurface(t_keptSamples[0], ownSamples, samplesW, samplesH);
    if (!samples)
        return 2;
    if (!wantText && !wantShadow)
        return 0;
    int w = 0, h = 0;
    m_renderer.GetExtent(&w, &h);
    // A text measuring empty leaves the picture clear.
    if (w <= 0 || h <= 0)
        return 0;
    // The text's samples lie on the picture's fill; the shadow's on a clear (0) one.
    auto drawSamples = [&](CSurfaceInfo& into, std::uint32_t fill) {
        into.fillColor = fill;
        into.GeneralEffectDispatch(EffectFill, nullptr, nullptr);
        CDeviceContext dc(&into);
        m_renderer.Draw(&dc, (m_offsetX + marginX) * f, (m_offsetY + marginY) * f);
    };
    drawSamples(*samples, wantText ? out.fillColor : 0);
    // Over a picture filled with a colour the shadow needs samples of its own.
    CDibSurface ownShadowSamples;
    const CSurfaceInfo* shadowSource = samples;
    if (wantText && wantShadow && out.fillColor != 0) {
        CSurfaceInfo* shadowSamples = SampleSurface(t_keptSamples[1], ownShadowSamples, samplesW, samplesH);
        if (!shadowSamples)
            return 0;
        drawSamples(*shadowSamples, 0);
        shadowSource = shadowSamples;
    }
    // The mean coverage of the f x f samples whose corner is (x, y) in picture cells.
    auto coverage = [f](const CSurfaceInfo& sample, int x, int y) {
        int sum = 0;
        for (int sy = 0; sy < f; ++sy) {
            const std::uint8_t* row = sample.CellAt(f * x, f * y + sy);
            for (int sx = 0; sx < f; ++sx)
                sum += row[sx * 4];
        }
        return static_cast<std::uint8_t>(sum / (f * f));
    };
    if (wantText) {
        const CSurfaceInfo& sample = *samples;
        auto red = static_cast<std::uint8_t>(textColor & 0xFF);
        auto green = static_cast<std::uint8_t>((textColor >> 8) & 0xFF);
        auto blue = static_cast<std::uint8_t>((textColor >> 16) & 0xFF);
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                std::uint8_t* d = out.CellAt(x, y);
                d[0] = blue;
                d[1] = green;
                d[2] = red;
                d[3] = coverage(sample, x + marginX, y + marginY);
            }
    }
    if (!wantShadow)
        return 0;
    // The shadow in the shadow colour at the shadow offset, composed under the text.
    const std::uint8_t under[3] = {static_cast<std::uint8_t>((shadowColor >> 16) & 0xFF),
                                   static_cast<std::uint8_t>((shadowColor >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(shadowColor & 0xFF)};
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            std::uint8_t* t = out.CellAt(x, y);
            const int shadowAlpha = coverage(*shadowSource, x + marginX - shadowDx, y + marginY - shadowDy);
            int textAlpha = wantText ? t[3] : 0;
            int b = shadowAlpha * (255 - textAlpha) / 255;
            int c = b + textAlpha;
            if (c == 0 || b == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                t[k] = static_cast<std::uint8_t>((t[k] * textAlpha + under[k] * b) / c);
            t[3] = static_cast<std::uint8_t>(c);
        }
    return 0;
}

CTextRenderer CTextDibSurface::SampleRenderer(const CTextRenderer& renderer, int f)
{
    CTextRenderer r = renderer;
    r.SetTextColor(0xFFFFFF);
    r.SetShadowColor(kNoColor);
    r.SetQualityValue(platform::kQualityNonAntialiased);
    r.SetHeight(r.GetHeight() * f);
    r.SetLinePitch(r.GetLinePitch() * f);
    return r;
}

void CTextDibSurface::ReserveSamples(const CTextRenderer& renderer, int f)
{
    int w = 0, h = 0;
    MeasureAntialiasedText(renderer, f, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    // With a shadow the samples have its offset as a margin on every side (either turn holds
    // the same bytes); over a filled picture the shadow has samples of its own, which a
    // caller that fills its pictures reserves by rendering once.
    const bool shadow = renderer.GetShadowColor() != kNoColor;
    const std::size_t samplesW = static_cast<std::size_t>(w + (shadow ? 2 * std::abs(renderer.GetShadowDx()) : 0)) * f;
    const std::size_t samplesH = static_cast<std::size_t>(h + (shadow ? 2 * std::abs(renderer.GetShadowDy()) : 0)) * f;
    t_keptSamples[0].Reserve(samplesW * samplesH * 4, true);
}

int CTextDibSurface::SampleMemoryTakenOnThisThread() { return t_sampleMemoryTaken; }

int CTextDibSurface::RenderAntialiasRotated(int f)
{
    // Measured as it stands, then drawn flat at that size with the shadow offset turned, so the
    // turn swaps the sides and loses nothing.
    int w = 0, h = 0;
    MeasureAntialiasedText(m_renderer, f, &w, &h);
    CTextDibSurface flat;
    flat.m_renderer = m_renderer;
    flat.m_renderer.SetShadowOffset(m_renderer.GetShadowDy(), -m_renderer.GetShadowDx());
    flat.SetOffset(m_offsetX, m_offsetY);
    int r = flat.RenderAntialiasSized(f, w, h);
    if (r != 0)
        return r == 1 ? 2 : r;
    CSurfaceInfo& from = *flat.GetSurfaceInfo();
    if (CreateDib(from.height, from.width, 32, true) != 0)
        return 1;
    CopyTurned(from, *GetSurfaceInfo());
    return 0;
}

} // namespace orvascoEngine
