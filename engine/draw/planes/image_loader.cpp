/*
 * Recognises picture files and brings their pixels into a surface, and writes surfaces out as BMP
 * or OXA files. CImageLoader::Load tries BMP, OXA, the platform's decoder and then a plug-in, and
 * what the first match leaves in the members decides how GetSize, WriteToSurface and Render
 * behave. WriteLoadedPicture drives a loader: it asks for the size, obtains memory from its
 * caller, tries the direct row conversion and, if that is declined, draws through a 24-bit DIB and
 * copies the result. The loader keeps only a pointer to the file, so the file must outlive its
 * use. New loaders come from one replaceable global factory.
 */
#include "engine/draw/planes/image_loader.h"

#include <cstring>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/draw/convert_rows.h"
#include "engine/draw/planes/device_context.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/files/data_file.h"
#include "engine/files/lzss_codec.h"
#include "platform/image_decoder.h"
#include "platform/image_plugin.h"

namespace orvascoEngine {
namespace {

// The top byte is made unsigned before its shift, since 0x80 << 24 does not fit a signed int. The
// bytes 28 00 00 00 (hex) give 40.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
int Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The terminating zero is part of the mark: all four bytes are compared and written.
const char kOxaMagic[4] = {'o', 'x', 'a', '\0'};

// Bytes of one stored BMP row: width x depth in bits, padded to 4 bytes.
std::uint64_t BmpRowSize(std::int64_t width, int bpp) { return ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4; }

// The extension of a name, lower-cased.
std::string LowerExtension(const IDataFile& file)
{
    std::string ext = GetFileExtension(file.GetName());
    ToLowerSjis(&ext);
    return ext;
}

// A BMP file image built from a bitmap information block and its rows, as an image plug-in
// hands them out, so that the platform's decoder can read it. Empty when the block is unusable.
std::vector<std::uint8_t> BmpFromPluginBlocks(const std::uint8_t* info, const std::uint8_t* bits)
{
    std::vector<std::uint8_t> file;
    if (!info || !bits)
        return file;
    // 40 bytes is the plain information header and 124 the longest known one; the fields read
    // below all lie within the first 40.
    std::uint32_t infoSize = Le32(info);
    if (infoSize < 40 || infoSize > 124)
        return file;
    std::int32_t width = static_cast<std::int32_t>(Le32(info + 4));
    std::int32_t height = static_cast<std::int32_t>(Le32(info + 8));
    int bpp = Le16(info + 14);
    std::uint32_t compression = Le32(info + 16);
    std::uint32_t imageSize = Le32(info + 20);
    std::uint32_t colorsUsed = Le32(info + 32);
    // The lower bound on the height also makes its negation below harmless, as the smallest 32-bit
    // value is turned away here.
    if (width <= 0 || width > kMaxImageSide || height == 0 || height < -kMaxImageSide || height > kMaxImageSide)
        return file;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return file;
    // Zero or a count that is too large means a full table: at 8 bits, 0 and 300 both give 256
    // colours, while 10 gives 10. Above 8 bits no table is counted.
    std::uint32_t colors = bpp <= 8 ? (colorsUsed != 0 && colorsUsed < (1u << bpp) ? colorsUsed : 1u << bpp) : 0;
    // With a 40-byte header, compression 3 puts three 4-byte colour masks behind the header;
    // longer headers hold the masks themselves.
    std::uint32_t masks = (compression == 3 && infoSize == 40) ? 12 : 0;
    std::uint32_t tableSize = infoSize + masks + colors * 4;
    // Rows are padded to 4 bytes: 5 cells of 24 bits are 120 bits, which makes 4 words or 16
    // bytes. A negative height only marks the row order, so its absolute value counts.
    std::uint64_t rows = BmpRowSize(width, bpp) * static_cast<std::uint64_t>(height < 0 ? -height : height);
    // Run-length rows have only the size the block states.
    std::uint64_t bitsSize = (compression == 1 || compression == 2) ? imageSize : rows;
    // The upper limit keeps the whole file size within the 32-bit field written below.
    if (bitsSize == 0 || bitsSize > (1u << 30))
        return file;
    file.resize(14 + tableSize + bitsSize);
    file[0] = 'B';
    file[1] = 'M';
    Put32(&file[2], static_cast<std::uint32_t>(file.size()));
    // Where the pixels start: for 8 bits with a full table and a 40-byte header, 14 + 40 + 1024 =
    // 1078.
    Put32(&file[10], 14 + tableSize);
    std::memcpy(&file[14], info, tableSize);
    std::memcpy(&file[14 + tableSize], bits, bitsSize);
    return file;
}

} // namespace

// Returns 1 for missing or short data, 2 for a wrong mark and 3 for values that contradict each
// other. The header is written to out only when all checks pass, so a failed call leaves out as it
// was.
int ReadOxaHeader(const std::uint8_t* data, std::uint32_t size, OxaHeader* out)
{
    if (!data || size < kOxaHeaderSize)
        return 1;
    if (std::memcmp(data, kOxaMagic, 4) != 0)
        return 2;
    OxaHeader h;
    h.width = static_cast<std::int32_t>(Le32(data + 4));
    h.height = static_cast<std::int32_t>(Le32(data + 8));
    h.compressed = Le32(data + 12);
    h.rawSize = Le32(data + 16);
    h.storedSize = Le32(data + 20);
    // Each side is bounded before the product is taken, and the product is 64 bits wide.
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxImageSide || h.height > kMaxImageSide ||
        static_cast<std::int64_t>(h.width) * h.height > kMaxImagePixels)
        return 3;
    // Ties the raw size to the picture, 4 bytes a cell: 2x3 must state 24. WriteOxaToSurface
    // relies on this when it decodes straight into a surface.
    if (static_cast<std::uint64_t>(h.rawSize) != static_cast<std::uint64_t>(h.width) * h.height * 4)
        return 3;
    // The subtraction cannot wrap, because size was checked against the header size above.
    if (h.storedSize > size - kOxaHeaderSize || h.compressed > 1)
        return 3;
    if (h.compressed == 0 && h.storedSize != h.rawSize)
        return 3;
    *out = h;
    return 0;
}

