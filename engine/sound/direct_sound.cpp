/*
 * Opens the platform's sound device when the object is made and keeps a failure as a state to be
 * asked for, while a separate probe tells whether a device can be opened at all.
 */
#include "engine/sound/direct_sound.h"

#include <atomic>
#include <cstddef>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "platform/audio_output.h"

namespace orvascoEngine {

// A failed open does not throw: the object and its device still exist, so callers check the
// failure state first.
CDirectSound::CDirectSound() : m_device(std::make_unique<platform::SoundDevice>())
{
    if (m_device->Open() != 0) {
        CErrorLog::Instance().Out("%s", SJIS("CDirectSound::CDirectSound() objectの作成に失敗").c_str());
        m_failure = 1;
    }
}

CDirectSound::~CDirectSound() = default;

int CDirectSound::SetCooperativeLevel(int level)
{
    if (m_failure != 0) {
        CErrorLog::Instance().Out(SJIS("CDirectSound::SetCooperativeLevel(%d) DirectSoundの初期化に失敗している").c_str(),
                                  level);
        return 1;
    }
    return 0;
}

bool IsDirectSoundUsable()
{
    // Probed once per backend (a test may choose another): opening a device is slow.
    static std::atomic<int> known[3] = {-1, -1, -1};
    const auto backend = static_cast<std::size_t>(platform::GetAudioBackend());
    if (backend >= 3)
        return false;
    // -1 means not tried yet; a failure is kept as 0 and not retried. Threads arriving together
    // may each probe.
    int usable = known[backend].load();
    if (usable < 0) {
        platform::SoundDevice probe;
        usable = probe.Open() == 0 ? 1 : 0;
        known[backend].store(usable);
    }
    return usable == 1;
}

} // namespace orvascoEngine
