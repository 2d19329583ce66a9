// Encodes a 16-bit PCM WAVE file (mono or stereo) as an Ogg Vorbis file, for the sample game's
// generated music. The stream serial number is fixed, so the same input gives the same bytes.
// Usage: ogg_encode input.wav output.ogg [quality -0.1..1.0]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

// Joins the bytes lowest first: 44 AC 00 00 in hex gives 0xAC44, which is 44100. The top byte is
// made unsigned before the shift, because 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<std::int16_t> samples; // interleaved
};

// Loads the whole file, then walks its chunks. It succeeds at the first data chunk that follows a
// usable format chunk, so channels is then 1 or 2. On failure out may be partly filled.
bool ReadWave(const char* path, Pcm* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= bytes.size()) {
        std::uint32_t size = Le32(&bytes[pos + 4]);
        const unsigned char* body = &bytes[pos + 8];
        // The loop condition guarantees 8 bytes after pos, so the subtraction cannot wrap. A chunk
        // that claims more bytes than the file has left is refused.
        if (size > bytes.size() - pos - 8)
            return false;
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            // In the format chunk, offset 0 holds the coding (1 is PCM), 2 the channels, 4 the
            // sample rate and 14 the bits per sample.
            if (Le16(body) != 1 || Le16(body + 14) != 16)
                return false;
            out->channels = Le16(body + 2);
            out->rate = static_cast<long>(Le32(body + 4));
            haveFormat = out->channels == 1 || out->channels == 2;
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0 && haveFormat) {
            // Two bytes make one sample, and an odd last byte is dropped. The cast below restores
            // the sign: FF FF reads as 65535 and becomes -1.
            out->samples.resize(size / 2);
            for (size_t i = 0; i < out->samples.size(); ++i)
                out->samples[i] = static_cast<std::int16_t>(Le16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length that the size field leaves out: size 5 moves on by 8
        // + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Without flush, libogg hands out a page only once enough data has gathered; with flush, the
// remaining packets come out even as a short page.
bool WritePages(std::FILE* f, ogg_stream_state* stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, f) != static_cast<size_t>(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, f) != static_cast<size_t>(page.body_len))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s input.wav output.ogg [quality]\n", argv[0]);
        return 2;
    }
    Pcm pcm;
    if (!ReadWave(argv[1], &pcm)) {
        std::fprintf(stderr, "%s: not a 16-bit PCM WAVE file\n", argv[1]);
        return 1;
    }
    float quality = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 0.2f;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        std::fprintf(stderr, "the encoder refuses %d channels at %ld Hz\n", pcm.channels, pcm.rate);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "generated tune");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x564452);

    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "%s: cannot create\n", argv[2]);
        return 1;
    }
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis audio has to begin on a fresh page, so the three headers are flushed before any audio
    // packet goes in.
    bool ok = WritePages(out, &stream, true);

    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    const size_t chunk = 1024;
    for (size_t at = 0; ok; at += chunk) {
        // With 2500 frames the passes take 1024, 1024, 452 and then 0. Testing at against frames
        // first keeps the unsigned subtraction from wrapping.
        size_t n = at < frames ? std::min(chunk, frames - at) : 0;
        if (n == 0) {
            // Zero frames tells the encoder that the input has ended, so that it releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // The encoder takes one float array per channel, so the interleaved samples are split
            // up. Dividing by 32768 gives values from -1.0 to just below 1.0.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        }
        bool end = false;
        // A chunk may complete no block or several, so blocks and their packets are drained before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = ok && WritePages(out, &stream, false);
                end = end || packet.e_o_s;
            }
        }
        if (n == 0 || end) {
            ok = ok && WritePages(out, &stream, true);
            break;
        }
    }
    // Closing comes first in the test so that it happens even after a failed write; it also
    // reports errors in data still buffered.
    ok = std::fclose(out) == 0 && ok;
    ogg_stream_clear(&stream);
    // The block and the encoder state refer to info, so info is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!ok)
        std::fprintf(stderr, "%s: write failed\n", argv[2]);
    return ok ? 0 : 1;
}