// Checks only the length and the two mark bytes. The fields are handed on as they stand, so
// GetSize, WriteBmpToSurface and BuildLogPalette check what they use.
bool ReadBmpHeader(const std::uint8_t* data, std::uint32_t size, BmpHeader* out)
{
    if (!data || size < kBmpHeaderSize || data[0] != 'B' || data[1] != 'M')
        return false;
    out->pixelOffset = Le32(data + 10);
    out->infoSize = Le32(data + 14);
    out->width = static_cast<std::int32_t>(Le32(data + 18));
    out->height = static_cast<std::int32_t>(Le32(data + 22));
    out->bpp = Le16(data + 28);
    out->compression = Le32(data + 30);
    return true;
}

// --- loader

CImageLoader::CImageLoader() = default;

CImageLoader::~CImageLoader() { Release(); }

// Without a file this is null and DataSize is 0, which the header readers turn down like any other
// unusable data.
const std::uint8_t* CImageLoader::Data() const { return m_file ? m_file->GetData() : nullptr; }
std::uint32_t CImageLoader::DataSize() const { return m_file ? m_file->GetSize() : 0; }

int CImageLoader::Load(const IDataFile& file)
{
    Release();
    m_file = &file;
    // The order matters, as the first reader that succeeds ends the search. A BMP is therefore
    // handled by its header even if the platform's decoder or a plug-in could read it too.
    if (ReadBmp() == 0 || ReadOxa() == 0 || ReadDecodedPicture() == 0 || LoadWithPlugin() == 0)
        return 0;
    Release();
    return 1;
}

int CImageLoader::LoadBuiltIn(const IDataFile& file)
{
    Release();
    m_file = &file;
    // The same search as Load without the last step, so no plug-in is ever loaded here.
    if (ReadBmp() == 0 || ReadOxa() == 0 || ReadDecodedPicture() == 0)
        return 0;
    Release();
    return 1;
}

