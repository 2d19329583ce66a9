/*
 * Turns the bytes of a BMP, PNG, JPEG or GIF held in memory into a top-down picture of 4 bytes per
 * pixel in B, G, R, A order, with no padding between rows. DecodeImage picks the decoder from the
 * first bytes of the data. Each decoder reads the size from its header, passes it through
 * StartPicture, which checks it and sets the pixels aside, and then fills them in. Run-length
 * encoded BMPs are first rewritten as plain ones, so that one BMP reader serves both. Failure is
 * reported by false, and the caller's picture is replaced only after a whole decode has succeeded.
 */
#include "platform/image_decoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

namespace platform {
namespace {

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
// The top byte is made unsigned before its shift: as a promoted int, a value of 0x80 or more would
// land in the sign bit.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Whether a picture of that size may be decoded; checked before any pixel memory is set aside.
bool SizeAllowed(long long width, long long height)
{
    // The sides are tested before the product, so the area is only worked out for sides already
    // within the limit. Zero and negative sizes are refused here too, which lets callers pass
    // header values unchecked.
    return width > 0 && height > 0 && width <= kMaxDecodedSide && height <= kMaxDecodedSide &&
           width * height <= kMaxDecodedPixels;
}

// Sizes the output and clears it. The zero fill means fully transparent black, which the GIF
// decoder relies on for the parts of the screen its frame does not cover. On false nothing in out
// has changed.
bool StartPicture(long long width, long long height, DecodedImage* out)
{
    if (!SizeAllowed(width, height))
        return false;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->bgra.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return true;
}

// --- BMP ---

// Expands a run-length encoded 4- or 8-bit BMP into the plain form of the same depth. Every
// read and write is bounded; a bad stream ends the expansion where it is. Positions are 64-bit:
// a long file of runs without line ends moves far past any int.
bool ExpandRleBmp(const std::uint8_t* file, size_t size, std::vector<std::uint8_t>* out)
{
    // 54 is the 14-byte file header plus the 40-byte info header, so the fixed fields read below
    // lie inside the file.
    if (size < 54)
        return false;
    std::uint32_t headerSize = Le32(file + 14);
    std::uint32_t offset = Le32(file + 10);
    // The pixel data may not start inside the headers. As headerSize is first held to size - 14,
    // the sum 14 + headerSize cannot wrap.
    if (headerSize < 40 || headerSize > size - 14 || offset > size || offset < 14 + headerSize)
        return false;
    std::int32_t width = static_cast<std::int32_t>(Le32(file + 18));
    std::int32_t height = static_cast<std::int32_t>(Le32(file + 22));
    int bpp = static_cast<int>(Le16(file + 28));
    std::uint32_t compression = Le32(file + 30);
    bool rle8 = compression == 1 && bpp == 8;
    bool rle4 = compression == 2 && bpp == 4;
    // Run-length encoded rows are always stored bottom-up.
    if ((!rle8 && !rle4) || !SizeAllowed(width, height))
        return false;
    // Rows are padded to whole 4-byte units: 5 pixels at 4 bits are 20 bits, (20 + 31) / 32 = 1
    // unit, so 4 bytes.
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t pixelBytes = stride * static_cast<size_t>(height);
    // The headers and the colour table are copied as they are. The pixels start as index 0, which
    // is what those the stream skips or never reaches keep.
    out->assign(file, file + offset);
    out->resize(offset + pixelBytes, 0);
    Put32(out->data() + 2, static_cast<std::uint32_t>(out->size()));
    // Compression becomes 0, so DecodeBmp takes the result for an uncompressed picture; with the
    // old value it would refuse it.
    Put32(out->data() + 30, 0);
    Put32(out->data() + 34, static_cast<std::uint32_t>(pixelBytes));
    std::uint8_t* pixels = out->data() + offset;
    // Writes one index without checking it: callers must keep x inside the row and y below height.
    // At 4 bits the even x is the high half of its byte and the odd x the low half, and the other
    // half is preserved.
    auto put = [&](std::int64_t x, std::int64_t y, int index) {
        std::uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        if (rle8) {
            row[x] = static_cast<std::uint8_t>(index);
        } else {
            std::uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (index & 0x0F))
                        : static_cast<std::uint8_t>((b & 0x0F) | (index & 0x0F) << 4);
        }
    };
    size_t i = offset;
    std::int64_t x = 0, y = 0;
    // Each turn needs a two-byte code. The test on y also covers the jumps below, which may move y
    // past the last row before anything more is drawn.
    while (i + 1 < size && y < height) {
        int count = file[i], value = file[i + 1];
        i += 2;
        if (count > 0) {
            // Only the part of the run inside the row is drawn; the rest only moves x.
            std::int64_t visible = std::clamp<std::int64_t>(width - x, 0, count);
            // At 4 bits a run alternates the two halves of its value, starting with the high one:
            // count 3 with value 0x12 draws 1, 2, 1.
            for (std::int64_t k = 0; k < visible; ++k)
                put(x + k, y, rle8 ? value : (k & 1 ? value & 0x0F : value >> 4));
            x += count;
        } else if (value == 0) {
            // A zero count makes the second byte a command: 0 ends the row, 1 ends the picture, 2
            // moves the position by the next two bytes, and 3 or more gives that many literal
            // pixels.
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= size)
                break;
            x += file[i];
            y += file[i + 1];
            i += 2;
        } else {
            // Two 4-bit pixels share a byte, and an odd count takes one byte more: 5 pixels need
            // (5 + 1) / 2 = 3 bytes.
            size_t bytes = rle8 ? static_cast<size_t>(value) : (static_cast<size_t>(value) + 1) / 2;
            if (i + bytes > size)
                break;
            // Literal pixels right of the row are dropped like those of a run, but their bytes are
            // still stepped over below, so that the next code is read from the right place.
            std::int64_t visible = std::clamp<std::int64_t>(width - x, 0, value);
            for (std::int64_t k = 0; k < visible; ++k) {
                int index = rle8 ? file[i + k] : ((k & 1) ? file[i + k / 2] & 0x0F : file[i + k / 2] >> 4);
                put(x + k, y, index);
            }
            x += value;
            // Literal data is padded to an even length: 3 bytes of pixels move i by 4.
            i += (bytes + 1) & ~static_cast<size_t>(1);
        }
    }
    // A stream that broke off still counts as expanded; what was drawn up to there is shown.
    return true;
}

