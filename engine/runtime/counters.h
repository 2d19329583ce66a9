// The frame-stepped counters: the linear tween from a start to an end value over a number of
// frames, and the bounded counter that wraps at its ends. Both are kept in save archives.
#pragma once

#include <cstdint>

#include "engine/core/archivable.h"

namespace orvascoEngine {

class CTweenCounter : public IArchivable {
public:
    CTweenCounter() = default;

    void Serialize(ISaveArchive* archive) override;
    virtual std::int32_t Get() const { return m_value; }
    // current = start = v; step index 0 (end and frames kept).
    virtual void Reset(std::int32_t v);
    virtual void Step();
    virtual void StepBack();
    virtual bool IsAtStart() const { return m_value == m_start; }
    virtual bool IsAtEnd() const { return m_value == m_end; }
    virtual int GetKind() const { return 3; }

    void Set(std::int32_t start, std::int32_t end, std::int32_t frames);
    // A copy as it was, then Step.
    CTweenCounter PostIncrement();

    std::int32_t GetStepIndex() const { return m_index; }

private:
    std::int32_t Interpolate() const;

    std::int32_t m_value = 0;
    std::int32_t m_start = 0;
    std::int32_t m_end = 0;
    std::int32_t m_frames = 0;
    std::int32_t m_index = 0;
};

class CLimitCounter : public IArchivable {
public:
    CLimitCounter() = default;
    CLimitCounter(std::int32_t first, std::int32_t second, std::int32_t step = 1)
        : m_first(first), m_second(second), m_step(step)
    {
    }

    void Serialize(ISaveArchive* archive) override;
    virtual std::int32_t Get() const { return m_value; }
    // No clamping: a value beyond a bound comes back only by a step that tests that bound.
    virtual void Set(std::int32_t v) { m_value = v; }
    // One step towards the second bound; returns the bound its wrap test used.
    virtual std::int32_t Inc() { return Move(true); }
    // One step towards the first bound; returns the bound its wrap test used.
    virtual std::int32_t Dec() { return Move(false); }
    virtual bool IsAtStart() const { return m_value == m_first; }
    virtual bool IsAtEnd() const { return m_value == m_second; }
    virtual int GetKind() const { return 1; }

    CLimitCounter PostIncrement();
    // Above 0 the amount of one move; 0 or below, one move by 1 every (-step) calls.
    void SetStep(std::int32_t step) { m_step = step; }

private:
    std::int32_t Move(bool increment);

    std::int32_t m_value = 0;
    std::int32_t m_first = 0;
    std::int32_t m_second = 2147483647;
    std::int32_t m_step = 1;
    std::int32_t m_subStep = 0;
};

// The sound objects' time helpers: -1 and nothing written for a negative input, else 0.
int MsToTime(std::int32_t ms, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
             std::int32_t* milliseconds);
int TimeToMs(std::int32_t* ms, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
             std::int32_t milliseconds);

} // namespace orvascoEngine
