// Drawable surfaces and the handles the game holds.
//
// IPlaneSurface is a picture with its surface memory (CSurfaceInfo), its colour key and the
// operations that draw onto it, load it and save it. CNullPlane draws nothing; it stands where a
// plane could not be loaded. CPlane is the counted handle: copying it shares the plane. Planes are
// made by the calling thread's plane factory (CPlaneFactoryRegistry), which the display device
// installs; a thread without one cannot make planes.
//
// Use: CPlane plane; plane->Load("data/picture.bmp"); back.Blt(BlitKeyCopy, plane->GetSurfaceInfo(),
// &params, nullptr). Colours are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/draw/blit_types.h"
#include "engine/draw/geometry.h"
#include "engine/draw/morph/morph_params.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

struct CDecodedPicture;

class IPlaneSurface {
public:
    IPlaneSurface();
    virtual ~IPlaneSurface();
    IPlaneSurface(const IPlaneSurface&) = delete;
    IPlaneSurface& operator=(const IPlaneSurface&) = delete;

    // 1 for CFastPlane, 0 for CNullPlane.
    virtual int GetPlaneKind() = 0;
    // A rectangle blit of source onto this plane (GeneralBlitDispatch); 1 for a null source.
    virtual int Blt(int kind, CSurfaceInfo* source, const BlitParams* params, const void* extra);
    virtual int Effect(int kind, const Rect* rect, const void* param);
    virtual int Fade(std::uint8_t level, const Rect* rect);
    virtual int AddColor(std::uint32_t color, const Rect* rect);
    virtual int SubColor(std::uint32_t color, const Rect* rect);
    virtual int Mosaic(int blockSize, const Rect* rect);
    virtual int Invert(const Rect* rect);
    // A polygon-mapped blit of source onto this plane (GeneralMorphDispatch); 1 for a null source.
    virtual int MorphBlt(int kind, CSurfaceInfo* source, const MorphParams* params, const void* extra);
    // Keys by colour; 0.
    virtual int SetColorKey(std::uint32_t color);
    virtual std::uint32_t GetColorKey();
    // Keys by the colour of the pixel at (x, y); GetPixel's result.
    virtual int SetColorKeyPos(int x, int y);
    virtual int SetColorKeyRGB(int r, int g, int b);
    virtual int GetSize(int* width, int* height) = 0;
    virtual int Resize(int width, int height) = 0;
    virtual SurfaceType GetSurfaceType();
    virtual int CreateSurfaceOfType(int width, int height, SurfaceType type) = 0;
    // Reads an image file into new memory of the given layout (the alpha layout for pictures
    // with alpha): 0; -1 unreadable file; -2 no decoder accepts it; -3 no memory of the picture's
    // size (or it cannot be locked); -4 no DIB for rendering; -5 rendering failed (cleared).
    // A picture the picture store decoded for this name and layout is taken from there.
    virtual int LoadImageFile(const std::string& fileName, SurfaceType type);
    // New memory of the picture's size and layout holding its pixels: 0; -3 as LoadImageFile.
    int CopyDecodedPicture(const CDecodedPicture& picture);
    // The picture as the plane's memory, as CopyDecodedPicture leaves it; planes that can keep
    // the picture's own memory take it over (the picture is left without), others copy it.
    virtual int TakeDecodedPicture(CDecodedPicture& picture) { return CopyDecodedPicture(picture); }
    // Fills with the fill colour.
    virtual int Clear(const Rect* rect);
    virtual void SetFillColor(std::uint32_t color);
    virtual std::uint32_t GetFillColor();
    virtual int Load(const std::string& fileName) { return 0; }
    virtual int SaveBmp(const std::string& fileName, const Rect* rect);
    virtual int SaveOxa(const std::string& fileName, const Rect* rect, bool compress);
    virtual int Release() { return 0; }
    const CSurfaceInfo* GetSurfaceInfoConst() const { return m_surface.CheckedGet(); }
    CSurfaceInfo* GetSurfaceInfo() { return m_surface.CheckedGet(); }
    virtual ref_ptr<IPlaneSurface> CreateSameKind() = 0;
    // Bits per pixel of the plane's layout.
    int GetBpp() { return GetSurfaceBpp(GetSurfaceType()); }

protected:
    ref_ptr<CSurfaceInfo> m_surface;
    bool m_keyByPosition = false;
    int m_keyX = 0;
    int m_keyY = 0;
    std::uint32_t m_keyColor = 0;
};

// Draws nothing; what a failed load leaves.
class CNullPlane : public IPlaneSurface {
public:
    int GetPlaneKind() override { return 0; }
    int Blt(int, CSurfaceInfo*, const BlitParams*, const void*) override { return 0; }
    int Effect(int, const Rect*, const void*) override { return 0; }
    int SetColorKey(std::uint32_t) override { return 0; }
    std::uint32_t GetColorKey() override { return 0; }
    int SetColorKeyPos(int, int) override { return 0; }
    // Writes 0 x 0.
    int GetSize(int* width, int* height) override;
    int Resize(int, int) override { return 0; }
    int CreateSurfaceOfType(int, int, SurfaceType) override { return 0; }
    int Clear(const Rect*) override { return 0; }
    std::uint32_t GetFillColor() override { return 0; }
    void SetFillColor(std::uint32_t) override {}
    int Load(const std::string&) override { return 0; }
    int Release() override { return 0; }
    ref_ptr<IPlaneSurface> CreateSameKind() override;
};

class IPlaneFactory {
public:
    virtual ~IPlaneFactory() = default;
    // A new plane, owned by the caller.
    virtual IPlaneSurface* CreatePlane() = 0;
    // Asks the picture store to decode a file its planes will load, in the layout they will
    // want: true when asked. Factories whose planes take nothing from the store answer false.
    // forLife: the plane will be kept for its cache's life (see CPictureStore::Hold).
    virtual bool PrepareLoad(const std::string& fileName, bool forLife = false) { return false; }
};

// The per-thread plane factories.
class CPlaneFactoryRegistry {
public:
    static ref_ptr<IPlaneFactory> GetFactory();
    static ref_ptr<IPlaneFactory> SetFactory(const ref_ptr<IPlaneFactory>& factory);
    static ref_ptr<IPlaneFactory> GetCurrentFactory() { return GetFactory(); }
};

// The plane handle. The default constructor makes a plane with the calling thread's factory
// and throws CRuntimeException when the thread has none.
class CPlane : public ref_ptr<IPlaneSurface> {
public:
    CPlane();
    // Owns the given plane; null gives an empty handle.
    explicit CPlane(IPlaneSurface* plane);
    CPlane(const ref_ptr<IPlaneSurface>& plane) : ref_ptr<IPlaneSurface>(plane) {}

    // Replaces the held plane with a new one from the factory; throws for an empty factory.
    void CreateInstance(const ref_ptr<IPlaneFactory>& factory);
    void Attach(IPlaneSurface* plane) { ResetOwned(plane); }
};

} // namespace orvascoEngine
