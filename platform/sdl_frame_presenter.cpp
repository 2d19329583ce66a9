#include "platform/sdl_frame_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform {

namespace {

// GL_RENDERER, asked of the context SDL's OpenGL renderers make current on their thread.
constexpr unsigned kGlRenderer = 0x1F01;

// Whether the renderer draws on a graphics processor: an accelerated one whose OpenGL, where
// it is OpenGL, is not a processor's rasteriser.
bool DrawsOnGraphicsProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return false;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return true;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return !(name && IsSoftwareGlRenderer(reinterpret_cast<const char*>(name)));
}

// a / b rounded down, for a of either sign and b > 0.
int FloorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

} // namespace

bool IsSoftwareGlRenderer(const char* renderer)
{
    if (!renderer)
        return false;
    std::string name(renderer);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "lavapipe", "software rasterizer", "software renderer"})
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

ViewRect FitPicture(int logicalWidth, int logicalHeight, int outWidth, int outHeight)
{
    ViewRect view;
    if (logicalWidth <= 0 || logicalHeight <= 0 || outWidth <= 0 || outHeight <= 0)
        return view;
    const long long wide = static_cast<long long>(outWidth) * logicalHeight;
    const long long tall = static_cast<long long>(outHeight) * logicalWidth;
    if (wide <= tall) {  // the output is no wider than the picture: bars above and below
        view.w = outWidth;
        view.h = static_cast<int>(static_cast<long long>(logicalHeight) * outWidth / logicalWidth);
    } else {
        view.h = outHeight;
        view.w = static_cast<int>(static_cast<long long>(logicalWidth) * outHeight / logicalHeight);
    }
    view.x = (outWidth - view.w) / 2;
    view.y = (outHeight - view.h) / 2;
    return view;
}

int SdlFramePresenter::Open(SDL_Window* window, bool mayHaveProcessor)
{
    Close();
    if (!window)
        return 1;
    m_window = window;
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool driverNamed = named && *named;
    if (driverNamed || mayHaveProcessor)
        m_renderer = SDL_CreateRenderer(window, -1, 0);
    if (m_renderer && (driverNamed || DrawsOnGraphicsProcessor(m_renderer))) {
        m_path = Path::kRenderer;
        return 0;
    }
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    // Left to itself SDL would make the window's image a texture of that same renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window)) {
        m_path = Path::kWindowSurface;
        m_repaintAll = true;
        return 0;
    }
    m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (m_renderer) {
        m_path = Path::kRenderer;
        return 0;
    }
    m_window = nullptr;
    return 1;
}

void SdlFramePresenter::Abandon()
{
    m_texture = nullptr;
    m_renderer = nullptr;
    Close();
}

void SdlFramePresenter::Close()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    // The window's image goes with the window.
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_path = Path::kNone;
    m_frameWidth = m_frameHeight = 0;
    m_logicalWidth = m_logicalHeight = 0;
    m_surface = nullptr;
    m_surfacePixels = nullptr;
    m_surfaceWidth = m_surfaceHeight = 0;
    m_view = ViewRect{};
    m_sourceColumn.clear();
    m_repaintAll = true;
}

int SdlFramePresenter::SetLogicalSize(int width, int height)
{
    if (m_path == Path::kNone || width <= 0 || height <= 0)
        return 1;
    const bool changed = width != m_logicalWidth || height != m_logicalHeight;
    m_logicalWidth = width;
    m_logicalHeight = height;
    if (m_renderer)
        return SDL_RenderSetLogicalSize(m_renderer, width, height) == 0 ? 0 : 1;
    if (changed) {
        m_surface = nullptr;  // fitted again at the next present
        m_repaintAll = true;
    }
    return 0;
}

int SdlFramePresenter::SetFrameSize(int width, int height)
{
    if (m_path == Path::kNone || width <= 0 || height <= 0)
        return 1;
    if (width == m_frameWidth && height == m_frameHeight && (m_texture || !m_renderer))
        return 0;
    if (m_renderer) {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!m_texture) {
            m_frameWidth = m_frameHeight = 0;
            return 1;
        }
    } else {
        m_surface = nullptr;
        m_repaintAll = true;
    }
    m_frameWidth = width;
    m_frameHeight = height;
    return 0;
}

