/*
 * Loads a whole audio file, picks a decoder for it and serves 16-bit PCM with a position counted
 * in frames. Open tries the RIFF WAVE route first and turns to the MPEG route only when the image
 * is no WAVE file. Either route leaves its decoder in m_decoder, and the playback methods take a
 * non-null pointer there as "open". Read and SetCurrentPos then move m_outputFrames, from which
 * the current time is worked out.
 */
#include "engine/sound/compressed_stream.h"

#include <cstdio>
#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/sound/riff_wave.h"

namespace orvascoEngine {

namespace {

// Both arguments are long long to match the %lld and %llX in the callers' texts; a format that
// uses only one ignores the other. Text past 511 bytes is cut off.
std::string Format(const std::string& format, long long a, long long b = 0)
{
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), a, b);
    return text;
}

// MPEG-1 audio bit rates in kbit/s by layer (I, II, III) and index 1 to 14.
constexpr int kBitRates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

} // namespace

// Judges the file by its first frame header alone; later frames are not looked at. On refusal *out
// may be partly filled, so only a 0 return makes it usable.
int CheckMp3(const std::uint8_t* image, std::uint32_t size, Mp3Info* out, std::string* why)
{
    *out = Mp3Info();
    // Also keeps the "TAG" comparison at size - 128 inside the image.
    if (size <= 128) {
        *why = Format(SJIS("CACMStream::InitializeMP3 ファイルサイズが異常(dwFileSize=%lld)"), size);
        return 1;
    }
    std::uint64_t tag = 0;
    if (std::memcmp(image, "ID3", 3) == 0) {
        // The tag length is four base-128 digits, high digit first: bytes 0, 0, 2, 1 give 2 * 128
        // + 1 = 257. The 10-byte tag header is not counted in it, nor is the 10-byte footer that
        // version 4 may flag, hence the 10 or 20 added.
        tag = ((std::uint64_t(image[6]) * 128 + image[7]) * 128 + image[8]) * 128 + image[9];
        tag += (image[3] >= 4 && (image[5] & 0x10)) ? 20 : 10;
        // Past this test at least 129 bytes follow the tag, so the four header bytes can be read,
        // the offset fits 32 bits and taking 128 off available cannot wrap.
        if (tag + 128 >= size) {
            *why = Format(SJIS("CACMStream::InitializeMP3 ID3ヘッダ長が異常(availSize=%lld, dwID3Size=%lld)"), size,
                          static_cast<long long>(tag));
            return 1;
        }
    }
    std::uint32_t offset = static_cast<std::uint32_t>(tag);
    std::uint32_t available = size - offset;
    const std::uint8_t* h = image + offset;
    if (h[0] != 0xFF) {
        *why = Format(SJIS("CACMStream::InitializeMP3 MP3チェックphase1に失敗(src[0]=0x%llX)"), h[0]);
        return 1;
    }
    // Besides the last three sync bits this demands both version bits, which means MPEG-1; the
    // rate tables hold no other version.
    if ((h[1] & 0xF8) != 0xF8) {
        *why = Format(SJIS("CACMStream::InitializeMP3 MP3チェックphase2に失敗(src[1]=0x%llX)"), h[1]);
        return 1;
    }
    // The layer bits count backwards: 3 is layer I, 1 is layer III, and the reserved 0 comes out
    // as 4.
    int layer = 4 - ((h[1] >> 1) & 3);
    if (layer == 4) {
        *why = SJIS("CACMStream::InitializeMP3 MP3が無効なレイヤ");
        return 1;
    }
    int bitIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    // Index 0 (free format) has no rate to divide by, and 15 and sample rate index 3 would read
    // past the tables.
    if (bitIndex == 0 || bitIndex == 15 || rateIndex == 3) {
        *why = SJIS("CACMStream::InitializeMP3 MP3が無効なレイヤ");
        return 1;
    }
    out->layer = layer;
    out->bitRate = kBitRates[layer - 1][bitIndex];
    out->sampleRate = kSampleRates[rateIndex];
    out->channels = (h[3] & 0xC0) == 0xC0 ? 1 : 2;
    out->avgBytesPerSec = static_cast<std::uint32_t>(out->bitRate) * 1000 / 8;
    out->blockSize = static_cast<std::uint32_t>(72000 * out->bitRate / out->sampleRate);
    // A trailing ID3v1 block is not audio.
    if (std::memcmp(image + size - 128, "TAG", 3) == 0)
        available -= 128;
    // The frame header's 4 bytes and at least one byte of audio must lie before the block.
    if (available <= 4) {
        *why = Format(SJIS("CACMStream::InitializeMP3 ファイルサイズが異常(dwFileSize=%lld)"), size);
        return 1;
    }
    out->frameOffset = offset;
    out->availableSize = available;
    out->dataSize = available - 4;
    // Bits divided by kbit/s are milliseconds: 160000 bytes at 128 kbit/s give 10000. This assumes
    // the first frame's rate throughout; GetLength asks the decoder instead.
    out->lengthMs = std::int64_t(out->dataSize) * 8 / out->bitRate;
    return 0;
}

CACMStream::CACMStream() = default;

CACMStream::~CACMStream()
{
    Close();
}