// One colour channel of a bit-field pixel, widened to 8 bits by repeating its bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m) {
            // For the mask 0x7C00 the shift is 10 and bits is 5. Masks wider than 8 bits are held
            // to 8, and Get drops the surplus low bits.
            shift = std::countr_zero(m);
            bits = std::min(std::popcount(m >> shift), 8);
        }
    }
    // Returns the channel's value in the pixel, or none when the picture has no such channel. That
    // early return is also needed for the loop below: with a zero mask bits is 0, and s would
    // never move.
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t none) const
    {
        if (!mask)
            return none;
        std::uint32_t v = (pixel & mask) >> shift;
        std::uint32_t full = std::popcount(mask >> shift);
        if (static_cast<int>(full) > bits)
            v >>= full - bits;
        std::uint32_t r = 0;
        // Copies of v are laid from the top bit down until 8 bits are filled. With 5 bits, v =
        // 10101 gives v << 3 = 10101000 and v >> 2 = 101, together 10101101. Full scale thus
        // becomes 255 and zero stays 0.
        for (int s = 8 - bits; s > -bits; s -= bits)
            r |= s >= 0 ? v << s : v >> -s;
        return static_cast<std::uint8_t>(r);
    }
};

// Uncompressed and bit-field BMPs of 1, 4, 8, 16, 24 and 32 bits, with the short (12-byte)
// header or any longer one. Every field is checked against the file before it is used.
bool DecodeBmp(const std::uint8_t* file, size_t size, DecodedImage* out)
{
    // 26 is the file header plus the shortest info header of 12 bytes, enough for the fields read
    // before the header's kind is known.
    if (size < 26)
        return false;
    const std::uint32_t offset = Le32(file + 10);
    const std::uint32_t infoSize = Le32(file + 14);
    long long width, height;
    int bpp;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    size_t paletteAt, paletteEntry;
    // The short header holds unsigned 16-bit sizes, so such a picture is never top-down, and its
    // colour table has 3-byte entries without a spare byte.
    if (infoSize == 12) {
        width = Le16(file + 18);
        height = Le16(file + 20);
        bpp = static_cast<int>(Le16(file + 24));
        paletteAt = 26;
        paletteEntry = 3;
    } else {
        // Needed before the longer header's fields are read. Holding infoSize to the file also
        // covers the alpha mask read further down, which lies in the header itself.
        if (size < 54 || infoSize < 40 || infoSize > size - 14)
            return false;
        width = static_cast<std::int32_t>(Le32(file + 18));
        height = static_cast<std::int32_t>(Le32(file + 22));
        bpp = static_cast<int>(Le16(file + 28));
        compression = Le32(file + 30);
        colorsUsed = Le32(file + 46);
        paletteAt = 14 + infoSize;
        paletteEntry = 4;
    }
    // A negative height marks rows stored from the top. It is turned positive in 64 bits, where
    // even the lowest 32-bit value has a positive counterpart, and before the size check, which
    // refuses negative values.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (!SizeAllowed(width, height) || offset > size)
        return false;

    // Bit fields: in the header when it is long enough, else right after the 40-byte header.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == 3) {
        if (bpp != 16 && bpp != 32)
            return false;
        if (size < 66)
            return false;
        if (infoSize == 40)
            paletteAt += 12;
        // Offset 54 is right for both layouts: it is just behind a 40-byte header, and in a longer
        // header it is where the masks are kept.
        for (int k = 0; k < 3; ++k)
            masks[k] = Le32(file + 54 + 4 * k);
        if (infoSize >= 56)
            masks[3] = Le32(file + 66);
    } else if (compression != 0) {
        return false;
    } else if (bpp == 16) {
        // Plain 16-bit pixels are 5 bits each of red, green and blue. The top bit has no mask, so
        // alpha comes out as 255.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;

    // Calculated in 64 bits with rows padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 units, so 12 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    // The rows must lie inside the file: reading zeros past its end is no picture.
    if (static_cast<std::uint64_t>(offset) + stride * static_cast<std::uint64_t>(height) > size)
        return false;

    // The colour table: entries past the pixel data or the file stay black.
    std::uint32_t palette[256] = {};
    if (bpp <= 8) {
        // A colour count of 0, or one too large for the depth, means the full table: 256 entries
        // at 8 bits, 16 at 4.
        size_t count = colorsUsed && colorsUsed < (1u << bpp) ? colorsUsed : (1u << bpp);
        // The table stops where the pixels begin. If the pixel offset does not lie behind the
        // table's start, only the file's end bounds it.
        size_t end = std::min<size_t>(offset > paletteAt ? offset : size, size);
        for (size_t k = 0; k < count && paletteAt + (k + 1) * paletteEntry <= end; ++k) {
            const std::uint8_t* e = file + paletteAt + k * paletteEntry;
            palette[k] = 0xFF000000u | static_cast<std::uint32_t>(e[2]) << 16 | e[1] << 8 | e[0];
        }
        // Entries read from the file were given full alpha, so a zero alpha here marks one that
        // was not read. Filling the whole 256 means no index a pixel can hold gives a transparent
        // colour.
        for (size_t k = 0; k < 256; ++k)
            if (!(palette[k] & 0xFF000000u))
                palette[k] = 0xFF000000u;
    }

    if (!StartPicture(width, height, out))
        return false;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    bool anyAlpha = false;
    for (long long row = 0; row < height; ++row) {
        const std::uint8_t* src = file + offset + stride * static_cast<std::uint64_t>(row);
        // Bottom-up files store the last row first: with height 10, file row 0 goes to picture row
        // 9.
        long long y = topDown ? row : height - 1 - row;
        std::uint8_t* dst = out->bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (long long x = 0; x < width; ++x, dst += 4) {
            std::uint32_t argb;
            if (bpp <= 8) {
                int perByte = 8 / bpp;
                // The leftmost pixel is in the byte's highest bits. At 4 bits, x = 0 shifts by 8 -
                // 4 * 1 = 4 and x = 1 by 8 - 4 * 2 = 0; the mask then keeps the 4 low bits.
                int index = (src[x / perByte] >> (8 - bpp * (x % perByte + 1))) & ((1 << bpp) - 1);
                argb = palette[index];
            } else if (bpp == 24) {
                const std::uint8_t* p = src + x * 3;
                argb = 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
            } else {
                std::uint32_t pixel = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
                std::uint8_t a = alpha.Get(pixel, 0xFF);
                // Remembers whether any pixel has alpha, since whether the alpha channel is in use
                // can only be told after the last one.
                anyAlpha = anyAlpha || (masks[3] && a != 0);
                argb = static_cast<std::uint32_t>(a) << 24 | red.Get(pixel, 0) << 16 | green.Get(pixel, 0) << 8 |
                       blue.Get(pixel, 0);
            }
            dst[0] = static_cast<std::uint8_t>(argb);
            dst[1] = static_cast<std::uint8_t>(argb >> 8);
            dst[2] = static_cast<std::uint8_t>(argb >> 16);
            dst[3] = static_cast<std::uint8_t>(argb >> 24);
        }
    }
    // Most writers leave the fourth byte of 32-bit pixels 0: such a picture is opaque.
    if (masks[3] && !anyAlpha)
        for (size_t p = 3; p < out->bgra.size(); p += 4)
            out->bgra[p] = 0xFF;
    return true;
}

