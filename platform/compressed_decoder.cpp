/*
 * Turns WAVE and MPEG images held in memory into 16-bit PCM through libsndfile and libmpg123. Both
 * decoders give their library callbacks over a MemoryImage, so the library reads the caller's
 * bytes as if they were a file. Open has to succeed first: it finds the channels, rate and length,
 * and SetLayout stores them for Read and Seek to measure by.
 */
#include "platform/compressed_decoder.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

// Accepts mono or stereo at 1000 to 200000 Hz with at least one frame. A refused layout leaves the
// fields unchanged.
bool PcmDecoder::SetLayout(int channels, long rate, std::int64_t frames)
{
    if ((channels != 1 && channels != 2) || rate < 1000 || rate > 200000 || frames <= 0)
        return false;
    m_channels = channels;
    m_rate = static_cast<int>(rate);
    m_frames = frames;
    return true;
}

namespace {

// A read cursor over an image that the decoders' callbacks share.
struct MemoryImage {
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
    std::int64_t cursor = 0;

    std::int64_t ReadInto(void* out, std::int64_t n)
    {
        // Cuts the request to what is left: with size 100 and cursor 90, asking for 20 gives 10,
        // and the next read gives 0, which the libraries take as the end.
        n = std::clamp<std::int64_t>(n, 0, size - cursor);
        std::memcpy(out, data + cursor, static_cast<std::size_t>(n));
        cursor += n;
        return n;
    }
    std::int64_t Seek(std::int64_t offset, int whence)
    {
        std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? cursor : size;
        std::int64_t to = base + offset;
        // The position just past the last byte is allowed. A refused target leaves the cursor
        // where it was.
        if (to < 0 || to > size)
            return -1;
        cursor = to;
        return cursor;
    }
};

class WaveDecoder : public PcmDecoder {
public:
    ~WaveDecoder() override
    {
        if (m_file)
            sf_close(m_file);
    }