int SdlFramePresenter::Present(const void* pixels, int pitch, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || width != m_frameWidth || height != m_frameHeight)
        return 1;
    if (m_path == Path::kWindowSurface)
        return PresentOnSurface(pixels, pitch, width, height);
    if (!m_texture || SDL_UpdateTexture(m_texture, nullptr, pixels, pitch) != 0)
        return 1;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    return 0;
}

void SdlFramePresenter::FitSurface(SDL_Surface* surface)
{
    m_surface = surface;
    m_surfacePixels = surface->pixels;
    m_surfaceWidth = surface->w;
    m_surfaceHeight = surface->h;
    const int logicalWidth = m_logicalWidth > 0 ? m_logicalWidth : m_frameWidth;
    const int logicalHeight = m_logicalHeight > 0 ? m_logicalHeight : m_frameHeight;
    m_view = FitPicture(logicalWidth, logicalHeight, surface->w, surface->h);
    // The column under each view column's centre: (x + 1/2) * frame / view, rounded down.
    m_sourceColumn.resize(static_cast<size_t>(m_view.w));
    for (int x = 0; x < m_view.w; ++x)
        m_sourceColumn[static_cast<size_t>(x)] =
            static_cast<int>((2LL * x + 1) * m_frameWidth / (2LL * m_view.w));
    // Unscaled, the window's image itself keeps the picture.
    if (m_view.w == m_frameWidth && m_view.h == m_frameHeight)
        std::vector<std::uint8_t>().swap(m_shown);
    m_repaintAll = true;
}

void SdlFramePresenter::CopyChangedRows(const std::uint8_t* source, int pitch, int width, int height,
                                        std::uint8_t* target, int targetPitch, int* first, int* last)
{
    // The window's image keeps the picture last put into it, so it is what the picture is
    // compared with: a moving pointer changes a band of rows, and only that band is copied, once,
    // and sent to the server. A row of the image that lost the picture is written again too.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    *first = height;
    *last = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + static_cast<ptrdiff_t>(y) * pitch;
        std::uint8_t* out = target + static_cast<ptrdiff_t>(y) * targetPitch;
        if (!m_repaintAll && std::memcmp(in, out, rowBytes) == 0)
            continue;
        std::memcpy(out, in, rowBytes);
        *first = std::min(*first, y);
        *last = y;
    }
}

void SdlFramePresenter::ScaleChangedRows(const std::uint8_t* source, int pitch, int width, int height,
                                         std::uint8_t* target, int targetPitch, int* first, int* last)
{
    // Scaled, a picture row is spread over more than twice its bytes in the window's image and
    // compared there only pixel by pixel through the column table, which costs more than
    // keeping the picture at its own size: the rows that differ from that copy are scaled.
    const size_t frameRowBytes = static_cast<size_t>(width) * 4;
    int changedFirst = 0, changedLast = height - 1;
    if (!m_repaintAll && m_shown.size() == frameRowBytes * static_cast<size_t>(height)) {
        changedFirst = height;
        changedLast = -1;
        for (int y = 0; y < height; ++y) {
            if (std::memcmp(source + static_cast<ptrdiff_t>(y) * pitch, &m_shown[frameRowBytes * static_cast<size_t>(y)],
                            frameRowBytes) != 0) {
                changedFirst = std::min(changedFirst, y);
                changedLast = y;
            }
        }
    }
    m_shown.resize(frameRowBytes * static_cast<size_t>(height));
    for (int y = changedFirst; y <= changedLast; ++y)
        std::memcpy(&m_shown[frameRowBytes * static_cast<size_t>(y)], source + static_cast<ptrdiff_t>(y) * pitch,
                    frameRowBytes);
    // Nearest pixel: a picture row is worked out once and copied to the view rows that show it
    // again.
    const size_t rowBytes = static_cast<size_t>(m_view.w) * 4;
    const int* column = m_sourceColumn.data();
    int lastRow = -1;
    const std::uint8_t* lastOut = nullptr;
    *first = m_view.h;
    *last = -1;
    for (int y = 0; y < m_view.h; ++y) {
        const int row = static_cast<int>((2LL * y + 1) * height / (2LL * m_view.h));
        if (row < changedFirst || row > changedLast)
            continue;
        *first = std::min(*first, y);
        *last = y;
        std::uint8_t* out = target + static_cast<ptrdiff_t>(y) * targetPitch;
        if (row == lastRow) {
            std::memcpy(out, lastOut, rowBytes);
            continue;
        }
        const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<ptrdiff_t>(row) * pitch);
        auto* out32 = reinterpret_cast<std::uint32_t*>(out);
        for (int x = 0; x < m_view.w; ++x)
            out32[x] = in[column[x]];
        lastRow = row;
        lastOut = out;
    }
}