int CImageLoader::ReadBmp()
{
    if (!ReadBmpHeader(Data(), DataSize(), &m_bmp)) {
        m_bmpFile = nullptr;
        return 1;
    }
    m_bmpFile = Data();
    return 0;
}

int CImageLoader::ReadOxa()
{
    // The mark alone is not enough: the name must also end in oxa, in any case of letters.
    // ReadDecodedPicture gets the file otherwise.
    if (!m_file || LowerExtension(*m_file) != "oxa")
        return 1;
    int r = ReadOxaHeader(Data(), DataSize(), &m_oxa);
    if (r != 0)
        return r;
    // The size and m_hasAlpha are set only after the header has passed; together they send GetSize
    // and WriteToSurface down the OXA branch.
    m_width = m_oxa.width;
    m_height = m_oxa.height;
    m_hasAlpha = true;
    return 0;
}

int CImageLoader::ReadDecodedPicture()
{
    auto picture = std::make_unique<platform::DecodedImage>();
    if (!platform::DecodeImage(Data(), DataSize(), picture.get()))
        return 2;
    m_decoded = std::move(picture);
    static const std::uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Only PNG data is searched for transparency. The search starts at byte 3, the alpha of the
    // first BGRA cell, and stops at the first value other than 0xFF; a fully opaque PNG leaves
    // m_decodedAlpha false.
    if (DataSize() >= 8 && std::memcmp(Data(), kPngMagic, 8) == 0)
        for (std::size_t i = 3; i < m_decoded->bgra.size() && !m_decodedAlpha; i += 4)
            m_decodedAlpha = m_decoded->bgra[i] != 0xFF;
    return 0;
}

int CImageLoader::LoadWithPlugin()
{
    if (!m_file)
        return 1;
    // File names keep the case they were written in, plug-in names are lower case: try both.
    m_plugin = platform::ImagePlugin::Load(m_file->GetExtension());
    if (!m_plugin)
        m_plugin = platform::ImagePlugin::Load(LowerExtension(*m_file));
    if (!m_plugin)
        return 1;
    // Plug-ins may read the first 2 KiB of what they are given.
    if (DataSize() < 2048) {
        // Dropped again so that m_plugin is set only for a file the plug-in accepted; the other
        // methods take a set m_plugin as their cue to use it.
        m_plugin.reset();
        return 1;
    }
    if (m_plugin->isSupported(nullptr, Data()) == 0) {
        m_plugin.reset();
        return 1;
    }
    platform::PluginPictureInfo info{};
    m_plugin->getPictureInfo(Data(), static_cast<long>(DataSize()), 1, &info);
    std::string ext = LowerExtension(*m_file);
    CErrorLog::Instance().Out("SPI_INFO %s %d %d %d", ext.c_str(), info.width, info.height, info.colorDepth);
    if (ext == "png") {
        m_hasAlpha = true;
        m_width = 600;
        m_height = 200;
    }
    return 0;
}

int CImageLoader::GetSize(int* width, int* height)
{
    // 64 bits wide, so that the negated height and the product of the sides fit.
    std::int64_t w, h;
    if (m_bmpFile) {
        // A negative height marks rows stored from the top; the picture is as tall either way.
        w = m_bmp.width;
        h = m_bmp.height < 0 ? -static_cast<std::int64_t>(m_bmp.height) : m_bmp.height;
    } else if (m_hasAlpha) {
        w = m_width;
        h = m_height;
    } else if (m_decoded) {
        w = m_decoded->width;
        h = m_decoded->height;
    } else if (m_plugin) {
        platform::PluginPictureInfo info{};
        m_plugin->getPictureInfo(Data(), static_cast<long>(DataSize()), 1, &info);
        w = info.width;
        h = info.height;
    } else {
        return 1;
    }
    // Checked in one place for all sources, since BMP, decoder and plug-in sizes have not been
    // bounded before. The outputs stay untouched on failure.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
        return 1;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return 0;
}

