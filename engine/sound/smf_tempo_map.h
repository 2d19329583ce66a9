// The timing of a standard MIDI file: its division, its tempo changes and its last tick,
// read with every count bounded by the bytes that are there. Converts ticks and milliseconds
// both ways.
#pragma once

#include <cstdint>
#include <vector>

namespace orvascoEngine {

class CSmfTempoMap {
public:
    // 0 read; 1 not a whole standard MIDI file: header missing, division 0, no tracks, fewer
    // track chunks than the header declares, a chunk running past the file, an event cut by
    // its chunk's end, running status with no status before it (meta and system-exclusive
    // events cancel it), or a track without its end event.
    int Parse(const std::uint8_t* data, std::uint32_t size);

    std::int64_t GetTotalTicks() const { return m_totalTicks; }
    std::int64_t TicksToMs(std::int64_t ticks) const;
    std::int64_t MsToTicks(std::int64_t ms) const;
    std::int64_t GetLengthMs() const { return TicksToMs(m_totalTicks); }
    // Whether the division counts ticks of SMPTE frames rather than of quarter notes.
    bool IsTimedInFrames() const { return m_smpteMicrosPerTickX1000 != 0; }

private:
    struct Tempo {
        std::int64_t tick;
        std::int64_t microsecondsPerQuarter;
        // Microseconds from the start to this change.
        std::int64_t startMicroseconds;
    };

    int m_division = 0;
    // SMPTE timing: microseconds per tick, else 0.
    std::int64_t m_smpteMicrosPerTickX1000 = 0;
    std::vector<Tempo> m_tempos;
    std::int64_t m_totalTicks = 0;
};

} // namespace orvascoEngine
