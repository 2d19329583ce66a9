// The process's sound device: the software mixer on the audio output of the platform.
#pragma once

#include <memory>

#include "platform/sound_device.h"

namespace orvascoEngine {

class CDirectSound {
public:
    // Opens the output; a failure is logged and kept as the failure state.
    CDirectSound();
    virtual ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // 0 usable, 1 the output could not be opened.
    int GetFailureState() const { return m_failure; }
    // The cooperative level has no meaning on our output: 0, or 1 when the device failed
    // (logged with the level).
    int SetCooperativeLevel(int level);
    platform::SoundDevice& GetDevice() { return *m_device; }

private:
    std::unique_ptr<platform::SoundDevice> m_device;
    int m_failure = 0;
};

// Whether an audio output can be opened; tried once for each audio backend, the answer kept.
bool IsDirectSoundUsable();

} // namespace orvascoEngine
