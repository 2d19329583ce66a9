// Wave buffers: one software sound buffer of the device behind small integer results. Every
// operation answers 0 on success, 1 when no buffer is behind the object, 2 when the device
// refused, unless stated. Buffers are never lost, so Restore has nothing to do.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ref_ptr.h"
#include "engine/sound/pcm_stream.h"

namespace orvascoEngine {

class CDirectSound;
class CSoundSettings;

enum EWaveBufferStatus {
    kWaveBufferNone = 0,
    kWaveBufferLost = 1,
    kWaveBufferStopped = 2,
    kWaveBufferPlaying = 3,
};

class IWaveBuffer {
public:
    virtual ~IWaveBuffer() = default;
    virtual int IsValid() = 0;
    virtual int Create(const WaveFormat& format, std::uint32_t size, bool clear, const CSoundSettings* settings) = 0;
    virtual ref_ptr<IWaveBuffer> Duplicate() = 0;
    virtual int GetStatus() = 0;
    virtual int SetFormat(const WaveFormat& format) = 0;
    virtual int GetFormat(WaveFormat* out) = 0;
    virtual int SetCurrentPosition(std::uint32_t offset) = 0;
    virtual int GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) = 0;
    // Hundredths of a decibel, -10000..0.
    virtual int SetVolume(int volume) = 0;
    virtual int GetVolume(int* out) = 0;
    // -10000 (left) .. 10000 (right); needs the pan control setting.
    virtual int SetPan(int pan) = 0;
    virtual int GetPan(int* out) = 0;
    // Hz (0 the format's own); needs the frequency control setting.
    virtual int SetFrequency(int hz) = 0;
    virtual int GetFrequency(int* out) = 0;
    virtual int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
                     std::uint32_t* n2) = 0;
    virtual int Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2) = 0;
    // Ends a stopped buffer that has no duplicate at size bytes (whole blocks): what a
    // buffer filled before its exact length was known keeps.
    virtual int Truncate(std::uint32_t size) = 0;
    // Sets the event each time another `bytes` have played (null stops it); after it returns
    // the previous event is not touched.
    virtual int SetPlayedEvent(platform::Event* event, std::uint32_t bytes) = 0;
    // Where the valid bytes end: the buffer plays up to offset and stops there by itself, its
    // play cursor left on it (UINT32_MAX clears the mark).
    virtual int SetEndMark(std::uint32_t offset) = 0;
    // 0, or 3 when the device refused.
    virtual int Play(bool loop) = 0;
    virtual int Stop() = 0;
    virtual int Restore() = 0;
};

// Operations over one device buffer.
class CWaveBufferDS : public IWaveBuffer {
public:
    explicit CWaveBufferDS(CDirectSound* device) : m_device(device) {}
    int IsValid() override { return 1; }
    int GetStatus() override;
    int SetFormat(const WaveFormat& format) override;
    int GetFormat(WaveFormat* out) override;
    int SetCurrentPosition(std::uint32_t offset) override;
    int GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override;
    int SetVolume(int volume) override;
    int GetVolume(int* out) override;
    int SetPan(int pan) override;
    int GetPan(int* out) override;
    int SetFrequency(int hz) override;
    int GetFrequency(int* out) override;
    int Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
             std::uint32_t* n2) override;
    int Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2) override;
    int Truncate(std::uint32_t size) override;
    int SetPlayedEvent(platform::Event* event, std::uint32_t bytes) override;
    int SetEndMark(std::uint32_t offset) override;
    int Play(bool loop) override;
    int Stop() override;
    int Restore() override;

    platform::SoundBuffer* GetBuffer() { return m_buffer.get(); }

protected:
    CDirectSound* m_device;
    std::unique_ptr<platform::SoundBuffer> m_buffer;
    bool m_panControl = false;
    bool m_frequencyControl = false;
};

// The output format record; the mixer itself always runs at 48 kHz float stereo.
class CPrimaryWaveBuffer : public CWaveBufferDS {
public:
    using CWaveBufferDS::CWaveBufferDS;
    int Create(const WaveFormat& format, std::uint32_t size, bool clear, const CSoundSettings* settings) override;
    ref_ptr<IWaveBuffer> Duplicate() override { return ref_ptr<IWaveBuffer>(); }
    int GetStatus() override { return m_created ? kWaveBufferStopped : kWaveBufferNone; }
    int SetFormat(const WaveFormat& format) override;
    int GetFormat(WaveFormat* out) override;

private:
    bool m_created = false;
    WaveFormat m_format;
};

class CSecondaryWaveBuffer : public CWaveBufferDS {
public:
    using CWaveBufferDS::CWaveBufferDS;
    int Create(const WaveFormat& format, std::uint32_t size, bool clear, const CSoundSettings* settings) override;
    ref_ptr<IWaveBuffer> Duplicate() override;
};

// Stands in when there is no device: every operation answers -1.
class CSilentWaveBuffer : public IWaveBuffer {
public:
    int IsValid() override { return 0; }
    int Create(const WaveFormat&, std::uint32_t, bool, const CSoundSettings*) override { return -1; }
    ref_ptr<IWaveBuffer> Duplicate() override { return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true); }
    int GetStatus() override { return -1; }
    int SetFormat(const WaveFormat&) override { return -1; }
    int GetFormat(WaveFormat*) override { return -1; }
    int SetCurrentPosition(std::uint32_t) override { return -1; }
    int GetCurrentPosition(std::uint32_t*, std::uint32_t*) override { return -1; }
    int SetVolume(int) override { return -1; }
    int GetVolume(int*) override { return -1; }
    int SetPan(int) override { return -1; }
    int GetPan(int*) override { return -1; }
    int SetFrequency(int) override { return -1; }
    int GetFrequency(int*) override { return -1; }
    int Lock(std::uint32_t, std::uint32_t, void**, std::uint32_t*, void**, std::uint32_t*) override { return -1; }
    int Unlock(void*, std::uint32_t, void*, std::uint32_t) override { return -1; }
    int Play(bool) override { return -1; }
    int Truncate(std::uint32_t) override { return -1; }
    int SetPlayedEvent(platform::Event*, std::uint32_t) override { return -1; }
    int SetEndMark(std::uint32_t) override { return -1; }
    int Stop() override { return -1; }
    int Restore() override { return -1; }
};

} // namespace orvascoEngine