    int Open(const std::uint8_t* image, std::size_t size) override
    {
        // A member rather than a local, because libsndfile keeps its address and calls back with
        // it on every later read and seek.
        m_image = {image, static_cast<std::int64_t>(size), 0};
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* p) -> sf_count_t { return static_cast<MemoryImage*>(p)->size; };
        io.seek = [](sf_count_t offset, int whence, void* p) -> sf_count_t {
            return static_cast<MemoryImage*>(p)->Seek(offset, whence);
        };
        io.read = [](void* out, sf_count_t n, void* p) -> sf_count_t { return static_cast<MemoryImage*>(p)->ReadInto(out, n); };
        // The file is opened for reading only, so there is nothing to store.
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* p) -> sf_count_t { return static_cast<MemoryImage*>(p)->cursor; };
        SF_INFO info{};
        m_file = sf_open_virtual(&io, SFM_READ, &info, &m_image);
        if (!m_file)
            return 1;
        // A WAVE file with an extensible format record is its own type to the library.
        const int type = info.format & SF_FORMAT_TYPEMASK;
        // libsndfile opens many other containers, which are refused here. Clearing m_file makes
        // later reads and seeks report failure.
        if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) || !SetLayout(info.channels, info.samplerate, info.frames)) {
            sf_close(m_file);
            m_file = nullptr;
            return 1;
        }
        const int samples = info.format & SF_FORMAT_SUBMASK;
        m_floating = samples == SF_FORMAT_FLOAT || samples == SF_FORMAT_DOUBLE;
        return 0;
    }

    int Read(void* destination, int bytes) override
    {
        if (!m_file || bytes < 0)
            return -1;
        // Rounds down to whole frames: 4099 bytes of stereo ask for 1024 frames, which fill 4096
        // bytes.
        sf_count_t frames = bytes / (2 * m_channels);
        // The library hands float samples to a 16-bit read unscaled (all but full-scale ones
        // round to 0): they are read as floats and scaled here.
        if (m_floating) {
            m_floats.resize(static_cast<std::size_t>(frames * m_channels));
            const sf_count_t got = sf_readf_float(m_file, m_floats.data(), frames);
            if (got < 0)
                return -1;
            // The clamp keeps loud samples from overflowing a short: 1.5 becomes 1.0 and is stored
            // as 32767, and -1.0 is stored as -32767.
            auto* out = static_cast<short*>(destination);
            for (sf_count_t i = 0; i < got * m_channels; ++i)
                out[i] = static_cast<short>(
                    std::lrint(std::clamp(m_floats[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
            return static_cast<int>(got * 2 * m_channels);
        }
        sf_count_t got = sf_readf_short(m_file, static_cast<short*>(destination), frames);
        if (got < 0)
            return -1;
        return static_cast<int>(got * 2 * m_channels);
    }

    int Seek(std::int64_t frame) override
    {
        if (!m_file || frame < 0 || frame > m_frames)
            return 1;
        // sf_seek answers the frame it reached, or -1. Seeking to m_frames itself is allowed, and
        // the next Read then delivers 0.
        return sf_seek(m_file, frame, SEEK_SET) == frame ? 0 : 1;
    }

private:
    MemoryImage m_image;
    SNDFILE* m_file = nullptr;
    bool m_floating = false;
    std::vector<float> m_floats;
};

class MpegDecoder : public PcmDecoder {
public:
    ~MpegDecoder() override
    {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    int Open(const std::uint8_t* image, std::size_t size) override
    {
        static std::once_flag once;
        // The library is set up once per process, before the first handle is made. Other threads
        // that open a decoder meanwhile wait here until it is done.
        std::call_once(once, [] { mpg123_init(); });
        m_image = {image, static_cast<std::int64_t>(size), 0};
        m_handle = mpg123_new(nullptr, nullptr);
        if (!m_handle)
            return 1;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // The reader has to be replaced before the handle is opened on it. The last argument, the
        // cleanup callback, is null because the image is borrowed and m_image belongs to this
        // object.
        mpg123_replace_reader_handle(
            m_handle,
            [](void* p, void* out, size_t n) -> ssize_t {
                return static_cast<ssize_t>(static_cast<MemoryImage*>(p)->ReadInto(out, static_cast<std::int64_t>(n)));
            },
            [](void* p, off_t offset, int whence) -> off_t {
                return static_cast<off_t>(static_cast<MemoryImage*>(p)->Seek(offset, whence));
            },
            nullptr);
        if (mpg123_open_handle(m_handle, &m_image) != MPG123_OK)
            return 1;
        long rate = 0;
        int channels = 0, encoding = 0;
        // Reads as far as the first frame to learn the stream's rate and channels, which the one
        // permitted format below is built from.
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK)
            return 1;
        // Always 16-bit samples at the stream's own rate and channels.
        mpg123_format_none(m_handle);
        if (mpg123_format(m_handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return 1;
        // Walks the whole stream so that the length is counted, not estimated from the first
        // frames; it has to come before mpg123_length.
        mpg123_scan(m_handle);
        off_t frames = mpg123_length(m_handle);
        // An unknown length is negative, so SetLayout refuses it.
        if (!SetLayout(channels, rate, frames))
            return 1;
        return 0;
    }

    int Read(void* destination, int bytes) override
    {
        if (!m_handle || bytes < 0)
            return -1;
        int block = 2 * m_channels;
        std::size_t want = static_cast<std::size_t>(bytes - bytes % block);
        std::size_t total = 0;
        auto* out = static_cast<unsigned char*>(destination);
        // One mpg123_read may deliver less than asked for, so it is repeated until the request is
        // full or the stream ends.
        while (total < want) {
            std::size_t done = 0;
            int r = mpg123_read(m_handle, out + total, want - total, &done);
            // Added before the result is looked at, since bytes can arrive together with an end or
            // error code.
            total += done;
            if (r == MPG123_DONE)
                break;
            // A format notice is not an error: the samples follow in the next read.
            if (r == MPG123_NEW_FORMAT)
                continue;
            // Bytes decoded before an error are still delivered; -1 is answered only when there
            // are none.
            if (r != MPG123_OK)
                return total > 0 ? static_cast<int>(total) : -1;
            // Success without any bytes would otherwise loop for ever.
            if (done == 0)
                break;
        }
        return static_cast<int>(total);
    }

    int Seek(std::int64_t frame) override
    {
        if (!m_handle || frame < 0 || frame > m_frames)
            return 1;
        // Any position that is not negative counts as success, whereas WaveDecoder asks for the
        // exact frame.
        return mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET) >= 0 ? 0 : 1;
    }

private:
    MemoryImage m_image;
    mpg123_handle* m_handle = nullptr;
};

} // namespace

std::unique_ptr<PcmDecoder> CreateWaveDecoder()
{
    return std::make_unique<WaveDecoder>();
}

std::unique_ptr<PcmDecoder> CreateMpegDecoder()
{
    return std::make_unique<MpegDecoder>();
}

} // namespace platform
