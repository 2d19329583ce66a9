// Image files: decoding a data file's image into surface memory, and writing surface memory
// out as a 24-bit BMP file or as an oxa file (the engine's own format).
//
// Use: planes and DIB surfaces call IPlaneSurface::LoadImageFile / CDibSurface::LoadImageFile,
// which read the file with CDataFile, get a loader from CImageLoaderFactory::CreateLoader and
// write the picture straight into the surface (uncompressed 16- and 24-bit BMP, oxa) or render
// it onto a 24-bit DIB surface's device context (every other picture). SaveSurfaceBmp and
// SaveSurfaceOxa store a rectangle of any surface.
//
// Image files are untrusted: every header field is checked against the file before a byte
// is written, and a bad file is refused with a result code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/draw/geometry.h"
#include "engine/draw/surface_info.h"

namespace platform {
class ImagePlugin;
struct DecodedImage;
}

namespace orvascoEngine {

class IDataFile;
class CDeviceContext;

// Largest width or height, and largest number of pixels, of a picture the engine loads: a
// header cannot make it set aside more than 64 MiB before the pixels are checked.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 24;
// Largest picture file read: twice the 4-byte pixels of the largest picture loaded, so every
// picture the loaders take fits whatever its format adds, while a file far beyond any picture
// (a huge or sparse file under a picture's name) is refused, with a log line, before it is
// read: reading it whole would hold the game thread for seconds and gigabytes.
inline constexpr std::uint64_t kMaxPictureFileBytes = 2 * 4 * static_cast<std::uint64_t>(kMaxImagePixels);

// --- oxa: 24-byte header ("oxa\0", width, height, compressed, raw size, stored size), then the
// stored data: width x height ARGB8888 pixels from the top row, plain or LZSS-compressed.
inline constexpr std::uint32_t kOxaHeaderSize = 24;

struct OxaHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t compressed = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t storedSize = 0;
};

// Reads and checks an oxa header: 0 good; 1 shorter than the header; 2 no oxa magic; 3 a
// size that does not fit (width or height outside 1..kMaxImageSide, more than kMaxImagePixels
// pixels, raw size other than
// width x height x 4, stored data past the end of the file, an unknown compression mark, or
// plain data whose stored size is not the raw size).
int ReadOxaHeader(const std::uint8_t* data, std::uint32_t size, OxaHeader* out);

// --- BMP: the file header (14 bytes) and the information header's fields that are read.
inline constexpr std::uint32_t kBmpHeaderSize = 54;

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored from the top
    int bpp = 0;
    std::uint32_t compression = 0;
};

// Reads the fields of a file that begins with "BM" and holds at least 54 bytes; false otherwise.
bool ReadBmpHeader(const std::uint8_t* data, std::uint32_t size, BmpHeader* out);

// One palette entry of BuildLogPalette.
struct LogPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};
inline constexpr std::uint8_t kPaletteReserved = 0x01;
inline constexpr std::uint8_t kPaletteExplicit = 0x02;
inline constexpr std::uint8_t kPaletteNoCollapse = 0x04;

class IImageLoader {
public:
    virtual int Load(const IDataFile& file) = 0;
    virtual int GetSize(int* width, int* height) = 0;
    virtual bool HasAlpha() const = 0;
    virtual int Render(CDeviceContext* dc) = 0;
    virtual int WriteToSurface(CSurfaceInfo* surface) = 0;
    virtual void Release() = 0;
    virtual int BuildLogPalette(LogPaletteEntry* entries) = 0;
    virtual ~IImageLoader() = default;
};

// Holds one decoded picture of a data file; the file must outlive the loader's use of it,
// since the file image is read in place.
class CImageLoader : public IImageLoader {
public:
    CImageLoader();
    ~CImageLoader() override;
    CImageLoader(const CImageLoader&) = delete;
    CImageLoader& operator=(const CImageLoader&) = delete;

