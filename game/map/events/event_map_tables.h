// The built-in events of three map kinds, chosen by the battle list's factory id: a trap that
// marks every living player unit (0), a boss that may appear again and again (1), and a sniper
// that hits a random player unit (2). Each kind's state table runs its special state in place of
// the script function of a fixed name; the function only has to exist so that its name has an id.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/states/state_stack.h"
#include "game/map/states/state_table.h"

namespace VDR {

class CClipState;
class CMapCell;
class CScriptPlayer;
class CSlgMap;

// Factory ids of the battle list's "<factory" element.
namespace map_kind {
enum : int { kTrap = 0, kBoss = 1, kSnipe = 2 };
}

// The state table of a factory id: the trap, boss or snipe table for 0..2, null for any other id
// (the base table serves those). What the map services' CreateStateTable hands out.
std::unique_ptr<CSlgStateTable> CreateSpecialStateTable(int factoryId);

// A map's sniped unit loses a twentieth of its HP, but never falls below ten (or below what it
// had, when that was less): the HP left after a snipe.
int HpAfterSnipe(int currentHp);

// The trap: a "TRAP" clip of the effect symbols on the cell of every living player unit (in the
// player list's order) under the cell's first free key from 3; the state ends when every clip
// has played out. Seven clips are made when the table registers the state, more on demand; a
// missing clip skips the cell. The map centres on the hero unit when it is on the map.
class CTrapEventState : public CSimpleState {
public:
    static constexpr int kClips = 7;

    CTrapEventState() = default;
    ~CTrapEventState() override;
    CTrapEventState(const CTrapEventState&) = delete;
    CTrapEventState& operator=(const CTrapEventState&) = delete;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // Clips in use by this run, each with the cell index and key it was lent under.
    int InUse() const { return static_cast<int>(m_lent.size()); }
    int ClipCount() const { return static_cast<int>(m_clips.size()); }

private:
    struct Lent {
        CClipState* clip;
        int cell;
        int key;
    };
    CClipState* NewClip(CSceneContext& ctx);
    // Takes every clip still on a cell back.
    void TakeBack();

    std::vector<CClipState*> m_clips;
    std::vector<Lent> m_lent;
    // The view the clips were lent to, kept while they may stand on its cells.
    orvascoEngine::ref_ptr<CSlgMap> m_map;
};

// The boss: one run in four creates nothing; otherwise the map variable "GRIMALD_BATTLE" counts
// the run and a script creates unit 1000 + the count, of character "ENEMY_GRIMALD_SHIKA_2" plus
// the roll (0..2), gives it its weapons and lets it arrive on a free cell near cell 37, 45 or 53
// with the normal cut-in (map states 55, 60, 58). Without that character no boss is created.
class CBossCreateEventState : public CSimpleState {
public:
    static constexpr int kFirstUnitId = 1000;

    CBossCreateEventState();
    ~CBossCreateEventState() override;
    CBossCreateEventState(const CBossCreateEventState&) = delete;
    CBossCreateEventState& operator=(const CBossCreateEventState&) = delete;

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CScriptPlayer* Player() const { return m_player.get(); }

private:
    std::unique_ptr<CScriptPlayer> m_player;
};

// The sniper: a random living unit of the player list loses HP (HpAfterSnipe) while the
// "BOWMARK_SNIPE" clip of the effect symbols plays over the map; the turn display slides out
// when the state is registered and back in after every snipe. Without a living player unit
// nobody is hit and the state ends as after its clip.
class CSnipeEventState : public CSimpleState {
public:
    CSnipeEventState() = default;
    ~CSnipeEventState() override;
    CSnipeEventState(const CSnipeEventState&) = delete;
    CSnipeEventState& operator=(const CSnipeEventState&) = delete;

    // Update pass: the clip, then Update; draw pass: the clip.
    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CClipState* Clip() const { return m_clip; }
    // The unit hit by the last run; -1 none.
    int LastTarget() const { return m_target; }

private:
    CClipState* m_clip = nullptr;
    bool m_made = false;
    int m_target = -1;
};

// The tables. Each registers, after the standard event states, its special state under the id
// of its function name (kept as SpecialId, -1 when the battle data lacks the function; then no
// special state is registered).
class CSpecialStateTable : public CSlgStateTable {
public:
    int SpecialId() const { return m_specialId; }
    void RegisterEventStates(CSlgSceneContext& ctx) override;

protected:
    virtual const char* FunctionName() const = 0;
    virtual orvascoEngine::ref_ptr<IGuiContainer> MakeSpecialState() = 0;
    // The special state of id when id is the special id; else empty.
    orvascoEngine::ref_ptr<IGuiContainer> SpecialState(int id);

private:
    int m_specialId = -1;
};

// Ids 0..80 from the registered states, any other: the special state for the special id, else a
// script runner.
class CTrapStateTable : public CSpecialStateTable {
public:
    orvascoEngine::ref_ptr<IGuiContainer> CreateScriptState(int id) override;

protected:
    const char* FunctionName() const override { return "RUNEHAND_TRAP"; }
    orvascoEngine::ref_ptr<IGuiContainer> MakeSpecialState() override;
};

// Ids 0..80 and the special id from the registered states, any other a script runner.
class CBossStateTable : public CSpecialStateTable {
public:
    orvascoEngine::ref_ptr<IGuiContainer> GetState(int id) override;

protected:
    const char* FunctionName() const override { return "GRIMALD_CREATE"; }
    orvascoEngine::ref_ptr<IGuiContainer> MakeSpecialState() override;
};

class CSnipeStateTable : public CBossStateTable {
protected:
    const char* FunctionName() const override { return "BOWMARK_SNIPE"; }
    orvascoEngine::ref_ptr<IGuiContainer> MakeSpecialState() override;
};

} // namespace VDR