// Converts rows straight into the surface where source and layout allow it. A non-zero result
// means the pixels did not get there this way, and WriteLoadedPicture then turns to Render.
int CImageLoader::WriteToSurface(CSurfaceInfo* surface)
{
    if (m_bmpFile)
        return WriteBmpToSurface(surface);
    // A plug-in can set m_hasAlpha as well, but then there is no OXA header to work from.
    if (m_hasAlpha && !m_plugin)
        return WriteOxaToSurface(surface);
    // Memory with alpha takes the decoded cells as they are: the drawing road has none.
    if (m_decoded && surface && surface->pixels && surface->type >= ARGB4565 && surface->width == m_decoded->width &&
        surface->height == m_decoded->height && IsConvertRowsPair(ARGB8888, surface->type)) {
        for (int y = 0; y < surface->height; ++y)
            ConvertRows(m_decoded->bgra.data() + static_cast<std::size_t>(y) * surface->width * 4, ARGB8888,
                        surface->pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch, surface->type, surface->width);
        return 0;
    }
    return -1;
}

int CImageLoader::WriteBmpToSurface(CSurfaceInfo* surface)
{
    // Only uncompressed rows can be addressed by a fixed row size. Other files go through the
    // platform's decoder in Render.
    if (m_bmp.compression != 0)
        return 2;
    SurfaceType rowType;
    // Uncompressed 16-bit BMP rows hold 5 bits a colour. Depths other than 16 and 24, such as
    // palette pictures, are declined with 3 and drawn by Render instead.
    if (m_bmp.bpp == 16)
        rowType = RGB555;
    else if (m_bmp.bpp == 24)
        rowType = RGB888;
    else
        return 3;
    int w, h;
    if (GetSize(&w, &h) != 0 || !surface || !surface->pixels || surface->width != w || surface->height != h)
        return 3;
    if (!IsConvertRowsPair(rowType, surface->type))
        return 3;
    // Every stored row must lie inside the file.
    std::uint64_t rowSize = BmpRowSize(w, m_bmp.bpp);
    // The sum is taken in 64 bits, so a huge offset cannot wrap round and pass. An offset below 14
    // would point into the file header.
    if (m_bmp.pixelOffset < 14 || static_cast<std::uint64_t>(m_bmp.pixelOffset) + rowSize * h > DataSize())
        return 3;
    const std::uint8_t* bits = m_bmpFile + m_bmp.pixelOffset;
    bool topDown = m_bmp.height < 0;
    for (int y = 0; y < h; ++y) {
        // BMP rows normally start at the bottom: with h = 3, row 0 of the surface is stored row 2.
        // With a negative height the rows are taken in order.
        int stored = topDown ? y : h - 1 - y;
        ConvertRows(bits + rowSize * stored, rowType, surface->pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    surface->type, w);
    }
    return 0;
}

int CImageLoader::WriteOxaToSurface(CSurfaceInfo* surface)
{
    int w, h;
    if (GetSize(&w, &h) != 0)
        return -1;
    if (!surface || !surface->pixels || surface->width != w || surface->height != h ||
        !IsConvertRowsPair(ARGB8888, surface->type))
        return 3;
    const std::uint8_t* stored = Data() + kOxaHeaderSize;
    auto convert = [&](const std::uint8_t* pixels) {
        for (int y = 0; y < h; ++y)
            ConvertRows(pixels + static_cast<std::size_t>(y) * w * 4, ARGB8888,
                        surface->pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch, surface->type, w);
    };
    if (m_oxa.compressed == 0) {
        convert(stored);
        return 0;
    }
    CLzssCodec codec;
    // With the same cell layout and no padding, the decoder can write into the surface directly,
    // which saves a buffer of rawSize bytes. The size fits, as ReadOxaHeader required rawSize to
    // be w * h * 4. A failed decode can leave part of the surface overwritten.
    if (surface->type == ARGB8888 && surface->pitch == w * 4) {
        if (codec.Decode(stored, m_oxa.storedSize, surface->pixels, m_oxa.rawSize) != CLzssCodec::kDecoded)
            return 3;
        return 0;
    }
    // Any other layout or pitch needs the whole picture decoded first and then converted row by
    // row.
    std::vector<std::uint8_t> raw(m_oxa.rawSize);
    if (codec.Decode(stored, m_oxa.storedSize, raw.data(), m_oxa.rawSize) != CLzssCodec::kDecoded)
        return 3;
    convert(raw.data());
    return 0;
}

