/*
 * Converts between the options record's 0 or 1 bytes and the panel's bools, storing everything
 * before anything is applied.
 */
#include "game/app/map_settings.h"

#include <algorithm>

namespace VDR {

CMapSettings CMapSettingsOfOptions::Read() const
{
    CMapSettings s;
    s.musicVolume = m_options.musicVolume;
    s.effectVolume = m_options.soundEffectVolume;
    s.grid = m_options.mapGrid != 0;
    s.frameSkip = m_options.frameSkip != 0;
    s.musicChange = m_options.musicChange != 0;
    s.helpTips = m_options.helpTips != 0;
    return s;
}

void CMapSettingsOfOptions::Write(const CMapSettings& s)
{
    // A level of 130 is stored as 100 and -5 as 0.
    m_options.musicVolume = std::clamp(s.musicVolume, 0, 100);
    m_options.soundEffectVolume = std::clamp(s.effectVolume, 0, 100);
    m_options.mapGrid = s.grid ? 1 : 0;
    m_options.frameSkip = s.frameSkip ? 1 : 0;
    m_options.musicChange = s.musicChange ? 1 : 0;
    m_options.helpTips = s.helpTips ? 1 : 0;
    // Apply throws on a null target, so with either missing only the record changes.
    if (m_music && m_host)
        m_options.Apply(m_music, m_host);
    if (m_applyFrameSkip)
        m_applyFrameSkip();
}

} // namespace VDR
