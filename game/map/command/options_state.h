// State 48: the options panel on the map. It shows six of the user's settings; "OK" writes
// them and applies them at once, cancel (right button) leaves them as they were.
#pragma once

#include <string>

#include "game/gui/button.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class IPanel;

// The settings the map's options panel shows; volumes 0..100.
struct CMapSettings {
    int musicVolume = 80;
    int effectVolume = 80;
    bool grid = false;
    bool frameSkip = true;
    bool musicChange = false;
    bool helpTips = true;
    friend bool operator==(const CMapSettings&, const CMapSettings&) = default;
};

// Where the settings live (the game's options record); Write also applies them at once.
class IMapSettings {
public:
    virtual ~IMapSettings() = default;
    virtual CMapSettings Read() const = 0;
    virtual void Write(const CMapSettings& settings) = 0;
};

class COptionsState : public CStateBase {
public:
    enum : int { kWaiting = 0, kCancelled = 1, kDone = 2 };
    enum Switch : int { kGrid = 0, kFrameSkip = 1, kMusicChange = 2, kHelp = 3, kSwitches = 4 };
    static constexpr int kLevels = 11;

    // settings: not owned; null: the state answers at once and writes nothing.
    explicit COptionsState(IMapSettings* settings) : m_settings(settings) {}

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // The level a stored volume shows: volume / 10 within 0..10.
    static int LevelOfVolume(int volume);
    IPanel* Panel() const { return m_panel; }
    int MusicLevel() const { return m_musicLevel; }
    int EffectLevel() const { return m_effectLevel; }

private:
    void SetToggle(IPanel* panel, bool on, CSceneContext& ctx);
    void ShowLevel(IPanel* panel, CButton*& marked, int level);
    void OnToggle(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnVolume(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnOk(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    bool IsOn(int which) const;

    IMapSettings* m_settings;
    IPanel* m_panel = nullptr;
    IPanel* m_switches[kSwitches] = {nullptr, nullptr, nullptr, nullptr};
    int m_musicLevel = 0;
    int m_effectLevel = 0;
    IPanel* m_musicButtons = nullptr;
    CButton* m_markedMusic = nullptr;
    IPanel* m_effectButtons = nullptr;
    CButton* m_markedEffect = nullptr;
};

} // namespace VDR
