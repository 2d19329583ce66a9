// How the game's finished frames reach an SDL window. SDL's renderer puts them on the screen
// through the graphics processor; where its OpenGL runs on the processor instead (a machine
// without a GPU driver), uploading the frame as a texture and drawing it again costs several
// milliseconds of the game thread a picture, so the frame goes into the window's own image
// (copied, or scaled to full screen by nearest pixel) and the display server takes it as it is.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the processor.
bool IsSoftwareGlRenderer(const char* renderer);

// Where a picture of logicalWidth x logicalHeight stands in an output of outWidth x outHeight:
// scaled as large as fits with its aspect kept, centred (black bars on the sides left over).
struct ViewRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
ViewRect FitPicture(int logicalWidth, int logicalHeight, int outWidth, int outHeight);

class SdlFramePresenter {
public:
    enum class Path { kNone, kRenderer, kWindowSurface };

    SdlFramePresenter() = default;
    SdlFramePresenter(const SdlFramePresenter&) = delete;
    SdlFramePresenter& operator=(const SdlFramePresenter&) = delete;
    ~SdlFramePresenter() { Close(); }

    // Chooses the path for window: SDL's default renderer where it draws on a graphics processor
    // (or where the user named a render driver), else the window's own image, else SDL's
    // software renderer. mayHaveProcessor false says the display cannot hand drawing to a
    // graphics processor: the default renderer is not even tried. 0 when one is ready.
    int Open(SDL_Window* window, bool mayHaveProcessor = true);
    void Close();
    // Forgets what it holds without freeing it (the display is gone).
    void Abandon();
    Path GetPath() const { return m_path; }
    SDL_Renderer* GetRenderer() const { return m_renderer; }

    // The size the game draws at; the picture is scaled to the window from it.
    int SetLogicalSize(int width, int height);
    // The frames to come are width x height (a texture of that size on the renderer's path).
    int SetFrameSize(int width, int height);
    // Shows a frame of XRGB8888 rows of the frame size; 0 when it was sent.
    int Present(const void* pixels, int pitch, int width, int height);
    // The window's picture may have been lost (shown again, exposed, resized): the next present
    // paints all of it, bars included.
    void NoteRepaintAll() { m_repaintAll = true; }

    // The pointer's window position in the game's picture, and back. On the renderer's path SDL
    // has already moved event positions into the logical size.
    void WindowToLogical(int* x, int* y) const;
    void LogicalToWindow(int x, int y, int* windowX, int* windowY) const;

private:
    int PresentOnSurface(const void* pixels, int pitch, int width, int height);
    // Put the rows of an XRGB8888 picture that changed into the window's image at target (the
    // view's corner), copied where it is the picture's size, else scaled; the view rows written
    // in *first..*last (none: *last < *first).
    void CopyChangedRows(const std::uint8_t* source, int pitch, int width, int height, std::uint8_t* target,
                         int targetPitch, int* first, int* last);
    void ScaleChangedRows(const std::uint8_t* source, int pitch, int width, int height, std::uint8_t* target,
                          int targetPitch, int* first, int* last);
    // The window's image changed (made anew or resized): the view and the column table.
    void FitSurface(SDL_Surface* surface);
    // Where the picture stands in the window as it is now, and the logical size it scales.
    ViewRect WindowView(int* logicalWidth, int* logicalHeight) const;

    SDL_Window* m_window = nullptr;
    Path m_path = Path::kNone;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_logicalWidth = 0;
    int m_logicalHeight = 0;
    // The window's image as last fitted, and where the picture stands in it.
    SDL_Surface* m_surface = nullptr;
    void* m_surfacePixels = nullptr;
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    ViewRect m_view;
    // For each column of the view, the picture's column under its centre.
    std::vector<int> m_sourceColumn;
    // Where the picture is scaled, the picture as last put into the window's image (rows of
    // width * 4 bytes): only the rows that differ from it are scaled and sent again. Empty when
    // the image must be made whole or holds the picture at its own size.
    std::vector<std::uint8_t> m_shown;
    bool m_repaintAll = true;
};

} // namespace platform