// --- PNG (libpng) ---

namespace {

// The read position in the PNG's bytes, handed to libpng as its io pointer. at never passes size,
// so size - at cannot wrap.
struct PngSource {
    const std::uint8_t* data;
    size_t size;
    size_t at;
};

// Libpng expects exactly count bytes or an error, so a short file ends in png_error, which does
// not return, and the copy below is not reached.
void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "cut short");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// Libpng requires that an error handler does not return. The jump lands at the setjmp in
// DecodePng, which must therefore be set before any call that can raise an error through this
// handler.
[[noreturn]] void PngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Takes the place of libpng's own handler, which would print to stderr; a warning does not stop
// the decode.
void PngWarned(png_structp, png_const_charp) {}

} // namespace

// Through libpng's full interface: the simplified one treats 16-bit samples and a gamma chunk
// as linear light and converts them. Game pictures are drawn for the screen as they are, so
// 16-bit samples keep their high byte and gamma chunks are not applied.
bool DecodePng(const std::uint8_t* data, size_t size, DecodedImage* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    std::vector<png_bytep> rows;
    // Errors raised by the libpng calls below come back here with a nonzero value, so the structs
    // are freed in one place. Pixels may be half written by then, which is why DecodeImage decodes
    // into a picture of its own.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadPngBytes);
    // Makes libpng itself refuse a side beyond the limit while it reads the header; the area is
    // checked after that.
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height) || !StartPicture(static_cast<int>(width), static_cast<int>(height), out)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to colour, low-depth grey to 8 bits, transparency to alpha
    png_set_strip_16(png);
    // Grey pictures need their one sample spread to three for the BGRA layout. Palette pictures
    // are already turned into colour by png_set_expand.
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect where alpha is there
    png_set_bgr(png);
    // Must be set before png_read_update_info, so that png_read_image can merge the passes of an
    // interlaced file into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Libpng writes straight into the picture through the row pointers, so a row must be exactly 4
    // bytes per pixel; a longer one would run past its place.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out->bgra.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());  // what follows the image data is not needed
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// --- JPEG (libjpeg-turbo) ---

