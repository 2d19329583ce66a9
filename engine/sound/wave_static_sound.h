// Wave sounds: the static sound that decodes a whole file into one buffer (short effects),
// and the switchable sound the factory hands out, which holds a static or a streamed sound
// and can change between them keeping file, loop flag, volume and playing state.
#pragma once

#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/sound/sound_output.h"

namespace orvascoEngine {

class CWaveStaticSound : public IWaveSound {
public:
    explicit CWaveStaticSound(ISoundOutput* output);
    ~CWaveStaticSound() override;

    int Open(const std::string& fileName) override { return Load(fileName); }
    int Close() override;
    int Play() override;
    int Pause() override;
    int Replay() override;
    int Stop() override;
    bool IsPlay() override;
    int SetLoopPlay(bool loop) override;
    bool IsLoopPlay() override { return m_loop; }
    int SetCurrentPos(int milliseconds) override;
    int GetCurrentPos() override;
    int GetLength() override { return m_length; }
    int SetVolume(int volume) override;
    int GetVolume() override;
    int GetType() override { return kSoundWaveStatic; }
    std::string GetFileName() override { return m_fileName; }
    int Restore() override;

    // 0 loaded (or nothing to load: the sound stays silent); 1 no buffer; 2 lock;
    // 3 read; 4 unlock.
    int Load(const std::string& fileName);

private:
    ref_ptr<IWaveBuffer> m_buffer;
    std::string m_fileName;
    int m_pauseCount = 0;
    bool m_loop = false;
    std::uint32_t m_bytesPerSecond = 0;
    int m_length = 0;
    ISoundOutput* m_output;
};

class CSwitchableWaveSound : public IWaveSound {
public:
    explicit CSwitchableWaveSound(ISoundOutput* output);
    ~CSwitchableWaveSound() override;

    int Open(const std::string& fileName) override { return m_inner->Open(fileName); }
    int Close() override { return m_inner->Close(); }
    int Play() override { return m_inner->Play(); }
    int Pause() override { return m_inner->Pause(); }
    int Replay() override { return m_inner->Replay(); }
    // Stops keeping the volume.
    int Stop() override;
    bool IsPlay() override { return m_inner->IsPlay(); }
    int SetLoopPlay(bool loop) override { return m_inner->SetLoopPlay(loop); }
    bool IsLoopPlay() override { return m_inner->IsLoopPlay(); }
    int SetCurrentPos(int milliseconds) override { return m_inner->SetCurrentPos(milliseconds); }
    int GetCurrentPos() override { return m_inner->GetCurrentPos(); }
    int GetLength() override { return m_inner->GetLength(); }
    int SetVolume(int volume) override { return m_inner->SetVolume(volume); }
    int GetVolume() override { return m_inner->GetVolume(); }
    int GetType() override { return kSoundWaveSwitchable; }
    std::string GetFileName() override { return m_inner->GetFileName(); }
    int Restore() override { return m_inner->Restore(); }

    // Streamed (true) or static (false).
    void SetStreamMode(bool stream);
    // The sound inside, for tests and tools.
    IWaveSound* GetInner() { return m_inner.get(); }

private:
    // The inner sound's volume to keep over a stop or a switch.
    int CarriedVolume();
    bool IsEmptyStatic();
    ref_ptr<IWaveSound> m_inner;
    ISoundOutput* m_output;
    bool m_streamMode = false;
};

} // namespace orvascoEngine
