// The record handed to every per-frame call of the object tree, and what scene control needs of
// the game root. It lives with the object tree, which runs on it; scene control builds on both.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/core/value_stack.h"
#include "engine/files/save_archive.h"
#include "game/gui/game_input.h"

namespace orvascoEngine {
class IPlaneSurface;
class ISoundCache;
}

namespace VDR {

class IGuiContainer;
class IGameInput;
class CTooltipArea;
class IFaceSource;
class CSymbolManager;
class CBgmPlayer;
class CScenarioEntry;
class CBattleRecord;
class CSceneContext;
class IScreenFade;
// The sound-effect cache's interface is the engine's (engine/sound/sound_caches.h).
using orvascoEngine::ISoundCache;
using orvascoEngine::CValueStack;

// A band of screen rows, from top (included) to bottom (excluded).
struct CScreenRows {
    int top = 0;
    int bottom = 0;
};

// The game root as scene control and the object tree see it. The pointers it hands out stay
// owned by the root for the whole run; null means the root has none.
class IGameRoot {
public:
    virtual ~IGameRoot() = default;
    // Asks for the end of the game (through the quit confirmation).
    virtual void RequestQuit() = 0;
    // Puts the tooltip of a hover area on the tooltip layer (when the tooltip option is on).
    virtual void ShowTip(CTooltipArea* area, CSceneContext& ctx) = 0;
    // Takes the tooltip layer's tip away.
    virtual void HideTip() = 0;
    // The face table of the character faces (the game data's CFaceTable).
    virtual IFaceSource* GetFaceTable() = 0;
    // The symbol manager of the overlays (it holds "UNKNOWN_G").
    virtual CSymbolManager* GetOverlaySymbols() = 0;
    // The sound-effect cache that frame scripts and buttons play through; null when the root
    // has none (nothing is heard).
    virtual orvascoEngine::ISoundCache* GetSoundCache() { return nullptr; }
    // The full-screen fade (game/gui/screen_fade.h); null when the root has none.
    virtual IScreenFade* GetScreenFade() { return nullptr; }
    // Opens help topic on the help layer (nothing while one is shown, or without a help layer).
    virtual void OpenHelp(int topic, CSceneContext& ctx) {}
    // The rows the help window's strips cover once slid in, so that what opens anywhere can
    // keep clear of them; none when the root has no help.
    virtual std::vector<CScreenRows> HelpStripRows() { return {}; }
    // Has help topic's title and text built ahead of its window, in a later frame (a state that
    // may offer the topic sets up), so that opening it draws no text; nothing without a help
    // layer.
    virtual void PrepareHelp(int topic) {}
    // Switches the running scenes on or off (the help window stops them while it is shown).
    virtual void SetScenesActive(bool active) {}
    // Whether the running scenes are on (a window that stops them gives back what it found).
    virtual bool AreScenesActive() { return true; }
    // The input object while it exists; null after it is gone.
    virtual IGameInput* InputObject() { return nullptr; }
    // Sets the frame-skip flag from the options record (no-op without one).
    virtual void ApplyFrameSkip() {}
};

// The record a scene's children run on. Its value stack is where scripts and states pass values
// (orvascoEngine::CValueStack). Its variable map is its own unless it is built over another's:
// the map scene's context shares its world's, so that the scripts' numbered variables and the
// world's are one.
class CSceneContext : public orvascoEngine::IArchivable, public orvascoEngine::CValueStack {
public:
    CSceneContext() : variables(m_ownVariables) {}
    // The variables are sharedVariables, which outlive the context.
    explicit CSceneContext(std::map<int, int>& sharedVariables) : variables(sharedVariables) {}
    // Contexts hold non-owning pointers to the objects around them; copying one would alias them.
    CSceneContext(const CSceneContext&) = delete;
    CSceneContext& operator=(const CSceneContext&) = delete;

    // Nothing of the plain context is kept; the map world keeps its own record.
    void Serialize(orvascoEngine::ISaveArchive* archive) override {}

    // Locks or unlocks the input, when the scene has one.
    void LockInput(bool locked)
    {
        if (input)
            input->SetLocked(locked);
    }
    // Shows the pointer and takes input, or hides it and locks input, when the scene has input.
    void ShowPointer(bool shown)
    {
        if (input) {
            input->SetCursorVisible(shown);
            input->SetLocked(!shown);
        }
    }

    // True during the update pass, false during the draw pass.
    bool isUpdatePass = false;
    // The object whose children are being run.
    IGuiContainer* currentContainer = nullptr;
    IGameInput* input = nullptr;
    orvascoEngine::ref_ptr<IGameRoot> gameRoot;
    // The plane that the draw pass draws on.
    orvascoEngine::IPlaneSurface* destination = nullptr;
    CBgmPlayer* musicPlayer = nullptr;
    // The scene that owns this context (never owning); empty in the root's context.
    orvascoEngine::ref_ptr<IGuiContainer> ownScene;
    // Inherited by the contexts of called scenes (the current scenario entry).
    orvascoEngine::ref_ptr<CScenarioEntry> sharedEntry;
    // Set in the root's context only.
    orvascoEngine::ref_ptr<CBattleRecord> battleRecord;
    // The numbered variables: the context's own, or those it was built over.
    std::map<int, int>& variables;
    // Texts by key; the adventure script files each message under the table's size.
    std::map<int, std::string> texts;

private:
    // The variables of a context built over none (only its address is taken before it is built).
    std::map<int, int> m_ownVariables;
};

} // namespace VDR