bool DecodeJpeg(const std::uint8_t* data, size_t size, DecodedImage* out)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return false;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // The header is read first because the output has to be sized before the decode. StartPicture
    // runs only if the header was good, and a refused size leaves ok false.
    bool ok = tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                                  &colorspace) == 0 &&
              StartPicture(width, height, out);
    if (ok) {
        // A file with endless progressive scans is refused rather than decoded for minutes.
        int r = tjDecompress2(handle, data, static_cast<unsigned long>(size), out->bgra.data(), width, 0, height,
                              TJPF_BGRA, TJFLAG_LIMITSCANS);
        // A warning (a file cut short, stray bytes) still leaves a whole picture.
        ok = r == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
    }
    tjDestroy(handle);
    return ok;
}

// --- GIF (giflib): the first frame on its logical screen ---

struct GifSource {
    const std::uint8_t* data;
    size_t size;
    size_t position;
};

// Giflib's read callback. Near the end of the data it returns fewer bytes than wanted, which
// giflib takes as a read error; a negative request copies nothing.
int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int wanted)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(wanted < 0 ? 0 : wanted), source->size - source->position);
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

// Walks the records up to the first image, draws it at its place on the logical screen and stops,
// so later frames are not read. Pixels outside the frame, and those of the transparent index, stay
// transparent.
bool ReadGifFrame(GifFileType* gif, DecodedImage* out)
{
    if (!StartPicture(gif->SWidth, gif->SHeight, out))
        return false;
    // Giflib's value for no transparency is -1, which no pixel index equals. A graphics control
    // extension ahead of the frame replaces it.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false; // no frame
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            // The block's first byte is its length and the data follows, hence block + 1.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The remaining sub-blocks must be read up to the null that ends them, or the next
            // record type would be read from the middle of the extension.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return false;
        const GifImageDesc& frame = gif->Image;
        // The frame's own colour table goes before the screen's; with neither the indices have no
        // meaning and the file is refused.
        const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colors || !SizeAllowed(frame.Width, frame.Height))
            return false;
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2,
        // then every 2nd from 1.
        static const int kStarts[] = {0, 4, 2, 1};
        // A frame of 10 rows arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static const int kSteps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = frame.Interlace ? kStarts[pass] : 0;
            const int step = frame.Interlace ? kSteps[pass] : 1;
            for (int row = start; row < frame.Height; row += step) {
                // Every row is decoded, even one below the screen: the compressed data is one
                // continuous stream, so a skipped read would shift all rows after it.
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                    return false;
                const long long y = static_cast<long long>(frame.Top) + row;
                if (y < 0 || y >= out->height)
                    continue;
                for (int x = 0; x < frame.Width; ++x) {
                    const long long cx = static_cast<long long>(frame.Left) + x;
                    const int index = line[static_cast<size_t>(x)];
                    // Frames may reach past the screen's right edge, and an index may exceed the
                    // colour table; such pixels are left as they are.
                    if (cx >= out->width || index == transparent || index >= colors->ColorCount)
                        continue;
                    std::uint8_t* p = out->bgra.data() + (static_cast<size_t>(y) * out->width + cx) * 4;
                    const GifColorType& c = colors->Colors[index];
                    p[0] = c.Blue;
                    p[1] = c.Green;
                    p[2] = c.Red;
                    p[3] = 0xFF;
                }
            }
        }
        return true;
    }
}

