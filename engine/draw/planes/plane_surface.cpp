/*
 * Passes drawing calls on to the dispatchers of the plane's surface record, and fills planes with
 * pictures. A load tries the picture store first; failing that it reads the file, has a loader
 * decode it and writes the result into memory made by CreateSurfaceOfType, which each kind of
 * plane supplies. The colour key is kept in the plane and copied to the record whenever it is set.
 * Factories are held per thread, and a default-made handle gets its plane from the calling
 * thread's one.
 */
#include "engine/draw/planes/plane_surface.h"

#include <cstring>

#include "engine/core/sjis_text.h"
#include "engine/draw/morph/morph_blit.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"
#include "engine/files/data_file.h"
#include "engine/runtime/per_thread_map.h"

namespace orvascoEngine {

IPlaneSurface::IPlaneSurface() : m_surface(new CSurfaceInfo(), true) {}

IPlaneSurface::~IPlaneSurface() = default;

int IPlaneSurface::Blt(int kind, CSurfaceInfo* source, const BlitParams* params, const void* extra)
{
    if (!source)
        return 1;
    // Stands in for null params and lives until the dispatcher returns.
    BlitParams defaults;
    return GetSurfaceInfo()->GeneralBlitDispatch(kind, *source, params ? params : &defaults, extra);
}

int IPlaneSurface::Effect(int kind, const Rect* rect, const void* param)
{
    return GetSurfaceInfo()->GeneralEffectDispatch(kind, rect, param);
}

// The wrappers work on the memory record itself, so a null plane's answer is the dispatcher's.
int IPlaneSurface::Fade(std::uint8_t level, const Rect* rect)
{
    // Effect takes an untyped pointer, so the byte is widened first; &level would point at a
    // single byte.
    int value = level;
    return IPlaneSurface::Effect(EffectFade, rect, &value);
}

int IPlaneSurface::AddColor(std::uint32_t color, const Rect* rect) { return IPlaneSurface::Effect(EffectAddColor, rect, &color); }

int IPlaneSurface::SubColor(std::uint32_t color, const Rect* rect) { return IPlaneSurface::Effect(EffectSubColor, rect, &color); }

int IPlaneSurface::Mosaic(int blockSize, const Rect* rect) { return IPlaneSurface::Effect(EffectMosaic, rect, &blockSize); }

int IPlaneSurface::Invert(const Rect* rect) { return IPlaneSurface::Effect(EffectInvert, rect, nullptr); }

int IPlaneSurface::MorphBlt(int kind, CSurfaceInfo* source, const MorphParams* params, const void* extra)
{
    if (!source)
        return 1;
    return GeneralMorphDispatch(*GetSurfaceInfo(), kind, *source, params, extra);
}

int IPlaneSurface::SetColorKey(std::uint32_t color)
{
    m_keyByPosition = false;
    m_keyColor = color;
    // GetColorKey is virtual, so the record receives an override's answer where there is one, not
    // necessarily m_keyColor.
    GetSurfaceInfo()->colorKey = GetColorKey();
    return 0;
}

std::uint32_t IPlaneSurface::GetColorKey() { return m_keyColor; }

int IPlaneSurface::SetColorKeyPos(int x, int y)
{
    m_keyX = x;
    m_keyY = y;
    m_keyByPosition = true;
    // The position and the flag are already stored, so they stay even when GetPixel reports an
    // error; the record then gets whatever m_keyColor holds.
    int r = GetSurfaceInfo()->GetPixel(x, y, &m_keyColor);
    GetSurfaceInfo()->colorKey = GetColorKey();
    return r;
}

int IPlaneSurface::SetColorKeyRGB(int r, int g, int b)
{
    // Each part must be 0 to 255: (255, 128, 0) gives 0xFF8000, while a green of 256 would spill
    // into red's lowest bit.
    return SetColorKey(static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
                       static_cast<std::uint32_t>(b));
}

SurfaceType IPlaneSurface::GetSurfaceType() { return GetSurfaceInfo()->type; }

// Unlike the wrappers above, this goes through the virtual Effect, so an override sees it.
int IPlaneSurface::Clear(const Rect* rect) { return Effect(EffectFill, rect, nullptr); }

void IPlaneSurface::SetFillColor(std::uint32_t color) { GetSurfaceInfo()->fillColor = color; }

std::uint32_t IPlaneSurface::GetFillColor() { return GetSurfaceInfo()->fillColor; }

int IPlaneSurface::SaveBmp(const std::string& fileName, const Rect* rect)
{
    return SaveSurfaceBmp(*GetSurfaceInfo(), fileName, rect);
}

int IPlaneSurface::SaveOxa(const std::string& fileName, const Rect* rect, bool compress)
{
    return SaveSurfaceOxa(*GetSurfaceInfo(), fileName, rect, compress);
}

int IPlaneSurface::LoadImageFile(const std::string& fileName, SurfaceType type)
{
    CDecodedPicture decoded;
    // On a hit the file is not opened here, and the plane may take over decoded's memory.
    if (CPictureStore::Instance().Take(fileName, type, &decoded))
        return TakeDecodedPicture(decoded);
    ref_ptr<IImageLoader> loader = CImageLoaderFactory::CreateLoader();
    CDataFile file;
    // The limit has to be in place before Read.
    file.SetSizeLimit(kMaxPictureFileBytes);
    if (file.Read(fileName) != 0)
        return -1;
    if (loader->Load(file) != 0)
        return -2;
    // The memory is made only once the loader's picture size is known; null means it could not be
    // had.
    int r = WriteLoadedPicture(*loader, type, [this](int w, int h, SurfaceType t) {
        return CreateSurfaceOfType(w, h, t) == 0 ? GetSurfaceInfo() : nullptr;
    });
    // The surface exists by now but its rendering failed, so whatever was drawn is wiped.
    if (r == -5)
        Clear(nullptr);
    return r;
}

int IPlaneSurface::CopyDecodedPicture(const CDecodedPicture& picture)
{
    if (!picture.pixels || CreateSurfaceOfType(picture.width, picture.height, picture.type) != 0)
        return -3;
    // A zero from CreateSurfaceOfType is not enough: CNullPlane answers 0 without making memory.
    // The record must match the picture before rows are copied.
    CSurfaceInfo* surface = GetSurfaceInfo();
    ScopedSurfaceLock lock(*surface);
    if (!lock.Locked() || surface->width != picture.width || surface->height != picture.height ||
        surface->type != picture.type)
        return -3;
    // The picture's rows are packed, the surface's are pitch bytes apart. With 5 pixels of 4 bytes
    // and a pitch of 32, a row is 20 bytes, and row 2 goes from byte 40 to byte 64.
    const std::size_t row = static_cast<std::size_t>(picture.width) * GetSurfaceCellBytes(picture.type);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(surface->pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    picture.pixels.get() + static_cast<std::size_t>(y) * row, row);
    return 0;
}

int CNullPlane::GetSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    return 0;
}

