// The map's options panel over the game's options record: reads the six settings it shows and
// writes them back, applying the volumes, the grid and the frame skip at once.
#pragma once

#include <functional>

#include "game/app/game_options.h"
#include "game/map/command/options_state.h"

namespace VDR {

class CMapSettingsOfOptions : public IMapSettings {
public:
    // None owned; music and host must outlive this (CGameOptions::Apply needs both);
    // applyFrameSkip makes the record's frame skip the running game's (may be empty).
    CMapSettingsOfOptions(CGameOptions& options, IMusicVolume* music, IOptionsHost* host,
                          std::function<void()> applyFrameSkip)
        : m_options(options), m_music(music), m_host(host), m_applyFrameSkip(std::move(applyFrameSkip))
    {
    }

    CMapSettings Read() const override;
    void Write(const CMapSettings& settings) override;

private:
    CGameOptions& m_options;
    IMusicVolume* m_music;
    IOptionsHost* m_host;
    std::function<void()> m_applyFrameSkip;
};

} // namespace VDR
