// The settings that every new wave buffer is made with, and the stream factory that the
// wave sounds decode through. The sound factory and the wave output share one.
#pragma once

#include "engine/core/ref_ptr.h"
#include "engine/sound/pcm_stream.h"

namespace orvascoEngine {

class CSoundSettings {
public:
    CSoundSettings() : m_streamFactory(make_ref<CPcmStreamFactory>()) {}
    virtual ~CSoundSettings() = default;
    // Buffers keep playing while another application has the focus (always so here).
    virtual void SetGlobalFocus(bool on) { m_globalFocus = on; }
    virtual bool GetGlobalFocus() const { return m_globalFocus; }
    // New buffers accept SetPan only with this set.
    virtual void SetPanControl(bool on) { m_panControl = on; }
    virtual bool GetPanControl() const { return m_panControl; }
    // New buffers accept SetFrequency only with this set.
    virtual void SetFrequencyControl(bool on) { m_frequencyControl = on; }
    virtual bool GetFrequencyControl() const { return m_frequencyControl; }
    virtual void SetStreamFactory(const ref_ptr<CPcmStreamFactory>& factory) { m_streamFactory = factory; }
    virtual ref_ptr<CPcmStreamFactory> GetStreamFactory() const { return m_streamFactory; }

private:
    bool m_globalFocus = false;
    bool m_panControl = false;
    bool m_frequencyControl = false;
    ref_ptr<CPcmStreamFactory> m_streamFactory;
};

} // namespace orvascoEngine
