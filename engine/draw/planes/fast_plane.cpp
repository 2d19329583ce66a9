/*
 * Gives a plane its pixel memory, records that memory in the plane's surface info, and rebuilds it
 * when the display's layout no longer suits. InnerCreateSurface chooses a layout from the display
 * and passes oversized planes on to InnerCreateSurfaceOfType; InnerLoad fills a plane from a file,
 * and a decoded picture can bring its own memory. Apart from the primary plane, a plane that gets
 * memory enters its display's live list through JoinLiveList, and Release takes it out again.
 * While m_restoring is set neither touches the list, so Restore can release and recreate in place.
 * The colour key may be sampled from the pixels, so UpdateColorKey has to follow whatever fills
 * them.
 */
#include "engine/draw/planes/fast_plane.h"

#include <new>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/planes/device_context.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"

namespace orvascoEngine {
namespace {

const char kNotDefined[] = "#notdefined#";

// Relies on the order of SurfaceType: the range from Palette8 to XBGR8888 must hold the display
// layouts and nothing else.
bool IsDisplayLayout(SurfaceType type) { return type >= Palette8 && type <= XBGR8888; }

// Whether a fill (Clear) writes every byte of memory of the layout with rows of pitch bytes,
// so that memory about to be cleared need not be zeroed first. Alpha cells keep their top
// byte through a fill, and padded rows keep their padding.
bool FillWritesEveryByte(SurfaceType type, int width, int pitch)
{
    switch (type) {
    case RGB565: case RGB555: case RGB888: case BGR888:
    case XRGB8888: case XBGR8888: case ARGB8888: case ABGR8888:
        return pitch == width * GetSurfaceCellBytes(type);
    default:
        return false;
    }
}

SurfaceType DisplayTypeOf(IPlaneDisplay* display) { return display ? display->GetDisplayType() : SurfaceNone; }

// The layout a picture file is loaded in on a display of the layout: a palette display's
// pictures are loaded in 15-bit colour.
SurfaceType LoadTypeFor(SurfaceType display) { return display == Palette8 ? RGB555 : display; }

// Whether a plane of the given layout can stay as it is on a display of another layout.
bool KeepsLayout(SurfaceType display, SurfaceType plane, bool displayFormat, bool reloadConverted)
{
    // An RGB565 display keeps RGB565 and ARGB4565 planes, while an RGB555 plane there is rebuilt.
    // On an RGB555 display, a picture that was loaded for a palette display is rebuilt although
    // its layout fits, because reloadConverted is set. A display type not listed here keeps every
    // plane as it is.
    switch (display) {
    case Palette8:
        return (plane == Palette8 && displayFormat) || plane == RGB555 || plane == ARGB4555;
    case RGB565:
        return plane == RGB565 || plane == ARGB4565;
    case RGB555:
        return (plane == RGB555 || plane == ARGB4555) && !reloadConverted;
    case RGB888: case BGR888: case XRGB8888: case XBGR8888:
        return plane == display || plane == GetAlphaSurfaceType(display);
    default:
        return true;
    }
}

} // namespace

CFastPlane::CFastPlane(IPlaneDisplay* owner) : m_owner(owner) { ResetColorKey(); }

CFastPlane::~CFastPlane() { Release(); }

IPlaneDisplay* CFastPlane::GetDraw() const
{
    // A plane without an owner asks for the calling thread's display on every call, so the answer
    // can differ between creation and a later Restore.
    if (m_owner)
        return m_owner;
    return CFastDrawRegistry::IsAbsent() ? nullptr : CFastDrawRegistry::GetCurrent();
}

void CFastPlane::ForgetDisplay(IPlaneDisplay* display)
{
    // Cleared without RemovePlane, since the display itself is going; otherwise Release would
    // later call RemovePlane through a dangling pointer.
    if (m_joined == display)
        m_joined = nullptr;
    if (m_owner == display)
        m_owner = nullptr;
}

int CFastPlane::ResetColorKey()
{
    m_keyByPosition = true;
    m_keyX = 0;
    m_keyY = 0;
    m_keyColor = 0;
    return 0;
}

// Renews the key in the surface info. A key by position is read from the pixel at (m_keyX,
// m_keyY), so the picture must already be in memory; an explicit key is passed on as it is. If the
// pixel cannot be read, the surface info is still written and the error returned.
int CFastPlane::UpdateColorKey()
{
    int r = 0;
    if (m_keyByPosition)
        r = GetSurfaceInfo()->GetPixel(m_keyX, m_keyY, &m_keyColor);
    GetSurfaceInfo()->colorKey = GetColorKey();
    return r;
}

int CFastPlane::GetSize(int* width, int* height)
{
    *width = m_width;
    *height = m_height;
    return GetSurfaceInfo()->initialised ? 0 : 1;
}

int CFastPlane::Resize(int width, int height)
{
    int w = 0, h = 0;
    GetSize(&w, &h);
    // The same size keeps the memory and the picture. A new size goes through CreateSurface, which
    // drops the contents and the file name and sets the key back to the top-left pixel.
    if (w == width && h == height)
        return 0;
    return CreateSurface(width, height, false);
}

int CFastPlane::CreateSurface(int width, int height, bool alpha)
{
    ResetColorKey();
    int r = InnerCreateSurface(width, height, alpha, false);
    if (r != 0)
        return r;
    // Comes after InnerCreateSurface because the key is read from the new memory. Its result is
    // dropped, so an alpha plane that got no memory still reports success.
    UpdateColorKey();
    return 0;
}

bool CFastPlane::AllocateMemory(int width, int height, SurfaceType type, int pitch, bool clearFollows)
{
    // The sides are bounded before the size is worked out, and the product is taken in size_t so
    // that it does not pass through int.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || pitch <= 0)
        return false;
    size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    if (!m_buffer.Allocate(bytes, !(clearFollows && FillWritesEveryByte(type, width, pitch))))
        return false;
    Size size{width, height};
    GetSurfaceInfo()->Init(m_buffer.get(), pitch, &size, type);
    m_ownsBuffer = true;
    m_width = width;
    m_height = height;
    return true;
}

void CFastPlane::JoinLiveList()
{
    // A plane being restored still has its old list entry, because Release left it there; a
    // temporary plane made by Restore must not get one at all.
    if (m_restoring)
        return;
    IPlaneDisplay* display = GetDraw();
    if (!display)
        return;
    // One entry, in the list of the display the plane has now.
    if (m_joined)
        m_joined->RemovePlane(this);
    display->AddPlane(this);
    m_joined = display;
}

int CFastPlane::InnerCreateSurface(int width, int height, bool alpha, bool displayFormat)
{
    // Clears m_width, m_height and the file name too, so a caller that needs them afterwards has
    // to save them first, as Restore does.
    Release();
    if (width <= 0 || height <= 0)
        return 1;
    IPlaneDisplay* display = GetDraw();
    SurfaceType displayType = DisplayTypeOf(display);
    if (alpha) {
        if (IsDisplayLayout(displayType)) {
            if (!AllocateMemory(width, height, GetAlphaSurfaceType(displayType), width * 4, true))
                return 1;
        }
        // On a display of no known layout an alpha plane gets no memory.
        m_alphaCells = true;
        Clear(nullptr);
        JoinLiveList();
        return 0;
    }
    // A palette display gives ordinary planes 15-bit memory; only a caller asking for the display
    // format gets Palette8.
    if (displayType == Palette8 && !displayFormat)
        return InnerCreateSurfaceOfType(width, height, RGB555, true);
    if (displayFormat)
        m_displayFormat = true;
    if (!display)
        return 1;
    int displayWidth = 0, displayHeight = 0;
    display->GetDisplaySize(&displayWidth, &displayHeight);
    // One side larger than the display is enough: on a 640x480 display an 800x100 plane is made
    // here, with unpadded rows. A palette plane this large ends with 1, as
    // InnerCreateSurfaceOfType has no case for Palette8.
    if (displayWidth < width || displayHeight < height)
        return InnerCreateSurfaceOfType(width, height, displayType, true);
    // Display memory: 24-bit rows of an odd width get one spare cell, as display surfaces do.
    int cell = GetSurfaceCellBytes(displayType);
    // At 3 bytes a cell, a width of 5 gives a stride of 6 cells and a pitch of 18 bytes instead of
    // 15. Even widths and other cell sizes get no spare cell.
    int stride = width + ((cell == 3 && (width & 1)) ? 1 : 0);
    if (cell == 0 || !AllocateMemory(width, height, displayType, stride * cell, true)) {
        CErrorLog::Instance().Out("%s", SJIS("CFastPlane::InnerCreateSurfaceのCreateSurfaceに失敗").c_str());
        return 2;
    }
    Clear(nullptr);
    m_alphaCells = false;
    JoinLiveList();
    return 0;
}

// Makes memory of one named layout with unpadded rows, or a DIB for RGB555 when m_asDib is set. It
// does not release anything itself, so the plane must hold no memory when this is called.
int CFastPlane::InnerCreateSurfaceOfType(int width, int height, SurfaceType type, bool clear)
{
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0)
        return 1;
    switch (type) {
    case RGB565: case RGB888: case BGR888: case XRGB8888: case XBGR8888:
    case ARGB4565: case ARGB4555: case ARGB8888: case ABGR8888:
        if (!AllocateMemory(width, height, type, width * GetSurfaceCellBytes(type), clear))
            return 1;
        break;
    case RGB555:
        if (m_asDib) {
            auto dib = std::make_unique<CDibSurface>();
            if (dib->CreateDib(width, height, 16, false) != 0)
                return 1;
            CSurfaceInfo* memory = dib->GetSurfaceInfo();
            Size size{width, height};
            // The surface info points into the DIB's own memory and takes the DIB's pitch, so
            // m_dib has to live as long as the pixels are used. Moving the pointer does not move
            // the DIB.
            GetSurfaceInfo()->Init(memory->pixels, memory->pitch, &size, RGB555);
            m_dib = std::move(dib);
        } else if (!AllocateMemory(width, height, type, width * 2, clear)) {
            return 1;
        }
        break;
    default:
        return 1;
    }
    // Depends on the alpha layouts standing last in SurfaceType, from ARGB4565 on.
    m_alphaCells = type >= ARGB4565;
    // Set for a DIB as well, although m_buffer is empty then; Release clears the flag again when
    // it drops the DIB.
    m_ownsBuffer = true;
    if (clear)
        Clear(nullptr);
    JoinLiveList();
    return 0;
}

