#include "platform/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"

namespace platform {

struct VorbisDecoder::Impl {
    std::vector<std::uint8_t> image;
    std::size_t cursor = 0;
    // The frames delivered from the start; reads end at the length found at the open.
    std::int64_t frame = 0;
    OggVorbis_File file{};
    bool open = false;

    static std::size_t ReadCb(void* ptr, std::size_t size, std::size_t count, void* source)
    {
        auto* self = static_cast<Impl*>(source);
        if (size == 0)
            return 0;
        std::size_t left = self->image.size() - self->cursor;
        std::size_t n = std::min(count, left / size);
        if (n == 0)
            return 0;  // also keeps an empty image's null data pointer away from memcpy
        std::memcpy(ptr, self->image.data() + self->cursor, n * size);
        self->cursor += n * size;
        return n;
    }
    static int SeekCb(void* source, ogg_int64_t offset, int whence)
    {
        auto* self = static_cast<Impl*>(source);
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(self->cursor)
                                                                       : ogg_int64_t(self->image.size());
        ogg_int64_t to = base + offset;
        if (to < 0 || to > ogg_int64_t(self->image.size()))
            return -1;
        self->cursor = static_cast<std::size_t>(to);
        return 0;
    }
    static long TellCb(void* source) { return static_cast<long>(static_cast<Impl*>(source)->cursor); }
};

VorbisDecoder::VorbisDecoder() : m_impl(std::make_unique<Impl>()) {}

VorbisDecoder::~VorbisDecoder()
{
    Close();
}

int VorbisDecoder::Open(std::vector<std::uint8_t> image)
{
    Close();
    m_impl->image = std::move(image);
    m_impl->cursor = 0;
    ov_callbacks callbacks{&Impl::ReadCb, &Impl::SeekCb, nullptr, &Impl::TellCb};
    if (ov_open_callbacks(m_impl.get(), &m_impl->file, nullptr, 0, callbacks) != 0) {
        m_impl->image.clear();
        return 1;
    }
    m_impl->open = true;
    vorbis_info* info = ov_info(&m_impl->file, 0);
    ogg_int64_t frames = ov_pcm_total(&m_impl->file, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate < 1000 || info->rate > 200000 ||
        frames <= 0) {
        Close();
        return 1;
    }
    // A chained file (streams one after another) is read link after link under the first
    // link's format, so every link must have its layout; the library leaves such a file at
    // the start of a later link, so reading goes back to the first.
    for (long link = 1; link < ov_streams(&m_impl->file); ++link) {
        const vorbis_info* other = ov_info(&m_impl->file, static_cast<int>(link));
        if (!other || other->channels != info->channels || other->rate != info->rate) {
            Close();
            return 1;
        }
    }
    if (ov_pcm_tell(&m_impl->file) != 0 && ov_pcm_seek(&m_impl->file, 0) != 0) {
        Close();
        return 1;
    }
    m_impl->frame = 0;
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    m_frames = frames;
    return 0;
}

void VorbisDecoder::Close()
{
    if (m_impl->open)
        ov_clear(&m_impl->file);
    m_impl->open = false;
    m_impl->image.clear();
    m_channels = m_rate = 0;
    m_frames = 0;
}

bool VorbisDecoder::IsOpen() const
{
    return m_impl->open;
}

int VorbisDecoder::Read(void* destination, int bytes)
{
    if (!m_impl->open || bytes < 0)
        return -1;
    int block = 2 * m_channels;
    // Nothing past the length: a stream that follows the last link without being one (the
    // open does not count it) may have a layout of its own.
    int want = static_cast<int>(std::min<std::int64_t>(bytes / block, m_frames - m_impl->frame)) * block;
    int done = 0;
    auto* out = static_cast<char*>(destination);
    while (done < want) {
        int section = 0;
        long got = ov_read(&m_impl->file, out + done, want - done, 0, 2, 1, &section);
        if (got == OV_HOLE)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += static_cast<int>(got);
    }
    m_impl->frame += done / block;
    return done;
}

int VorbisDecoder::Seek(std::int64_t frame)
{
    if (!m_impl->open || frame < 0 || frame > m_frames)
        return 1;
    if (ov_pcm_seek(&m_impl->file, frame) != 0)
        return 1;
    m_impl->frame = frame;
    return 0;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out)
{
    out->clear();
    std::unique_ptr<IFile> file = FileSystem().OpenRead(path);
    if (!file)
        return false;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = file->Read(chunk, sizeof chunk)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    return file->Close();
}

} // namespace platform
