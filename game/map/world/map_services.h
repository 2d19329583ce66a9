// What the map-battle core needs of the subsystems around it (the battle-list reader, the map
// scripts and effects, the player's command states and panels, the battle presentation and the
// application's screen). The world holds one; the subsystems that own these pieces implement it.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/ref_ptr.h"

namespace VDR {

class CEffectLayer;
class CGuiObject;
class CMapUnit;
class CProgressStore;
class CSlgSceneContext;
class CSlgStateTable;
class CSlgWorld;
class IBattleData;
class IGuiContainer;
class IMapSettings;

class IMapServices {
public:
    virtual ~IMapServices() = default;

    // --- battle data and the map screen ---
    // Reads the battle list of a battle number into new battle data; null when it cannot be read.
    virtual std::unique_ptr<IBattleData> LoadBattleData(int battleNumber, CSlgWorld& world) = 0;
    // Builds the map screen's windows and panels into the effect layer: the two message windows,
    // the forecast panels (0 left, 1 right), the turn display and the yes/no dialog. Once per map.
    // ctx: the map scene's context, over its world.
    virtual void SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx) = 0;
    // show: the layer's stored item of index is added again as child 100 + index; otherwise that
    // child is removed.
    virtual void ShowPanelItem(CEffectLayer& layer, bool show, int index) = 0;
    // Fills forecast panel index (0 left, 1 right) with the unit's values, HP and EN lowered by
    // the damages; mode 0 shows value as the hit percentage.
    virtual void FillForecastPanel(CEffectLayer& layer, int index, CMapUnit* unit, int mode, int value,
                                   int hpDamage, int enDamage) = 0;

    // --- map states ---
    // The state-table variant of factory ids 0..2 (trap, boss, snipe); null for any other id,
    // which the base table serves.
    virtual std::unique_ptr<CSlgStateTable> CreateStateTable(int factoryId) = 0;
    // A new state of a built-in id (0..80), which the state table files once per map; the game
    // makes it from the id's row of the map's state list (game/map/events/map_state_list.h).
    // Empty when none is built: the id then answers a call at once. State 61 comes with its
    // cancel operand set to 68.
    virtual orvascoEngine::ref_ptr<IGuiContainer> CreateState(int id, CSlgWorld& world) = 0;

    // --- results ---
    // The end-of-map commit into the progress store for outcome (0 victory, 1 defeat, -1 none
    // decided); the value stack is left as it was.
    virtual void CommitMapResult(CSlgWorld& world, int outcome) = 0;
    // The progress store of the run; null when there is none (the sortie ids then go nowhere).
    virtual CProgressStore* ProgressStore() = 0;

    // --- the battle presentation ---
    // True when the application's scene factory can make the battle animation scene (type 10);
    // otherwise an exchange is shown by the compact display.
    virtual bool CanShowBattleAnimation() { return false; }
    // The options record's setting that lets the battle music change with the animation off.
    virtual bool IsBattleMusicChangeOn() { return false; }
    // The user's settings that the map's options panel changes; null when there are none.
    virtual IMapSettings* MapSettings() { return nullptr; }

    // --- the application's screen (no-ops without a screen) ---
    // True when the fade overlay is idle and the screen is already dark.
    virtual bool IsScreenFadedOut() { return false; }
    // True while a fade of the screen runs, either way.
    virtual bool IsScreenFading() { return false; }
    // Starts a fade of frames toward dark (out) or clear; done runs once when it ends. Without a
    // screen the fade ends at once.
    virtual void StartFade(bool out, int frames, std::function<void()> done)
    {
        if (done)
            done();
    }
    // Sets the game root's end flag byte.
    virtual void SetEndFlag() {}
    // Takes the tooltip layer's tip away.
    virtual void HideTip() {}
    // The game root's frame skipping: -1 back to the player's option, 0 off, 1 on.
    virtual void SetFrameSkip(int flag) {}
    // A character has arrived on a map: the options record keeps it among the arrived ones.
    virtual void NoteArrival(int characterId) {}
    // The map that is ending comes again (a retry, or back to its continue file): the pictures
    // its set-up loads are asked of the picture store's worker while the closing fade runs.
    virtual void AskMapPicturesAhead() {}
};

} // namespace VDR
