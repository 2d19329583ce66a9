#include "engine/sound/smf_tempo_map.h"

#include <algorithm>
#include <cstring>

namespace orvascoEngine {

namespace {

constexpr std::int64_t kDefaultTempo = 500000;
// More tempo changes than any real file has; a crafted file cannot grow the map further.
constexpr std::size_t kMaxTempos = 65536;
// Ticks are capped so that ticks x tempo stays within 64 bits.
constexpr std::int64_t kMaxTick = std::int64_t(1) << 36;

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A variable-length number of at most four bytes; false when cut short.
bool ReadVarLen(const std::uint8_t* data, std::uint32_t end, std::uint32_t* at, std::uint32_t* out)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (*at >= end)
            return false;
        std::uint8_t b = data[(*at)++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *out = value;
            return true;
        }
    }
    return false;
}

} // namespace

int CSmfTempoMap::Parse(const std::uint8_t* data, std::uint32_t size)
{
    m_tempos.clear();
    m_totalTicks = 0;
    m_division = 0;
    m_smpteMicrosPerTickX1000 = 0;
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0)
        return 1;
    std::uint32_t headerSize = Be32(data + 4);
    if (headerSize < 6 || headerSize > size - 8)
        return 1;
    int tracks = (data[10] << 8) | data[11];
    int division = (data[12] << 8) | data[13];
    if (division == 0)
        return 1;
    if (division & 0x8000) {
        int fps = 256 - (division >> 8);
        int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0)
            return 1;
        // 29 stands for 29.97 frames a second.
        std::int64_t framesX1000 = fps == 29 ? 29970 : fps * 1000;
        m_smpteMicrosPerTickX1000 = 1000000LL * 1000 * 1000 / (framesX1000 * perFrame);
    }
    m_division = division;

    // The synthesiser is handed only files whose chunks match their header: every declared
    // track there, each inside the file and closed by its end event, every event whole. A
    // damaged file (one track chunk of two, with no end event) once froze its renderer.
    if (tracks == 0)
        return 1;
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    std::int64_t totalTicks = 0;
    std::uint32_t at = 8 + headerSize;
    for (int t = 0; t < tracks; ++t) {
        if (size - at < 8)
            return 1;
        const std::uint32_t length = Be32(data + at + 4);
        const bool isTrack = std::memcmp(data + at, "MTrk", 4) == 0;
        const std::uint32_t begin = at + 8;
        if (length > size - begin)
            return 1;
        const std::uint32_t end = begin + length;
        at = end;
        if (!isTrack) {
            --t;  // foreign chunks are skipped and do not count
            continue;
        }
        std::int64_t tick = 0;
        std::uint8_t running = 0;
        std::uint32_t p = begin;
        bool ended = false;
        while (!ended) {
            std::uint32_t delta = 0;
            if (!ReadVarLen(data, end, &p, &delta) || p >= end)
                return 1;
            tick = std::min(tick + delta, kMaxTick);
            std::uint8_t status = data[p];
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                return 1;
            if (status == 0xFF) {
                if (p >= end)
                    return 1;
                std::uint8_t type = data[p++];
                std::uint32_t len = 0;
                if (!ReadVarLen(data, end, &p, &len) || len > end - p)
                    return 1;
                if (type == 0x51 && len == 3 && changes.size() < kMaxTempos) {
                    std::int64_t us = (data[p] << 16) | (data[p + 1] << 8) | data[p + 2];
                    changes.emplace_back(tick, us > 0 ? us : kDefaultTempo);
                }
                p += len;
                ended = type == 0x2F;  // what follows inside the chunk is padding
                // Meta and system-exclusive events cancel running status: data bytes after one
                // have no status, and the synthesiser's player would read them as another event.
                running = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                std::uint32_t len = 0;
                if (!ReadVarLen(data, end, &p, &len) || len > end - p)
                    return 1;
                p += len;
                running = 0;
            } else {
                running = status;
                int kind = status & 0xF0;
                std::uint32_t need = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (need > end - p)
                    return 1;
                p += need;
            }
        }
        totalTicks = std::max(totalTicks, tick);
    }
    m_totalTicks = totalTicks;
    // Tempo changes in tick order; the later track wins a tie, as players apply them.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_tempos.push_back({0, kDefaultTempo, 0});
    for (const auto& change : changes) {
        Tempo& last = m_tempos.back();
        if (change.first == last.tick) {
            last.microsecondsPerQuarter = change.second;
            continue;
        }
        std::int64_t start = last.startMicroseconds + (change.first - last.tick) * last.microsecondsPerQuarter / m_division;
        m_tempos.push_back({change.first, change.second, start});
    }
    return 0;
}

std::int64_t CSmfTempoMap::TicksToMs(std::int64_t ticks) const
{
    if (m_division == 0 || ticks <= 0)
        return 0;
    ticks = std::min(ticks, kMaxTick);
    if (m_smpteMicrosPerTickX1000)
        return ticks * m_smpteMicrosPerTickX1000 / 1000 / 1000;
    const Tempo* tempo = &m_tempos.front();
    for (const Tempo& t : m_tempos) {
        if (t.tick > ticks)
            break;
        tempo = &t;
    }
    std::int64_t us = tempo->startMicroseconds + (ticks - tempo->tick) * tempo->microsecondsPerQuarter / m_division;
    return us / 1000;
}

std::int64_t CSmfTempoMap::MsToTicks(std::int64_t ms) const
{
    if (m_division == 0 || ms <= 0)
        return 0;
    ms = std::min<std::int64_t>(ms, INT32_MAX);
    std::int64_t us = ms * 1000;
    if (m_smpteMicrosPerTickX1000)
        return us * 1000 / m_smpteMicrosPerTickX1000;
    const Tempo* tempo = &m_tempos.front();
    for (const Tempo& t : m_tempos) {
        if (t.startMicroseconds > us)
            break;
        tempo = &t;
    }
    return tempo->tick + (us - tempo->startMicroseconds) * m_division / tempo->microsecondsPerQuarter;
}

} // namespace orvascoEngine
