/*
 * Hands out the sample bytes of a PCM WAVE file, read from disk as they are asked for or copied
 * from a whole image in memory. Open picks the source, and Initialize parses the header and sets
 * the position to the first sample. From then on Read and SetCurrentPos share m_position, which
 * counts bytes from the start of the sample data and, for a disk file, must agree with the file's
 * own position. While the format has no byte rate, reads, seeks and queries are refused.
 */
#include "engine/sound/wave_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "engine/sound/riff_wave.h"

namespace orvascoEngine {

// Constructor and destructor are defined here because unique_ptr needs the complete CDataFile to
// delete it, and the header only declares that class.
CWaveStream::CWaveStream() : m_file(std::make_unique<CDataFile>()) {}

CWaveStream::~CWaveStream()
{
    Close();
}

int CWaveStream::Open(const char* fileName)
{
    Close();
    std::string name = fileName ? fileName : "";
    // A track can be minutes long: from disk it is read as it plays. Scrambled content is
    // only undone by a whole read, so it is loaded like an archive member.
    if (!name.empty() && m_file->Open(name, "rb") == 0) {
        std::FILE* stream = m_file->GetStream();
        std::uint8_t magic[4] = {};
        bool scrambled = std::fread(magic, 1, 4, stream) == 4 && std::memcmp(magic, "OPK1", 4) == 0;
        long end = std::fseek(stream, 0, SEEK_END) == 0 ? std::ftell(stream) : -1;
        // Closing leaves no stream, which sends control into the whole read below; a file whose
        // size cannot be found goes the same way.
        if (scrambled || end < 0)
            m_file->Close();
        else
            m_fileSize = static_cast<std::uint32_t>(std::min<std::int64_t>(end, 0xFFFFFFFF));
    }
    if (!m_file->GetStream()) {
        m_inMemory = true;
        m_file->SetSizeLimit(kMaxTrackFileBytes);
        if (const int read = m_file->Read(name); read != 0) {
            m_inMemory = false;
            if (read == CDataFile::kTooLarge)
                return read;
            CErrorLog::Instance().Out(SJIS("CWaveStream::Load %sのファイル読み込み時のエラー").c_str(), name.c_str());
            return 1;
        }
    }
    if (Initialize() != 0) {
        // Drops the file but leaves m_initResult, so the reason for the refusal can still be asked
        // for.
        Close();
        return 2;
    }
    return 0;
}

int CWaveStream::Initialize()
{
    RiffWaveInfo info;
    int r = m_inMemory ? ParseRiffWave(m_file->GetData(), m_file->GetSize(), &info)
                       : ParseRiffWave([this](std::uint32_t offset, std::uint8_t* out,
                                              std::uint32_t count) { return ReadAt(offset, out, count); },
                                       m_fileSize, &info);
    m_initResult = r;
    if (r == 2) {
        CErrorLog::Instance().Out("%s", SJIS("CWaveStream::Initialize Waveファイルでない").c_str());
        return 2;
    }
    if (r == 3) {
        CErrorLog::Instance().Out("%s", SJIS("CWaveStream::Initialize fmtチャンクが指定できない").c_str());
        return 3;
    }
    // Tested before the missing data chunk: a foreign format without one answers 4, not 5.
    if (PlainFormatTag(info) != platform::kWaveFormatPcm) {
        CErrorLog::Instance().Out("%s", SJIS("CWaveStream::Initialize WAVE_FORMAT_PCMじゃない").c_str());
        m_initResult = 4;
        return 4;
    }
    if (r == 5) {
        CErrorLog::Instance().Out("%s", SJIS("CWaveStream::Initialize データチャンクに行けない").c_str());
        return 5;
    }
    // A PCM layout the mixer cannot play, or whose rate disagrees with its blocks, would
    // make every millisecond figure wrong: refused like a foreign format.
    // An extensible record plays as the plain PCM it describes.
    WaveFormat f = info.format;
    f.formatTag = platform::kWaveFormatPcm;
    // For example, 44100 samples a second in 4-byte blocks must state 176400 bytes a second.
    if (!platform::IsPlayableFormat(f) || f.avgBytesPerSec != f.samplesPerSec * f.blockAlign) {
        CErrorLog::Instance().Out("%s", SJIS("CWaveStream::Initialize WAVE_FORMAT_PCMじゃない").c_str());
        m_initResult = 4;
        return 4;
    }
    m_format = f;
    m_format.extraSize = 0;
    // With 4-byte blocks, 1003 data bytes count as 1000.
    m_offset = info.dataOffset;
    // Whole blocks only, so a cut last sample never reaches the mixer.
    m_size = info.dataSize - info.dataSize % f.blockAlign;
    // Needs the format, offset and size set above; parsing from disk has moved the file position,
    // and this brings it to the first sample.
    SetCurrentPos(0);
    return 0;
}

bool CWaveStream::ReadAt(std::uint32_t offset, std::uint8_t* out, std::uint32_t count)
{
    std::FILE* stream = m_file->GetStream();
    if (count == 0)
        return true;
    return stream && std::fseek(stream, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, count, stream) == count;
}

int CWaveStream::Close()
{
    m_file->Close();
    m_inMemory = false;
    m_fileSize = 0;
    m_format = WaveFormat();
    m_offset = m_size = m_position = 0;
    return 0;
}

int CWaveStream::GetLength()
{
    if (!HasRate())
        return -1;
    return static_cast<int>(BytesToMs(m_size, m_format.avgBytesPerSec));
}

int CWaveStream::SetCurrentPos(int milliseconds)
{
    if (!HasRate() || milliseconds < 0)
        return 1;
    std::int64_t bytes = MsToBytes(milliseconds, m_format.avgBytesPerSec);
    // Zero is let through so that a clip of length 0 can still be rewound.
    if (milliseconds != 0 && milliseconds >= GetLength())
        return 2;
    // A position inside a block would split a sample: 10 ms at 44100 bytes a second is 441 bytes,
    // which 2-byte blocks round down to 440.
    bytes -= bytes % m_format.blockAlign;
    m_position = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes, m_size));
    if (!m_inMemory)
        std::fseek(m_file->GetStream(), static_cast<long>(m_offset) + static_cast<long>(m_position), SEEK_SET);
    return 0;
}

int CWaveStream::GetCurrentPos()
{
    if (!HasRate())
        return -1;
    return static_cast<int>(BytesToMs(m_position, m_format.avgBytesPerSec));
}

int CWaveStream::Read(void* destination, int bytes)
{
    if (!HasRate())
        return 0;
    if (bytes < 0)
        return -1;
    // The position never passes m_size, so the subtraction cannot wrap; at the end it gives 0,
    // which callers take as the end of the data.
    std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(bytes), m_size - m_position);
    if (m_inMemory) {
        std::memcpy(destination, m_file->GetData() + m_offset + m_position, n);
    } else if (n > 0) {
        // A file cut after it was opened ends where its bytes end.
        n = static_cast<std::uint32_t>(std::fread(destination, 1, n, m_file->GetStream()));
        if (n == 0 && std::ferror(m_file->GetStream()))
            return -1;
    }
    // Advances by what was really delivered, so a short read keeps m_position level with the file.
    m_position += n;
    return static_cast<int>(n);
}

const WaveFormat* CWaveStream::GetFormat()
{
    return HasRate() ? &m_format : nullptr;
}

} // namespace orvascoEngine