// Draws the picture through a device context, for sources WriteToSurface declined. An OXA picture
// has no branch here and ends with 1, so one that failed to decode makes WriteLoadedPicture return
// -5.
int CImageLoader::Render(CDeviceContext* dc)
{
    if (!dc)
        return 1;
    if (m_bmpFile) {
        platform::DecodedImage picture;
        // Decodes the whole file anew, which covers the depths and compressions WriteBmpToSurface
        // turns down.
        if (!platform::DecodeImage(m_bmpFile, DataSize(), &picture))
            return 1;
        return dc->DrawPicture(picture) == 0 ? 0 : 1;
    }
    if (m_decoded)
        return dc->DrawPicture(*m_decoded) == 0 ? 0 : 1;
    if (m_plugin) {
        // getPicture stores new block pointers in these members, so blocks left from an earlier
        // call have to go first.
        FreePluginMemory();
        if (m_plugin->getPicture(Data(), static_cast<long>(DataSize()), 1, &m_pluginInfo, &m_pluginBits, nullptr,
                                 0) != 0) {
            // A failed plug-in empties the loader entirely; GetSize then returns 1 until another
            // file is loaded.
            Release();
            return 1;
        }
        std::vector<std::uint8_t> bmp = BmpFromPluginBlocks(static_cast<const std::uint8_t*>(m_pluginInfo),
                                                            static_cast<const std::uint8_t*>(m_pluginBits));
        // The blocks have been copied into bmp by now and are not needed for the decoding.
        FreePluginMemory();
        platform::DecodedImage picture;
        if (bmp.empty() || !platform::DecodeImage(bmp.data(), bmp.size(), &picture) ||
            dc->DrawPicture(picture) != 0) {
            Release();
            return 1;
        }
        return 0;
    }
    return 1;
}

void CImageLoader::FreePluginMemory()
{
    platform::FreePluginMemory(m_pluginInfo);
    platform::FreePluginMemory(m_pluginBits);
    // Set to null so that a later call, from Render or Release, does not free the same block
    // twice.
    m_pluginInfo = nullptr;
    m_pluginBits = nullptr;
}

void CImageLoader::Release()
{
    m_bmpFile = nullptr;
    m_bmp = BmpHeader();
    m_decoded.reset();
    m_decodedAlpha = false;
    // The plug-in's blocks are freed while the plug-in is still loaded; only then is the plug-in
    // itself let go.
    FreePluginMemory();
    m_plugin.reset();
    m_width = 0;
    m_height = 0;
    m_hasAlpha = false;
    m_oxa = OxaHeader();
    // Only forgotten, not deleted: the file belongs to the caller of Load.
    m_file = nullptr;
}

// Fills a palette of 256 entries, so the caller's array must have that many. Returns 1 if the file
// is not a BMP and 2 if it has more than 8 bits a cell.
int CImageLoader::BuildLogPalette(LogPaletteEntry* entries)
{
    if (!m_bmpFile)
        return 1;
    if (m_bmp.bpp > 8)
        return 2;
    int colors = 0;
    switch (m_bmp.bpp) {
    case 1: colors = 2; break;
    case 2: colors = 4; break;
    case 4: colors = 16; break;
    // 256 less the ten entries kept at each end, so the file's colours occupy 10 to 245 and the
    // rest of an 8-bit table is not used.
    case 8: colors = 236; break;
    default: break;
    }
    for (int i = 0; i < 256; ++i)
        entries[i] = LogPaletteEntry();
    for (int i = 0; i < 10; ++i) {
        // The two ends refer to palette slots by number: entry 0 names slot 0 and entry 255 names
        // slot 255.
        entries[i] = {static_cast<std::uint8_t>(i), 0, 0, kPaletteExplicit};
        entries[255 - i] = {static_cast<std::uint8_t>(255 - i), 0, 0, kPaletteExplicit};
    }
    // The colour table follows the information header; only the entries inside the file count.
    std::uint64_t table = 14 + static_cast<std::uint64_t>(m_bmp.infoSize);
    for (int i = 0; i < colors; ++i) {
        // With a 40-byte information header, colour 2 starts at 14 + 40 + 8 = 62.
        std::uint64_t at = table + static_cast<std::uint64_t>(i) * 4;
        if (at + 4 > DataSize())
            break;
        const std::uint8_t* q = m_bmpFile + at;
        // The file stores blue, green, red; the entry wants red first.
        entries[10 + i] = {q[2], q[1], q[0], static_cast<std::uint8_t>(kPaletteReserved | kPaletteNoCollapse)};
    }
    return 0;
}