int CFastPlane::CreateSurfaceOfType(int width, int height, SurfaceType type)
{
    // A plane that still holds memory lets it go first, so neither the memory nor a second
    // live-list entry is left behind.
    if (GetSurfaceInfo()->initialised || m_ownsBuffer || m_dib)
        Release();
    // No Clear follows, so AllocateMemory asks for zeroed memory. The colour key is not renewed
    // either; that is left to the caller.
    return InnerCreateSurfaceOfType(width, height, type, false);
}

int CFastPlane::TakeDecodedPicture(CDecodedPicture& picture)
{
    const int width = picture.width, height = picture.height;
    const SurfaceType type = picture.type;
    bool kept = false;
    // The layouts accepted here must match those InnerCreateSurfaceOfType makes through
    // AllocateMemory. RGB555 is left out for a DIB plane, whose pixels have to lie in the DIB.
    switch (type) {
    case RGB565: case RGB888: case BGR888: case XRGB8888: case XBGR8888:
    case ARGB4565: case ARGB4555: case ARGB8888: case ABGR8888:
        kept = true;
        break;
    case RGB555:
        kept = !m_asDib;
        break;
    default:
        break;
    }
    if (!kept || !picture.pixels || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return CopyDecodedPicture(picture);
    // What CreateSurfaceOfType leaves, on the picture's memory: rows of width cells.
    if (GetSurfaceInfo()->initialised || m_ownsBuffer || m_dib)
        Release();
    // Has to come after Release, which would otherwise free the memory just taken over. The
    // picture no longer holds its pixels from here on.
    m_buffer = std::move(picture.pixels);
    Size size{width, height};
    GetSurfaceInfo()->Init(m_buffer.get(), width * GetSurfaceCellBytes(type), &size, type);
    m_ownsBuffer = true;
    m_width = width;
    m_height = height;
    m_alphaCells = type >= ARGB4565;
    JoinLiveList();
    return 0;
}

int CFastPlane::Release()
{
    // Told while the memory is still there.
    GetSurfaceInfo()->MarkChanged();
    // The drawing context works on the plane's memory, so it goes before that memory does. A
    // pointer handed out by BeginPaint ends here too.
    m_paint.reset();
    if (m_dib) {
        m_ownsBuffer = false;
        m_dib.reset();
    }
    if (m_ownsBuffer) {
        m_buffer.reset();
        m_ownsBuffer = false;
    }
    // The colour key, m_displayFormat and the flags the display sets are not touched, so a plane
    // that is made again keeps them.
    m_fileName.clear();
    m_width = 0;
    m_height = 0;
    m_converted = false;
    CSurfaceInfo* memory = GetSurfaceInfo();
    memory->initialised = false;
    memory->pixels = nullptr;
    // The list it joined, whichever display the thread has now.
    if (!m_restoring && m_joined) {
        m_joined->RemovePlane(this);
        m_joined = nullptr;
    }
    return 0;
}

int CFastPlane::Load(const std::string& fileName)
{
    Release();
    ResetColorKey();
    int r = InnerLoad(fileName);
    // Stored whether or not loading succeeded, so it names the last file asked for.
    m_fileName = fileName;
    return r;
}

int CFastPlane::InnerLoad(const std::string& fileName)
{
    // Copied because fileName can be m_fileName itself, as in the call from Restore, and Release
    // empties that string.
    std::string name = fileName;
    bool byPosition = m_keyByPosition;
    int keyX = m_keyX, keyY = m_keyY;
    std::uint32_t keyColor = m_keyColor;
    Release();
    m_fileName = name;
    m_keyByPosition = byPosition;
    m_keyX = keyX;
    m_keyY = keyY;
    m_keyColor = keyColor;
    if (name == kNotDefined)
        return 0;
    SurfaceType type = DisplayTypeOf(GetDraw());
    // Remembers that the picture was loaded in RGB555 only because the display has a palette.
    // Restore uses this to load it again from its file on another display.
    m_converted = type == Palette8;
    type = LoadTypeFor(type);
    int r = LoadImageFile(name, type);
    if (r != 0)
        return r;
    UpdateColorKey();
    return 0;
}

ref_ptr<IPlaneSurface> CFastPlane::CreateSameKind()
{
    // The new plane is bound to the display found now, even if this plane has no owner and follows
    // the thread.
    return ref_ptr<IPlaneSurface>(new CFastPlane(GetDraw()), true);
}

int CFastPlane::BltFast(CFastPlane& source, int x, int y, const Size* dstSize, const Rect* srcRect,
                        const Rect* clipRect, int basePoint)
{
    Point point{x, y};
    BlitParams params;
    params.dstPoint = &point;
    params.dstSize = dstSize;
    params.srcRect = srcRect;
    params.clipRect = clipRect;
    params.basePoint = basePoint;
    return Blt(BlitCopy, source.GetSurfaceInfo(), &params, nullptr);
}

// Leaves a plane alone if its layout suits the display. Otherwise it tries, in order, to carry the
// picture over, to load the file again, or to make empty memory of the same size, and then lets
// RedrawContents draw. Each way out has to clear m_restoring, or the plane would stop joining and
// leaving the live list.
int CFastPlane::Restore()
{
    m_restoring = true;
    int result = 0;
    SurfaceType type = GetSurfaceInfo()->type;
    if (type == SurfaceNone || !GetSurfaceInfo()->initialised) {
        m_restoring = false;
        return 0;
    }
    SurfaceType displayType = DisplayTypeOf(GetDraw());
    bool reloadConverted = m_converted && !m_fileName.empty();
    if (KeepsLayout(displayType, type, m_displayFormat, reloadConverted)) {
        m_restoring = false;
        return 0;
    }
    // Saved now, because the Release inside InnerCreateSurface and InnerLoad sets them to 0.
    int width = m_width, height = m_height;
    bool alpha = m_alphaCells;
    bool copied = false;
    if (m_keepContents) {
        if (width == 0 || height == 0) {
            UpdateColorKey();
            m_restoring = false;
            return 0;
        }
        // Carry the picture over through a temporary plane that stays out of the live list.
        CFastPlane temporary(GetDraw());
        temporary.m_restoring = true;
        if (temporary.CreateSurface(width, height, alpha) == 0 &&
            temporary.BltFast(*this, 0, 0, nullptr, nullptr, nullptr, 0) == 0) {
            // Drops the plane's own memory, which is possible only because the temporary plane
            // already holds the picture in the new layout.
            InnerCreateSurface(width, height, alpha, m_displayFormat);
            copied = BltFast(temporary, 0, 0, nullptr, nullptr, nullptr, 0) == 0;
        }
        if (copied) {
            UpdateColorKey();
            m_restoring = false;
            return 0;
        }
    }
    if (!m_fileName.empty()) {
        result = InnerLoad(m_fileName);
    } else if (width != 0 && height != 0) {
        InnerCreateSurface(width, height, alpha, m_displayFormat);
    }
    UpdateColorKey();
    // Combined with the load result, so a failure of either gives a non-zero value.
    result |= RedrawContents();
    m_restoring = false;
    return result;
}

int CFastPlane::CreatePrimary(bool* pageFlip, int width, int height)
{
    m_primary = true;
    Release();
    ResetColorKey();
    IPlaneDisplay* display = GetDraw();
    if (!display)
        return 1;
    if (pageFlip)
        *pageFlip = false;
    // If either side is 0, both are taken from the display.
    if (width == 0 || height == 0)
        display->GetDisplaySize(&width, &height);
    SurfaceType type = display->GetDisplayType();
    int cell = GetSurfaceCellBytes(type);
    // No Clear follows, so the memory is requested zeroed. JoinLiveList is not called: the primary
    // plane stays out of the display's list.
    if (cell == 0 || !AllocateMemory(width, height, type, width * cell, false)) {
        CErrorLog::Instance().Out("%s", SJIS("CFastPlane::CreatePrimaryに失敗").c_str());
        return 1;
    }
    // Without this flag KeepsLayout would turn down a Palette8 plane on a palette display.
    if (type == Palette8)
        m_displayFormat = true;
    return 0;
}

int CFastPlane::CreateSecondary(CFastPlane& primary, bool* pageFlip)
{
    Release();
    ResetColorKey();
    if (!GetDraw())
        return 1;
    if (pageFlip)
        *pageFlip = false;
    // Not asked for in the display format, so on a palette display the back plane is RGB555 while
    // the primary is Palette8.
    if (InnerCreateSurface(primary.m_width, primary.m_height, false, false) != 0) {
        CErrorLog::Instance().Out("%s", SJIS("CFastPlane::CreateSecondaryに失敗").c_str());
        return 1;
    }
    UpdateColorKey();
    return 0;
}

CDeviceContext* CFastPlane::BeginPaint()
{
    // The context writes without a lock (a DIB's context, through the DIB's own record).
    GetSurfaceInfo()->MarkChanged();
    // The DIB has its own context, so m_paint stays empty, repeated calls are allowed and EndPaint
    // has nothing to release.
    if (m_dib)
        return m_dib->GetDC();
    if (m_paint) {
        CErrorLog::Instance().Out(
            "%s", SJIS("CFastPlane::EndPaintが呼び出されていないのにBeginPaintが呼び出された").c_str());
        return nullptr;
    }
    CSurfaceInfo* memory = GetSurfaceInfo();
    if (!memory->initialised)
        return nullptr;
    auto dc = std::make_unique<CDeviceContext>(memory);
    // A trial read: a layout the context cannot handle answers with kInvalidColor, and the context
    // is dropped before anyone draws with it.
    if (dc->GetPixel(0, 0) == kInvalidColor)
        return nullptr;
    m_paint = std::move(dc);
    return m_paint.get();
}

void CFastPlane::EndPaint()
{
    // Marked a second time because the drawing happened after the mark in BeginPaint.
    GetSurfaceInfo()->MarkChanged();
    if (m_dib)
        return;
    if (!m_paint) {
        CErrorLog::Instance().Out(
            "%s", SJIS("CFastPlane::BeginPaintが呼び出されていないのにEndPaintが呼び出された").c_str());
        return;
    }
    m_paint.reset();
}

IPlaneSurface* CFastPlaneFactory::CreatePlane() { return new CFastPlane(m_display); }

bool CFastPlaneFactory::PrepareLoad(const std::string& fileName, bool forLife)
{
    if (fileName == kNotDefined)
        return false;
    // The display a plane of this factory would load for (see CFastPlane::GetDraw).
    IPlaneDisplay* display = m_display;
    if (!display && !CFastDrawRegistry::IsAbsent())
        display = CFastDrawRegistry::GetCurrent();
    // Has to arrive at the same layout as InnerLoad, through the same LoadTypeFor, so that the
    // picture prepared is the one a plane will ask for.
    const SurfaceType type = DisplayTypeOf(display);
    if (type == SurfaceNone)
        return false;
    return CPictureStore::Instance().Request(fileName, LoadTypeFor(type),
                                             forLife ? CPictureStore::Hold::UntilTaken : CPictureStore::Hold::Limited);
}

} // namespace orvascoEngine
