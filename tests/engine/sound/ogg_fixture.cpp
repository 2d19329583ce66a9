/*
 * Turns interleaved PCM into a complete Ogg Vorbis file held in memory. Samples pass through
 * libvorbis analysis as blocks, then packets, and libogg gathers the packets into pages that are
 * appended to the output. The loop ends when the page marked as the stream's last has been
 * written.
 */
#include "tests/engine/sound/ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <ctime>

namespace vdr_test {

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, int serial)
{
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Settings the encoder refuses give an empty vector, which callers can test for.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0)
        return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto put = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the three headers out now, because Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&os, &page))
        put(page);
    // Samples left over after the last whole frame are dropped.
    const std::size_t frames = samples.size() / channels;
    std::size_t at = 0;
    bool eos = false;
    while (!eos) {
        std::size_t n = std::min<std::size_t>(1024, frames - at);
        if (n == 0) {
            // Zero frames signals the end of input, so the encoder marks its final packet and eos
            // can become true.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // Split into one plane per channel and scaled to [-1, 1): 16384 becomes 0.5.
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    put(page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }
    // The block and DSP state go before vi, which the DSP state points to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace vdr_test
