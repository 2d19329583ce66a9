// Fuzzes the BMP and oxa readers: the first byte picks the file's extension (even: ".oxa",
// odd: ".bmp") and the layout of the surface written into; the rest is the file image. Every
// accepted picture is written straight into surface memory of its size or rendered onto a
// 24-bit DIB surface, as a plane's load does. An input that no reader takes past its signature
// is rejected (-1): it teaches the fuzzer nothing, and the replay fails on a seed that does that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/files/data_file.h"

namespace {

using namespace orvascoEngine;

// A data file over the fuzzer's bytes under a chosen name.
class FuzzFile : public CDataFile {
public:
    FuzzFile(std::string name, const std::uint8_t* data, std::uint32_t size)
        : m_fuzzName(std::move(name)), m_data(data), m_size(size)
    {
    }
    const std::string& GetName() const override { return m_fuzzName; }
    std::string GetExtension() const override { return GetFileExtension(m_fuzzName); }
    const std::uint8_t* GetData() const override { return m_data; }
    std::uint32_t GetSize() const override { return m_size; }

private:
    std::string m_fuzzName;
    const std::uint8_t* m_data;
    std::uint32_t m_size;
};

// Whether one of the readers gets past its signature with this file under this name: BMP
// whatever the name, oxa only as .oxa, PNG, GIF and JPEG by their content.
bool ReachesAReader(const std::vector<std::uint8_t>& image, bool oxaName)
{
    auto startsWith = [&](std::initializer_list<std::uint8_t> sig) {
        return image.size() >= sig.size() && std::equal(sig.begin(), sig.end(), image.begin());
    };
    return startsWith({'B', 'M'}) || (oxaName && startsWith({'o', 'x', 'a', 0})) ||
           startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) || startsWith({'G', 'I', 'F', '8', '7', 'a'}) ||
           startsWith({'G', 'I', 'F', '8', '9', 'a'}) || startsWith({0xFF, 0xD8, 0xFF});
}

const SurfaceType kLayouts[] = {XRGB8888, RGB565, RGB555, ARGB8888, ARGB4565, RGB888, BGR888, ABGR8888};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 24))
        return 0;
    std::uint8_t selector = data[0];
    // The file image is copied so that a read past its end is caught.
    std::vector<std::uint8_t> image(data + 1, data + size);
    if (!ReachesAReader(image, (selector & 1) == 0))
        return -1;
    FuzzFile file(selector & 1 ? "fuzz.bmp" : "fuzz.oxa", image.data(), static_cast<std::uint32_t>(image.size()));
    CImageLoader loader;
    if (loader.Load(file) != 0)
        return 0;
    int w = 0, h = 0;
    if (loader.GetSize(&w, &h) != 0)
        return 0;
    // Large pictures are fine to refuse here; the readers' bounds are what is fuzzed.
    if (static_cast<std::uint64_t>(w) * h > (1u << 20))
        return 0;
    SurfaceType type = kLayouts[(selector >> 1) % (sizeof kLayouts / sizeof kLayouts[0])];
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * GetSurfaceCellBytes(type));
    CSurfaceInfo surface;
    Size sz{w, h};
    surface.Init(pixels.data(), w * GetSurfaceCellBytes(type), &sz, type);
    surface.Lock();
    int written = loader.WriteToSurface(&surface);
    surface.Unlock();
    if (written != 0) {
        CDibSurface dib;
        if (dib.CreateDib(w, h, 24, false) == 0)
            loader.Render(dib.GetDC());
    }
    return 0;
}