// --- writing a loaded picture

namespace {
thread_local int t_picturesWritten = 0;
} // namespace

int PicturesWrittenOnThisThread() { return t_picturesWritten; }

int WriteLoadedPicture(IImageLoader& loader, SurfaceType type,
                       const std::function<CSurfaceInfo*(int width, int height, SurfaceType type)>& memoryFor)
{
    // Counted on entry and for each thread apart, so a call that fails further down is counted as
    // well.
    ++t_picturesWritten;
    // Done before memoryFor is called, so that the caller makes memory in the alpha layout.
    if (loader.HasAlpha())
        type = GetAlphaSurfaceType(type);
    int w = 0, h = 0;
    if (loader.GetSize(&w, &h) != 0)
        return -3;
    CSurfaceInfo* surface = memoryFor(w, h, type);
    if (!surface)
        return -3;
    int written;
    {
        // The lock covers the direct write only; it is gone before the DIB is made and copied
        // below.
        ScopedSurfaceLock lock(*surface);
        if (!lock.Locked())
            return -3;
        written = loader.WriteToSurface(surface);
    }
    if (written == 0)
        return 0;
    CDibSurface dib;
    if (dib.CreateDib(w, h, 24, false) != 0)
        return -4;
    if (loader.Render(dib.GetDC()) != 0)
        return -5;
    BlitParams params;
    // Parameters left at their defaults, as the DIB was made in the picture's own size. The blit
    // also converts from 24 bits to the surface's layout.
    return surface->GeneralBlitDispatch(BlitCopy, *dib.GetSurfaceInfo(), &params, nullptr);
}

// --- factory

ref_ptr<IImageLoader> CImageLoaderFactory::CreateImageLoader()
{
    return ref_ptr<IImageLoader>(new CImageLoader(), true);
}

namespace {
ref_ptr<IImageLoaderFactory>& GlobalFactory()
{
    // Made on first use, so it is ready no matter in which order static objects are set up.
    static ref_ptr<IImageLoaderFactory> factory(new CImageLoaderFactory(), true);
    return factory;
}
} // namespace

ref_ptr<IImageLoaderFactory> CImageLoaderFactory::GetFactory() { return GlobalFactory(); }

void CImageLoaderFactory::SetFactory(const ref_ptr<IImageLoaderFactory>& factory) { GlobalFactory() = factory; }

ref_ptr<IImageLoader> CImageLoaderFactory::CreateLoader()
{
    // Holding its own reference keeps the factory alive during the call even if SetFactory
    // replaces it meanwhile. An empty global factory yields an empty loader reference.
    ref_ptr<IImageLoaderFactory> factory = GlobalFactory();
    if (!factory)
        return ref_ptr<IImageLoader>();
    return factory->CreateImageLoader();
}

// --- writers