    // Tries BMP, oxa (by the extension "oxa", any case), the platform's picture decoder, then
    // the image plug-in for the extension. 0 accepted, 1 refused by all.
    int Load(const IDataFile& file) override;
    // Load without the image plug-ins, with the readers that log nothing and may run on any
    // thread: 0 accepted, 1 refused by them.
    int LoadBuiltIn(const IDataFile& file);
    // 0 with the picture's size; 1 when nothing is loaded or the size is unusable (a side
    // outside 1..kMaxImageSide, more than kMaxImagePixels pixels).
    int GetSize(int* width, int* height) override;
    bool HasAlpha() const override { return m_hasAlpha || m_decodedAlpha; }
    // Draws the picture at (0, 0) of the context: 0 drawn, 1 not.
    int Render(CDeviceContext* dc) override;
    // Writes the picture into locked surface memory of the picture's size: 0 written; -1 not
    // writable straight (plug-in pictures, decoded ones into memory without alpha, nothing
    // loaded); 2 a compressed BMP; 3 a
    // BMP of another depth, a BMP whose rows lie outside the file, an oxa image whose data
    // does not decode, or a surface of another size or a layout the rows cannot convert to.
    int WriteToSurface(CSurfaceInfo* surface) override;
    void Release() override;
    // 256 entries: 0 done, 1 no BMP loaded, 2 more than 8 bits per pixel.
    int BuildLogPalette(LogPaletteEntry* entries) override;

    // Readers, in the order Load tries them.
    int ReadBmp();
    int ReadOxa();
    int ReadDecodedPicture();
    int LoadWithPlugin();

private:
    int WriteBmpToSurface(CSurfaceInfo* surface);
    int WriteOxaToSurface(CSurfaceInfo* surface);
    void FreePluginMemory();
    const std::uint8_t* Data() const;
    std::uint32_t DataSize() const;

    // BMP: the file image and its header, or null.
    const std::uint8_t* m_bmpFile = nullptr;
    BmpHeader m_bmp;
    // oxa, and the plug-in "png" case: alpha and the size.
    bool m_hasAlpha = false;
    int m_width = 0;
    int m_height = 0;
    OxaHeader m_oxa;
    // A picture the platform's decoder read at load time, and whether it is a PNG with pixels
    // that are not opaque (a picture with alpha, as the plug-in's PNG was).
    std::unique_ptr<platform::DecodedImage> m_decoded;
    bool m_decodedAlpha = false;
    // Plug-in and the two blocks its GetPicture handed out.
    std::unique_ptr<platform::ImagePlugin> m_plugin;
    void* m_pluginInfo = nullptr;
    void* m_pluginBits = nullptr;
    const IDataFile* m_file = nullptr;
};

class IImageLoaderFactory {
public:
    virtual ref_ptr<IImageLoader> CreateImageLoader() = 0;
    virtual ~IImageLoaderFactory() = default;
};

class CImageLoaderFactory : public IImageLoaderFactory {
public:
    ref_ptr<IImageLoader> CreateImageLoader() override;
    // A new loader from the global factory, or an empty reference when it makes none.
    static ref_ptr<IImageLoader> CreateLoader();
    // The global factory (a CImageLoaderFactory unless replaced).
    static ref_ptr<IImageLoaderFactory> GetFactory();
    static void SetFactory(const ref_ptr<IImageLoaderFactory>& factory);
};

// Writes a loaded picture into memory of its size that memoryFor gives (in the layout type, or
// its alpha layout for a picture with alpha; null when it has none): straight where the loader
// can, else rendered onto a 24-bit DIB and copied over. 0; -3 no size or no memory (or it cannot
// be locked); -4 no DIB; -5 rendering failed; otherwise the copy's answer. A plane's own load
// and the picture store's worker both write through it, so both give the same pixels.
int WriteLoadedPicture(IImageLoader& loader, SurfaceType type,
                       const std::function<CSurfaceInfo*(int width, int height, SurfaceType type)>& memoryFor);
// How many pictures WriteLoadedPicture wrote on the calling thread.
int PicturesWrittenOnThisThread();

// Writes a rectangle (null = whole surface, cut to it) of unlocked surface memory as a 24-bit
// BMP file with CDataFile::Write: -1 empty rectangle or no memory; 4 a layout that cannot be
// stored; otherwise the write's result (0 success).
int SaveSurfaceBmp(CSurfaceInfo& surface, const std::string& fileName, const Rect* rect);
// The same as an oxa file, LZSS-compressed when compress is set and the coder shrinks it.
int SaveSurfaceOxa(CSurfaceInfo& surface, const std::string& fileName, const Rect* rect, bool compress);

} // namespace orvascoEngine