int CACMStream::Open(const char* fileName)
{
    Close();
    std::string name = fileName ? fileName : "";
    m_file.SetSizeLimit(kMaxTrackFileBytes);
    int r = m_file.Read(name);
    // A file refused for its size has been named in the log already.
    if (r == CDataFile::kTooLarge)
        return 1;
    if (r != 0) {
        CErrorLog::Instance().Out(SJIS("CACMStream::Open ファイル読み込みに失敗(ret=%d) - %s").c_str(), r, name.c_str());
        return 1;
    }
    // Only 2, not a WAVE file, leads to the MP3 attempt; a WAVE file refused for another reason
    // stays refused.
    r = InitializeNormal();
    if (r == 2)
        r = InitializeMp3();
    if (r != 0) {
        CErrorLog::Instance().Out(SJIS("CACMStream::Open オープンに失敗(ret=%d) - %s").c_str(), r, name.c_str());
        Close();
        return 2;
    }
    // Both initialisers return 0 even when the decoder rejects the data, so a null decoder is the
    // only sign of that.
    if (!m_decoder) {
        Close();
        return 3;
    }
    m_pcm.formatTag = platform::kWaveFormatPcm;
    m_pcm.channels = static_cast<std::uint16_t>(m_decoder->Channels());
    m_pcm.samplesPerSec = static_cast<std::uint32_t>(m_decoder->Rate());
    m_pcm.bitsPerSample = 16;
    // Two bytes per sample and channel: stereo gives 4, and at 44100 Hz 176400 bytes per second.
    m_pcm.blockAlign = static_cast<std::uint16_t>(2 * m_decoder->Channels());
    m_pcm.avgBytesPerSec = m_pcm.samplesPerSec * m_pcm.blockAlign;
    m_outputFrames = 0;
    return 0;
}

int CACMStream::InitializeNormal()
{
    RiffWaveInfo info;
    int r = ParseRiffWave(m_file.GetData(), m_file.GetSize(), &info);
    if (r == 2) {
        LogText(SJIS("CACMStream::InitializeNormal Waveファイルでない"));
        return 2;
    }
    if (r == 3) {
        LogText(SJIS("CACMStream::InitializeNormal fmtチャンクが指定できない"));
        return 3;
    }
    // The format is judged before the missing data chunk (r == 5), so a PCM file without data is
    // logged as PCM.
    const std::uint16_t tag = PlainFormatTag(info);
    if (tag == platform::kWaveFormatPcm) {
        LogText(SJIS("CACMStream::InitializeNormal ACMを使うまでもない"));
        return 4;
    }
    // Of the extensible records only float samples are decoded here (PCM is the wave
    // stream's); the decoder would take other sub-formats in ways nothing here checks.
    if (info.format.formatTag == kWaveFormatExtensible && tag != kWaveFormatIeeeFloat) {
        if (tag == kWaveFormatExtensible) {
            LogText(SJIS("CACMStream::InitializeNormal WAVE_FORMAT_EXTENSIBLEの拡張部が読めない(副形式のGUIDか有効ビット数)"));
        } else {
            // "0x", four digits and the terminator take 7 bytes, as the tag is 16 bits wide.
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", tag);
            LogText(SJIS("CACMStream::InitializeNormal WAVE_FORMAT_EXTENSIBLEの副形式 ") + code + SJIS(" は扱えない"));
        }
        return 4;
    }
    if (r == 5) {
        LogText(SJIS("CACMStream::InitializeNormal データチャンクに行けない"));
        return 4;
    }
    // The decoder reads the image as it is; nothing in it is patched.
    std::unique_ptr<platform::PcmDecoder> decoder = platform::CreateWaveDecoder();
    if (decoder->Open(m_file.GetData(), m_file.GetSize()) == 0)
        m_decoder = std::move(decoder);
    m_kind = 1;
    return 0;
}

int CACMStream::InitializeMp3()
{
    std::string why;
    if (CheckMp3(m_file.GetData(), m_file.GetSize(), &m_mp3, &why) != 0) {
        LogText(why);
        return 1;
    }
    std::unique_ptr<platform::PcmDecoder> decoder = platform::CreateMpegDecoder();
    if (decoder->Open(m_file.GetData() + m_mp3.frameOffset, m_mp3.availableSize) == 0)
        m_decoder = std::move(decoder);
    m_kind = 2;
    return 0;
}

int CACMStream::Close()
{
    // The decoder was opened on the file's bytes, so it goes before they do.
    m_decoder.reset();
    m_file.Close();
    m_pcm = WaveFormat();
    m_mp3 = Mp3Info();
    m_outputFrames = 0;
    m_kind = 0;
    return 0;
}

int CACMStream::GetLength()
{
    if (!m_decoder)
        return -1;
    return static_cast<int>(m_decoder->Frames() * 1000 / m_decoder->Rate());
}

int CACMStream::SetCurrentPos(int milliseconds)
{
    if (!m_decoder || milliseconds < 0)
        return 1;
    // Position 0 passes even when the length is 0, so a rewind is not refused as past the end.
    if (milliseconds != 0 && milliseconds >= GetLength())
        return 2;
    // Widened first, since 60000 ms * 44100 would already overflow an int.
    std::int64_t frame = std::int64_t(milliseconds) * m_decoder->Rate() / 1000;
    if (m_decoder->Seek(frame) != 0)
        return 3;
    m_outputFrames = frame;
    return 0;
}

int CACMStream::GetCurrentPos()
{
    if (!m_decoder)
        return -1;
    // Counts frames handed out by Read, not frames heard. Rounding down twice can lose a
    // millisecond: a seek to 1 ms at 44100 Hz is frame 44, which reads back as 0.
    return static_cast<int>(m_outputFrames * 1000 / m_decoder->Rate());
}

int CACMStream::Read(void* destination, int bytes)
{
    if (!m_decoder)
        return -1;
    int got = m_decoder->Read(destination, bytes);
    // A failed conversion ends the stream.
    if (got <= 0)
        return 0;
    // Bytes become frames here: 4096 bytes of stereo advance the position by 1024.
    m_outputFrames += got / m_pcm.blockAlign;
    return got;
}

const WaveFormat* CACMStream::GetFormat()
{
    // Points into this object; Close resets the record behind it.
    return m_decoder ? &m_pcm : nullptr;
}

} // namespace orvascoEngine