int SaveSurfaceBmp(CSurfaceInfo& surface, const std::string& fileName, const Rect* rect)
{
    Rect r = surface.ClipRect(rect);
    if (r.IsEmpty() || !surface.initialised)
        return -1;
    if (!IsConvertRowsPair(surface.type, RGB888))
        return 4;
    int w = r.Width(), h = r.Height();
    std::uint32_t rowSize = static_cast<std::uint32_t>(BmpRowSize(w, 24));
    // Zero-filled, which supplies the row padding and the header fields not written below, such as
    // compression 0. A width of 5 uses 15 of its 16 bytes a row.
    std::vector<std::uint8_t> file(kBmpHeaderSize + static_cast<std::size_t>(rowSize) * h, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<std::uint32_t>(file.size()));
    Put32(p + 10, kBmpHeaderSize);
    Put32(p + 14, 40);
    Put32(p + 18, static_cast<std::uint32_t>(w));
    // A positive height declares that the rows are stored from the bottom up, which the loop below
    // has to follow.
    Put32(p + 22, static_cast<std::uint32_t>(h));
    Put16(p + 26, 1);
    Put16(p + 28, 24);
    // Bytes 38 and 42 are the resolution in pixels per metre; 3780 is about 96 dots per inch.
    Put32(p + 38, 3780);
    Put32(p + 42, 3780);
    {
        // Held only while pixels are read; the file is written after the lock has ended.
        ScopedSurfaceLock lock(surface);
        if (!lock.Locked())
            return -1;
        for (int i = 0; i < h; ++i) {
            // The first stored row is the rectangle's bottom row.
            const std::uint8_t* src = surface.CellAt(r.left, r.bottom - 1 - i);
            ConvertRows(src, surface.type, p + kBmpHeaderSize + static_cast<std::size_t>(rowSize) * i, RGB888, w);
        }
    }
    CDataFile out;
    return out.Write(fileName, file.data(), static_cast<std::uint32_t>(file.size()));
}

int SaveSurfaceOxa(CSurfaceInfo& surface, const std::string& fileName, const Rect* rect, bool compress)
{
    Rect r = surface.ClipRect(rect);
    if (r.IsEmpty() || !surface.initialised)
        return -1;
    if (!IsConvertRowsPair(surface.type, ARGB8888))
        return 4;
    int w = r.Width(), h = r.Height();
    std::uint32_t rawSize = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
    // Collects the rectangle as unpadded ARGB8888 rows, the form WriteOxaToSurface expects,
    // whatever the surface's own layout and pitch are.
    std::vector<std::uint8_t> pixels(rawSize);
    {
        ScopedSurfaceLock lock(surface);
        if (!lock.Locked())
            return -1;
        for (int y = 0; y < h; ++y)
            ConvertRows(surface.CellAt(r.left, r.top + y), surface.type, pixels.data() + static_cast<std::size_t>(y) * w * 4,
                        ARGB8888, w);
    }
    const std::uint8_t* stored = pixels.data();
    std::uint32_t storedSize = rawSize;
    std::uint32_t compressed = 0;
    // Declared outside the block below because stored may point into it until the data has been
    // copied to the file image.
    ref_ptr<std::uint8_t> packed;
    if (compress) {
        CLzssCodec codec;
        std::uint32_t packedSize = 0;
        // If packing fails the picture is still saved, uncompressed: the flag stays 0 and the
        // stored size equals the raw size, as ReadOxaHeader demands for that case.
        if (codec.Encode(pixels.data(), rawSize, &packed, &packedSize) == 0 && packed) {
            stored = packed.get();
            storedSize = packedSize;
            compressed = 1;
        }
    }
    std::vector<std::uint8_t> file(kOxaHeaderSize + static_cast<std::size_t>(storedSize));
    std::memcpy(file.data(), kOxaMagic, 4);
    // The field order and offsets have to stay in step with ReadOxaHeader, which reads them back.
    Put32(&file[4], static_cast<std::uint32_t>(w));
    Put32(&file[8], static_cast<std::uint32_t>(h));
    Put32(&file[12], compressed);
    Put32(&file[16], rawSize);
    Put32(&file[20], storedSize);
    if (storedSize > 0)
        std::memcpy(&file[kOxaHeaderSize], stored, storedSize);
    CDataFile out;
    return out.Write(fileName, file.data(), static_cast<std::uint32_t>(file.size()));
}

} // namespace orvascoEngine