bool DecodeGif(const std::uint8_t* data, size_t size, DecodedImage* out)
{
    GifSource source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &error);
    if (!gif)
        return false;
    bool ok = ReadGifFrame(gif, out);
    // Closed whether or not the frame was read. It also frees the colour tables, which
    // ReadGifFrame uses only while the file is open.
    DGifCloseFile(gif, &error);
    return ok;
}

bool StartsWith(const std::uint8_t* data, size_t size, const char* magic, size_t n)
{
    return size >= n && std::memcmp(data, magic, n) == 0;
}

} // namespace

// Returns false for null, empty, unknown or broken data and then leaves out untouched. Data above
// INT_MAX bytes is refused before any decoder sees it.
bool DecodeImage(const void* data, size_t size, DecodedImage* out)
{
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    DecodedImage picture;
    bool ok = false;
    if (StartsWith(bytes, size, "BM", 2)) {
        std::vector<std::uint8_t> expanded;
        // Expansion also fails for every BMP that is not run-length encoded, so false here means
        // the original bytes are tried as they are. A run-length file it turned down is then
        // refused by DecodeBmp for its compression value.
        if (ExpandRleBmp(bytes, size, &expanded))
            ok = DecodeBmp(expanded.data(), expanded.size(), &picture);
        else
            ok = DecodeBmp(bytes, size, &picture);
    } else if (StartsWith(bytes, size, "\x89PNG\r\n\x1A\n", 8)) {
        ok = DecodePng(bytes, size, &picture);
    } else if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3)) {
        ok = DecodeJpeg(bytes, size, &picture);
    } else if (StartsWith(bytes, size, "GIF87a", 6) || StartsWith(bytes, size, "GIF89a", 6)) {
        ok = DecodeGif(bytes, size, &picture);
    }
    if (!ok)
        return false;
    *out = std::move(picture);
    return true;
}

} // namespace platform
