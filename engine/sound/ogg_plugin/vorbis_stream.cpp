// The Ogg Vorbis stream plug-in: registers "CVorbisStream", an IPcmStream of 16-bit PCM.
// Built as its own module and loaded from the program's folder; it uses no engine library,
// only the interfaces it implements.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/plugin_interface.h"
#include "engine/sound/pcm_stream.h"
#include "platform/vorbis_decoder.h"

namespace orvascoEngine {

// Holds the compressed file in the decoder and counts the frames read in m_frame. Open must
// succeed before the other calls give anything but their closed answers.
class CVorbisStream : public IPcmStream {
public:
    int Open(const char* fileName) override
    {
        Close();
        std::vector<std::uint8_t> image;
        // The null test comes first, so a null name never reaches the file reader.
        if (!fileName || !platform::ReadWholeFile(fileName, &image))
            return 1;
        if (m_decoder.Open(std::move(image)) != 0)
            return 2;
        m_format.formatTag = platform::kWaveFormatPcm;
        m_format.channels = static_cast<std::uint16_t>(m_decoder.Channels());
        m_format.samplesPerSec = static_cast<std::uint32_t>(m_decoder.Rate());
        m_format.bitsPerSample = 16;
        m_format.blockAlign = static_cast<std::uint16_t>(2 * m_decoder.Channels());
        m_format.avgBytesPerSec = m_format.samplesPerSec * m_format.blockAlign;
        m_format.extraSize = 0;
        m_frame = 0;
        return 0;
    }
    int Close() override
    {
        m_decoder.Close();
        m_format = WaveFormat();
        m_frame = 0;
        return 0;
    }
    int GetLength() override
    {
        if (!m_decoder.IsOpen())
            return -1;
        return static_cast<int>(m_decoder.TotalFrames() * 1000 / m_decoder.Rate());
    }
    int SetCurrentPos(int milliseconds) override
    {
        if (!m_decoder.IsOpen() || milliseconds < 0)
            return 1;
        // Every position from the length onwards is refused, but 0 is let through so that an empty
        // stream can still be rewound.
        if (milliseconds != 0 && milliseconds >= GetLength())
            return 2;
        std::int64_t frame = std::int64_t(milliseconds) * m_decoder.Rate() / 1000;
        if (m_decoder.Seek(frame) != 0)
            return 3;
        // Set only once the seek has succeeded, so a failed one leaves the reported position
        // alone.
        m_frame = frame;
        return 0;
    }
    int GetCurrentPos() override
    {
        if (!m_decoder.IsOpen())
            return -1;
        return static_cast<int>(m_frame * 1000 / m_decoder.Rate());
    }
    int Read(void* destination, int bytes) override
    {
        // A closed stream reads as 0 bytes here, where CACMStream gives -1.
        if (!m_decoder.IsOpen())
            return 0;
        int got = m_decoder.Read(destination, bytes);
        // Only a positive count moves the position; zero and negative results go to the caller
        // unchanged. With stereo, 4096 bytes are 1024 frames.
        if (got > 0)
            m_frame += got / m_format.blockAlign;
        return got;
    }
    const WaveFormat* GetFormat() override { return m_decoder.IsOpen() ? &m_format : nullptr; }

private:
    platform::VorbisDecoder m_decoder;
    WaveFormat m_format;
    std::int64_t m_frame = 0;
};

} // namespace orvascoEngine

// C linkage and default visibility keep the symbol's plain name exported, so that a loader can
// look it up in the built module.
extern "C" __attribute__((visibility("default"))) void OrvaDllInitializer(orvascoEngine::IObjectCreater* creater)
{
    // The factory is made with new and passed on; this module keeps no pointer to it and does not
    // delete it.
    creater->Register("CVorbisStream", new orvascoEngine::CObjectFactory<orvascoEngine::CVorbisStream>());
}