ref_ptr<IPlaneSurface> CNullPlane::CreateSameKind() { return ref_ptr<IPlaneSurface>(new CNullPlane(), true); }

namespace {
CPerThreadMap<ref_ptr<IPlaneFactory>>& Factories()
{
    static CPerThreadMap<ref_ptr<IPlaneFactory>> map;
    return map;
}
} // namespace

ref_ptr<IPlaneFactory> CPlaneFactoryRegistry::GetFactory() { return Factories().Get(); }

ref_ptr<IPlaneFactory> CPlaneFactoryRegistry::SetFactory(const ref_ptr<IPlaneFactory>& factory)
{
    // Returns the factory just set, not the one it replaces.
    Factories().Set(factory);
    return factory;
}

CPlane::CPlane() { CreateInstance(CPlaneFactoryRegistry::GetCurrentFactory()); }

CPlane::CPlane(IPlaneSurface* plane) { ResetOwned(plane); }

void CPlane::CreateInstance(const ref_ptr<IPlaneFactory>& factory)
{
    // Checked before Release, so a throw leaves the held plane in place.
    if (!factory)
        throw OTL::CRuntimeException(SJIS("CPlane::CreateInstanceでfactoryがNULL"));
    Release();
    ResetOwned(factory->CreatePlane());
}

} // namespace orvascoEngine
