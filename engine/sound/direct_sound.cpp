#include "engine/sound/direct_sound.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"

namespace orvascoEngine {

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
    static const bool usable = [] {
        platform::SoundDevice probe;
        return probe.Open() == 0;
    }();
    return usable;
}

} // namespace orvascoEngine
