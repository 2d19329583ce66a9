// The battle animation scene: plays the exchange the battle record holds, actor after actor over
// the scrolling background, with the two gauge panels, damage numbers, the critical graphic,
// skill cut-ins, curtains and quotes, then fades out and returns. It changes no unit and no
// record. Everything it shows comes from the record in the caller's context, so a caller
// without a map (a weapon demo) fills a record with units of its own and calls it the same way.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/battle_demo/demo_definition.h"
#include "game/battle_demo/demo_settings.h"
#include "game/battle_demo/demo_step_plan.h"
#include "game/gui/scene_base.h"
#include "game/gui/screen_build.h"

namespace VDR {

class CBattleDemoScene;
class CBattleRecord;
class CDemoBack;
class CDemoBackSymbolManager;
class CDemoDamageDisplay;
class CDemoGaugePanel;
class CDemoMessageWindow;
class CDemoStepList;
class CMapUnit;
class CMovieClip;

// The scene's own context: what the frame-script commands of its clips reach. The pointers are
// the scene's parts (not owned here).
class CBattleDemoContext : public CSceneContext {
public:
    CBattleDemoScene* scene = nullptr;
    CDemoMessageWindow* messageWindow = nullptr;
    // 0 the panel on the left of the screen, 1 the right.
    std::array<CDemoGaugePanel*, 2> gaugePanels{};
    CDemoDamageDisplay* damageDisplay = nullptr;
};

// The battle animation scene's own context of a context; null for any other context.
inline CBattleDemoContext* DemoContextOf(CSceneContext& ctx) { return dynamic_cast<CBattleDemoContext*>(&ctx); }

class CBattleDemoScene : public CSceneBase<CBattleDemoContext> {
public:
    // Scene states.
    // kBuilding: the set-up's steps, under the dark screen, before the fade-in.
    enum : int { kPlaying = 0, kFadingIn = 1, kFadingOut = 2, kReturning = 3, kBuilding = 10 };
    // How much of a frame the set-up may fill by the work clock before it waits for the next
    // (the screens' own figure).
    static constexpr std::uint32_t kSetUpBudgetMs = CScreenBuild::kFrameBudgetMs;
    // Fades in and out last this many frames.
    static constexpr int kFadeFrames = 15;
    // A cut-in slides in, then holds.
    static constexpr int kCutInSlideFrames = 10;
    static constexpr int kCutInHoldFrames = 20;

    // guiFile: the scene's GUI definition file (the key table's "DEMO" entry).
    explicit CBattleDemoScene(std::string guiFile);
    ~CBattleDemoScene() override;

    // Builds everything from the caller's context: definitions, background, panels, window,
    // damage display, the steps and the curtains; starts the fade-in. Pops nothing.
    void OnInit(CSceneContext& ctx) override;
    // The scene's state machine (fade-in, play and cancel, fade-out, return).
    void Update(CSceneContext& ctx) override;
    // The update pass over the parts: step list, background, curtain, panels, window, damage.
    void UpdateChildren(CSceneContext& ctx) override;
    // The draw pass: back layer, current step, forward layer, curtain, panels, window, damage.
    void DrawChildren(CSceneContext& ctx) override;

    // The overlay's fade-completion handler.
    void OnFadeEnd(CSceneContext& ctx);

    // Refills the gauge panel that shows participant k (0 A, 1 D, 2 AS, 3 DS).
    void FillGaugePanel(int k);
    // A gauge event of a frame script (0..18); other types do nothing.
    void OnGaugeEvent(int type);
    // Plays the curtain of an index (0 "CURTAIN_R", 1 "CURTAIN_L"); -1, or a curtain the
    // definitions lack, plays none.
    void PlayCurtain(int index);
    // The curtain clip of an index; null when the definitions lack it.
    CMovieClip* Curtain(int index) const;
    // The record's side selector, 0 or 1.
    int Sel() const { return m_plan.sel; }

    CDemoSettings& Settings() { return m_settings; }
    const DemoStepPlan& Plan() const { return m_plan; }
    CDemoStepList* StepList() const { return m_stepList.get(); }
    CDemoGaugePanel* GaugePanel(int side) const { return m_panels[static_cast<size_t>(side & 1)].get(); }
    CDemoMessageWindow* MessageWindow() const { return m_window.get(); }
    CDemoBack* Back() const { return m_back.get(); }
    CDemoDamageDisplay* DamageDisplay() const { return m_damage.get(); }
    CDemoBack* Background() const { return m_back.get(); }
    // HP lost and EN used so far by the attacker (0) and the defender (1).
    std::int32_t HpLost(int k) const { return m_hpLost[static_cast<size_t>(k & 1)]; }
    std::int32_t EnUsed(int k) const { return m_enUsed[static_cast<size_t>(k & 1)]; }
    const std::array<int, 4>& Rolls() const { return m_rolls; }
    CDemoDefinition& Definition(int slot, bool weapon)
    {
        return weapon ? m_weaponDefs[static_cast<size_t>(slot & 3)] : m_charaDefs[static_cast<size_t>(slot & 3)];
    }

private:
    // Reads the definitions of the plan and turns its items into steps.
    void BuildSteps();
    // The clip of one step of the plan with its cut-in layers.
    CMovieClip* BuildStep(const DemoPlanItem& item);
    // Adds a cut-in layer at row; false (nothing added) when its graphic is missing.
    bool AddCutIn(CMovieClip* clip, const DemoCutInPlan& cut, int row);
    CMapUnit* Unit(int slot) const;
    // Starts a fade; false when the root has no fade (its end then never comes).
    bool StartFade(bool in, CSceneContext& ctx);
    // The parts over the steps, the same in both passes: curtain, panels, window, damage.
    void ProcessOverlays(CSceneContext& ctx);
    // Runs set-up steps until the frame's budget from frameStartMs is spent (at least one);
    // the last one starts the fade-in.
    void ContinueSetUp(CSceneContext& ctx, std::uint32_t frameStartMs);
    void FinishSetUp(CSceneContext& ctx);

    // The fade handler's bound element; it outlives the scene inside the fade.
    struct FadeToken {
        CBattleDemoScene* owner = nullptr;
        void operator()(CSceneContext& ctx)
        {
            if (owner)
                owner->OnFadeEnd(ctx);
        }
    };
    orvascoEngine::ref_ptr<FadeToken> m_fadeToken;

    std::string m_guiFile;
    CBattleRecord* m_record = nullptr;
    int m_setUpStep = 0;
    bool m_setUpFrame = false;
    DemoStepPlan m_plan;
    std::array<std::int32_t, 2> m_hpLost{};
    std::array<std::int32_t, 2> m_enUsed{};
    std::array<int, 4> m_rolls{};
    std::array<CDemoDefinition, 4> m_weaponDefs;
    std::array<CDemoDefinition, 4> m_charaDefs;
    CDemoSettings m_settings;
    std::unique_ptr<CDemoBackSymbolManager> m_backSymbols;
    std::unique_ptr<CDemoStepList> m_stepList;
    std::unique_ptr<CDemoBack> m_back;
    std::array<std::unique_ptr<CDemoGaugePanel>, 2> m_panels;
    std::array<std::unique_ptr<CMovieClip>, 2> m_curtains;
    std::unique_ptr<CDemoMessageWindow> m_window;
    std::unique_ptr<CDemoDamageDisplay> m_damage;
    bool m_oneSided = false;
    int m_currentCurtain = -1;
};

} // namespace VDR