int SdlFramePresenter::PresentOnSurface(const void* pixels, int pitch, int width, int height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return 1;
    if (surface != m_surface || surface->pixels != m_surfacePixels || surface->w != m_surfaceWidth ||
        surface->h != m_surfaceHeight)
        FitSurface(surface);
    if (m_view.w <= 0 || m_view.h <= 0)
        return 1;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return 1;
    if (m_repaintAll)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect view{m_view.x, m_view.y, m_view.w, m_view.h};
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
        const auto* source = static_cast<const std::uint8_t*>(pixels);
        auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(view.y) * surface->pitch +
                       static_cast<ptrdiff_t>(view.x) * 4;
        int first = 0, last = -1;
        if (view.w == width && view.h == height)
            CopyChangedRows(source, pitch, width, height, target, surface->pitch, &first, &last);
        else
            ScaleChangedRows(source, pitch, width, height, target, surface->pitch, &first, &last);
        // A picture presented again unchanged (the window exposed, a present the server
        // dropped) is sent whole.
        if (last >= first) {
            view.y += first;
            view.h = last - first + 1;
        }
    } else {
        m_shown.clear();
        // A display of another format: SDL converts while it scales.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), width, height, 32, pitch,
                                                                SDL_PIXELFORMAT_XRGB8888);
        SDL_Rect target = view;
        const int blitted = frame ? SDL_BlitScaled(frame, nullptr, surface, &target) : -1;
        if (frame)
            SDL_FreeSurface(frame);
        if (blitted != 0) {
            if (SDL_MUSTLOCK(surface))
                SDL_UnlockSurface(surface);
            return 1;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    int sent = 0;
    if (m_repaintAll)
        sent = SDL_UpdateWindowSurface(m_window);
    else
        sent = SDL_UpdateWindowSurfaceRects(m_window, &view, 1);
    // What was not sent is sent whole next time.
    m_repaintAll = sent != 0;
    return sent == 0 ? 0 : 1;
}

ViewRect SdlFramePresenter::WindowView(int* logicalWidth, int* logicalHeight) const
{
    *logicalWidth = m_logicalWidth > 0 ? m_logicalWidth : m_frameWidth;
    *logicalHeight = m_logicalHeight > 0 ? m_logicalHeight : m_frameHeight;
    int width = 0, height = 0;
    if (m_window)
        SDL_GetWindowSize(m_window, &width, &height);
    return FitPicture(*logicalWidth, *logicalHeight, width, height);
}

void SdlFramePresenter::WindowToLogical(int* x, int* y) const
{
    if (m_path != Path::kWindowSurface)
        return;
    int logicalWidth = 0, logicalHeight = 0;
    const ViewRect view = WindowView(&logicalWidth, &logicalHeight);
    if (view.w <= 0 || view.h <= 0)
        return;
    *x = FloorDiv(static_cast<long long>(*x - view.x) * logicalWidth, view.w);
    *y = FloorDiv(static_cast<long long>(*y - view.y) * logicalHeight, view.h);
}

void SdlFramePresenter::LogicalToWindow(int x, int y, int* windowX, int* windowY) const
{
    *windowX = x;
    *windowY = y;
    if (m_renderer) {
        SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x), static_cast<float>(y), windowX, windowY);
        return;
    }
    int logicalWidth = 0, logicalHeight = 0;
    const ViewRect view = WindowView(&logicalWidth, &logicalHeight);
    if (view.w <= 0 || view.h <= 0)
        return;
    // The centre of the logical pixel, so that the way back lands on it again.
    *windowX = view.x + static_cast<int>((2LL * x + 1) * view.w / (2LL * logicalWidth));
    *windowY = view.y + static_cast<int>((2LL * y + 1) * view.h / (2LL * logicalHeight));
}

} // namespace platform
