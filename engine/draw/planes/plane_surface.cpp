#include "engine/draw/planes/plane_surface.h"

#include "engine/core/sjis_text.h"
#include "engine/draw/morph/morph_blit.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/files/data_file.h"
#include "engine/runtime/per_thread_map.h"

namespace orvascoEngine {

IPlaneSurface::IPlaneSurface() : m_surface(new CSurfaceInfo(), true) {}

IPlaneSurface::~IPlaneSurface() = default;

int IPlaneSurface::Blt(int kind, CSurfaceInfo* source, const BlitParams* params, const void* extra)
{
    if (!source)
        return 1;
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
    GetSurfaceInfo()->colorKey = GetColorKey();
    return 0;
}

std::uint32_t IPlaneSurface::GetColorKey() { return m_keyColor; }

int IPlaneSurface::SetColorKeyPos(int x, int y)
{
    m_keyX = x;
    m_keyY = y;
    m_keyByPosition = true;
    int r = GetSurfaceInfo()->GetPixel(x, y, &m_keyColor);
    GetSurfaceInfo()->colorKey = GetColorKey();
    return r;
}

int IPlaneSurface::SetColorKeyRGB(int r, int g, int b)
{
    return SetColorKey(static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
                       static_cast<std::uint32_t>(b));
}

SurfaceType IPlaneSurface::GetSurfaceType() { return GetSurfaceInfo()->type; }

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
    ref_ptr<IImageLoader> loader = CImageLoaderFactory::CreateLoader();
    CDataFile file;
    if (file.Read(fileName) != 0)
        return -1;
    if (loader->Load(file) != 0)
        return -2;
    if (loader->HasAlpha())
        type = GetAlphaSurfaceType(type);
    int w = 0, h = 0;
    if (loader->GetSize(&w, &h) != 0 || CreateSurfaceOfType(w, h, type) != 0)
        return -3;
    CSurfaceInfo* surface = GetSurfaceInfo();
    int written;
    {
        ScopedSurfaceLock lock(*surface);
        if (!lock.Locked())
            return -3;
        written = loader->WriteToSurface(surface);
    }
    if (written == 0)
        return 0;
    // Pictures that cannot be written straight are rendered onto a 24-bit DIB and copied over.
    CDibSurface dib;
    if (dib.CreateDib(w, h, 24, false) != 0)
        return -4;
    if (loader->Render(dib.GetDC()) != 0) {
        Clear(nullptr);
        return -5;
    }
    BlitParams params;
    return surface->GeneralBlitDispatch(BlitCopy, *dib.GetSurfaceInfo(), &params, nullptr);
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
    Factories().Set(factory);
    return factory;
}

CPlane::CPlane() { CreateInstance(CPlaneFactoryRegistry::GetCurrentFactory()); }

CPlane::CPlane(IPlaneSurface* plane) { ResetOwned(plane); }

void CPlane::CreateInstance(const ref_ptr<IPlaneFactory>& factory)
{
    if (!factory)
        throw OTL::CRuntimeException(SJIS("CPlane::CreateInstanceでfactoryがNULL"));
    Release();
    ResetOwned(factory->CreatePlane());
}

} // namespace orvascoEngine
