// The map-battle world: the units of the three sides and their weapon instances, the map view,
// the battle-list data, the variables (the system variables under negative keys, which the map
// scene's context shares with its scripts), the work area of the range computations and the
// continue-file record. Plain data that the map scene owns: the screens hold their own context
// and read the world.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "engine/core/ref_ptr.h"
#include "game/data/weapon.h"
#include "game/map/world/ai_strategy.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/cell_set.h"
#include "game/map/world/exchange_view.h"
#include "game/map/world/map_grid.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/unit_pictures.h"

namespace orvascoEngine {
class CFrameWorkQueue;
}

namespace VDR {

class CProgressStore;
class CCharaDatabase;
class CBattleRecord;
class CEffectLayer;
class CGridGraphics;
class CMapCell;
class CSlgMap;
class CSlgWorld;
class CSlgStateStack;
class CSymbolManager;
class IMapServices;

// The system variables: the keys under which the values the map's states and rules hand one
// another are kept in the world's variable map. The world's named accessors read and write them
// there; the numbers are what the map's scripts use.
namespace world_var {
enum : int {
    kExpertNegative = -3, kNextDeployId = -4, kPanelChoice = -5, kActingUnit = -6, kTargetUnit = -7,
    kWeaponInUse = -8, kCursorCell = -10, kNextWeaponId = -11, kPresentation = -12,
    kExpertIndex = -13, kLoseIndex = -14, kVictoryIndex = -15, kEnemyArrived = -16,
    kEndPhase = -17, kPhaseSide = -18, kProficiency = -19, kFpTotal = -20, kBpTotal = -21,
    kTurn = -22, kBattleNumber = -23, kFreshStart = -24
};
}

struct AttackRecord;

class CAbilityRegistry;
class CCharaDatabase;
class CFaceTable;
class CGraphicObject;
class CGuiDef;
class IGameDataRoot;
class CProgressStore;
class CScenarioEntry;
class CScenarioTable;
class CWeaponTable;

// The game's databases that the map reads (owned by the game root; null: absent).
struct CMapDatabases {
    CCharaDatabase* characters = nullptr;
    CProgressStore* progress = nullptr;
    CAbilityRegistry* items = nullptr;
    CWeaponTable* weapons = nullptr;
    CFaceTable* faces = nullptr;
    // The spirit registry (its icons on the status panels).
    CAbilityRegistry* spirits = nullptr;
    CScenarioTable* scenarios = nullptr;
};

// One cell of a range bucket.
struct RangeEntry {
    std::int32_t unitId = -1;
    std::int32_t cell = -1;
    bool reach = false;
    bool shape = false;
};

// A point on the screen.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// One shown map message: side 0 left window, 1 right.
struct MessageLogEntry {
    int hideName = 0;
    int textIndex = -1;
    int face = -1;
    int character = -1;
    int unitId = -1;
    int side = 0;
};

// The view over a world's own records: the game's battle record (its four sides) and the
// world's map-weapon record (the hit under its current-target position).
class CRecordExchangeView : public IExchangeView {
public:
    explicit CRecordExchangeView(const CSlgWorld* world) : m_world(world) {}

    bool TakesPart(int side) const override;
    std::int32_t UnitId(int side) const override;
    std::int64_t DamageDealt(int side) const override;
    bool CurrentMapWeaponHit(std::int32_t* unitId, std::int64_t* damage) const override;

private:
    const CSlgWorld* m_world;
};

class CSlgWorld : public orvascoEngine::IArchivable, public IWeaponInstances {
public:
    CSlgWorld();
    ~CSlgWorld() override;

    // --- lookups (null or -1 when nothing matches; never insert) ---
    // The map's cell as the rules read it (null without a map or outside it).
    CGridCell* GetCell(int index) const { return grid ? grid->Cell(index) : nullptr; }
    int CellCount() const { return grid ? grid->CellCount() : 0; }
    CGridCell* GetCursorCell();
    CMapUnit* FindUnit(int id) const;
    CWeapon* FindWeapon(int id) const override;
    CMapUnit* FindUnitByName(const std::string& name) const;
    int FindUnitIdByChara(int chara) const;
    // The first unit of the side whose character is chara or descends from it; -1 none.
    int FindSideUnitByChara(int chara, int side) const;
    // The first unit (player, enemy, neutral) whose face the face map lets key stand for.
    int FindUnitIdByFace(int key) const;
    // The first unit of side 0..2 whose map file is text and whose map symbols are loaded.
    int FindUnitIdByName(const std::string& text, int side) const;
    // Screen position of a focus target: 2 the pointer (as the caller hands it in, from the
    // scene's input); 3 the acting unit, 4 the target unit, each above its map sprite; 1 the
    // target unit's cell; any other the acting unit's cell or else the cursor cell. False
    // (nothing written) when the target has no position.
    bool GetTargetScreenPos(int mode, int* x, int* y, std::optional<ScreenPoint> pointer = std::nullopt) const;
    // Stores GetTargetScreenPos (mode) as the camera position (kept when there is none).
    void FocusOn(int mode, std::optional<ScreenPoint> pointer = std::nullopt);
    bool IsInSideList(const CMapUnit* unit, int side) const;
    bool IsReadyUnit(int id) const;
    int CountReadyUnits(const std::vector<std::int32_t>& ids) const;
    std::vector<std::int32_t>* SideList(int side);
    const std::vector<std::int32_t>* SideList(int side) const;
    const CRosterRecord* FindCharaGrowth(int index) const;

    // --- changes ---
    void AddUnit(int id, std::unique_ptr<CMapUnit> unit, bool toSide);
    std::unique_ptr<CMapUnit> DetachUnit(int id, bool fromSide);
    // A unit the last attack's record names, deleted before that attack's result is applied
    // (an event of the attack replaced or removed it), is held off the map until then.
    void DeleteUnit(int id);
    // The unit is the one the world has under its id (not one held for a result, nor gone).
    bool IsOnMap(const CMapUnit* unit) const { return unit && FindUnit(unit->id) == unit; }
    // The battle record's sides or the map-weapon record name the unit.
    bool IsNamedByAttackRecords(const CMapUnit* unit) const;
    // An attack fills its record: units held for an earlier result go, this one's are kept.
    void BeginAttackResult();
    // The attack's result is applied: the units held for it go, and the record reads them as
    // none from here on.
    void EndAttackResult();
    void ReleaseUnitWeapons(CMapUnit* unit);
    void AddWeapon(int id, std::unique_ptr<CWeapon> weapon);
    // Removes the id from the side's list (side -1: the unit's own); returns the index after it.
    size_t RemoveFromSideList(const CMapUnit* unit, int side, bool computerList);
    void StandByUnitsInSet(int side, const std::set<std::int32_t>& ids);
    void AddCharaGrowth(int index, const CRosterRecord& record);
    // Whether the map starts fresh: variable -24 is anything but 0 (0 is a resume, whose world
    // came back from the continue file and takes no starting values).
    bool IsFreshStart() { return GetVariable(world_var::kFreshStart) != 0; }
    // Sets the variable on a fresh start only.
    void SetInitialVariable(int key, int value);
    void InitVariables();
    int GetVariable(int key) { return variables[key]; }
    void SetVariable(int key, int value) { variables[key] = value; }

    // --- the system variables by name ---
    // Their one store is the world's variable map (variables), under the keys of world_var: the
    // map's scripts read and write them there by number, so no second copy is kept in step.
    // A read of one not yet set makes it (as 0), as a script's read does; the const reads,
    // for the world's own const work, make nothing.
    // The unit whose command or strategy is in progress.
    int ActingUnitId() { return GetVariable(world_var::kActingUnit); }
    int ActingUnitId() const { return ReadVariable(world_var::kActingUnit); }
    void SetActingUnitId(int id) { SetVariable(world_var::kActingUnit, id); }
    // The unit on the cursor cell, or the one a command or strategy aims at (-1 none).
    int TargetUnitId() { return GetVariable(world_var::kTargetUnit); }
    int TargetUnitId() const { return ReadVariable(world_var::kTargetUnit); }
    void SetTargetUnitId(int id) { SetVariable(world_var::kTargetUnit, id); }
    // The cell index under the map cursor, also a move's destination (-1 none).
    int CursorCell() { return GetVariable(world_var::kCursorCell); }
    int CursorCell() const { return ReadVariable(world_var::kCursorCell); }
    void SetCursorCell(int cell) { SetVariable(world_var::kCursorCell, cell); }
    // The id of the weapon instance in use, and the instance (null when none has the id).
    int WeaponInUseId() { return GetVariable(world_var::kWeaponInUse); }
    void SetWeaponInUseId(int weaponId) { SetVariable(world_var::kWeaponInUse, weaponId); }
    CWeapon* WeaponInUse() { return FindWeapon(WeaponInUseId()); }
    // The spirit slot or item key chosen on a panel.
    int PanelChoice() { return GetVariable(world_var::kPanelChoice); }
    void SetPanelChoice(int choice) { SetVariable(world_var::kPanelChoice, choice); }
    // How an exchange is shown: 1 the battle animation scene, 0 the compact display over the map.
    int Presentation() { return GetVariable(world_var::kPresentation); }
    void SetPresentation(int presentation) { SetVariable(world_var::kPresentation, presentation); }
    // The side whose phase runs (0 player, 1 enemy, 2 neutral) and the turn number.
    int PhaseSide() { return GetVariable(world_var::kPhaseSide); }
    void SetPhaseSide(int side) { SetVariable(world_var::kPhaseSide, side); }
    int Turn() { return GetVariable(world_var::kTurn); }
    void SetTurn(int turn) { SetVariable(world_var::kTurn, turn); }
    // An enemy arrived during the phase: the computer's phase walks its list again.
    bool EnemyArrived() { return GetVariable(world_var::kEnemyArrived) != 0; }
    void SetEnemyArrived(bool arrived) { SetVariable(world_var::kEnemyArrived, arrived ? 1 : 0); }
    // The player asked the turn menu to end the phase (the value 1).
    bool EndPhaseRequested() { return GetVariable(world_var::kEndPhase) == 1; }
    void SetEndPhaseRequested(bool requested) { SetVariable(world_var::kEndPhase, requested ? 1 : 0); }
    // The map's running proficiency value and its FP and BP totals.
    int Proficiency() { return GetVariable(world_var::kProficiency); }
    void SetProficiency(int value) { SetVariable(world_var::kProficiency, value); }
    int FpTotal() { return GetVariable(world_var::kFpTotal); }
    void SetFpTotal(int value) { SetVariable(world_var::kFpTotal, value); }
    int BpTotal() { return GetVariable(world_var::kBpTotal); }
    void SetBpTotal(int value) { SetVariable(world_var::kBpTotal, value); }
    // The battle number of the map (-1 has the calling scene resume the map from the continue
    // file); whether the map starts fresh is IsFreshStart above.
    int BattleNumber() { return GetVariable(world_var::kBattleNumber); }
    void SetBattleNumber(int battle) { SetVariable(world_var::kBattleNumber, battle); }
    void SetFreshStart(bool fresh) { SetVariable(world_var::kFreshStart, fresh ? 1 : 0); }
    // The id the next unit deployed during the map takes (counting down) and the next weapon
    // instance's id (counting up).
    int NextDeployId() { return GetVariable(world_var::kNextDeployId); }
    void SetNextDeployId(int id) { SetVariable(world_var::kNextDeployId, id); }
    int NextWeaponId() { return GetVariable(world_var::kNextWeaponId); }
    void SetNextWeaponId(int id) { SetVariable(world_var::kNextWeaponId, id); }
    // The active victory, defeat and expert condition of the battle list (an index into its
    // list; a negative expert index: the map has none, or it was achieved).
    int VictoryIndex() { return GetVariable(world_var::kVictoryIndex); }
    void SetVictoryIndex(int index) { SetVariable(world_var::kVictoryIndex, index); }
    int LoseIndex() { return GetVariable(world_var::kLoseIndex); }
    void SetLoseIndex(int index) { SetVariable(world_var::kLoseIndex, index); }
    int ExpertIndex() { return GetVariable(world_var::kExpertIndex); }
    void SetExpertIndex(int index) { SetVariable(world_var::kExpertIndex, index); }
    // The expert condition is switched off for this map (the map's start arguments had none).
    bool ExpertSwitchedOff() { return GetVariable(world_var::kExpertNegative) != 0; }
    void SetExpertSwitchedOff(bool off) { SetVariable(world_var::kExpertNegative, off ? 1 : 0); }
    // A variable as it stands, without making it (0 when not set).
    int ReadVariable(int key) const
    {
        auto it = variables.find(key);
        return it == variables.end() ? 0 : it->second;
    }

    void ClearUnits();
    // Files a shown message at the front of the log.
    void LogMessage(const MessageLogEntry& entry) { messageLog.push_front(entry); }
    void ClearWeapons();
    void TickAllStatusCounters();
    void StartSideUpkeep(int side);
    void ChangeSideMorale(int side, int event, int exceptId);
    // The five square graphics from the scene's definitions, handed to the map view's overlay
    // settings (the view must be loaded first). These and the other members that need the view
    // are game/map/view/world_view.cpp's, built with the view.
    void LoadGridGraphics(CGuiDef& definitions);
    CGraphicObject* GridGraphic(int index) const;

    // --- range buckets ---
    // Sizes the bucket vector to n (capped at twice the cell count, at least 0).
    void SizeRangeBuckets(std::int64_t n);
    int RangeBucketCount() const { return static_cast<int>(rangeBuckets.size()); }
    void ResetRangeMarks();
    void RemoveReachEntry(int k, int cell);
    void RemoveShapeEntry(int k, int cell);
    void AddReachEntry(int k, int unitId, int cell);
    void AddShapeEntry(int k, int unitId, int cell);
    int UnitIdInRange(const CGridCell* cell, bool shape) const;
    bool HasFoeInReach(std::int64_t n, int reach, int side) const;
    bool TestRangeBucket(std::int64_t n, int side, bool sameSide, int reach, bool shape, bool sideTest) const;
    bool HasUnitInDirection(int dir, std::int64_t from, std::int64_t to, int side) const;
    // Shape entries of distances from..to: per direction 0..3 the active units not of side
    // (any side when negative; the diamond's direction 4 counts as 0; a cell marked from two
    // directions counts in both), and the directions that hold the unit fixedId.
    void CountUnitsByDirection(std::int64_t from, std::int64_t to, int side, int fixedId, int counts[4],
                               bool holdsFixed[4]) const;
    void CollectUnitsInReach(int side, bool same, std::vector<std::int32_t>* out) const;
    bool HasUnitOnMarkedCells(int side) const;
    void CollectTargets(int mode, int side, std::int64_t from, std::int64_t to, int dir,
                        std::set<std::int32_t>* out) const;
    void ClearRouteMarks();
    void ClearMarkedMoves();

    // --- continue file ---
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    void SaveWorld(orvascoEngine::ISaveArchive* archive);
    // True when the record was read whole; otherwise nothing of the world changed.
    bool LoadWorld(orvascoEngine::ISaveArchive* archive);
    // After a load: the battle list again, then RestoreAfterLoad.
    void ReloadBattleData();
    // What the continue file does not hold, for a battle data read anew: the names of units
    // deployed during the map again, units out of play of the computer dropped, every other
    // unit's status, items and map symbols rebuilt, every weapon instance refreshed.
    void RestoreAfterLoad();
    // The player units deployed during the map (ids above the next deployment id) get the
    // names "_CHARA1", "_CHARA2", ... in id order in the battle data.
    void NameDeployedUnits();
    // A unit's status from its character and a copy of its roster record.
    void RebuildUnitStatus(CMapUnit* unit);
    // A unit's map symbols: shared with a unit of its side that has its map file loaded, else
    // loaded anew (nothing without a map file).
    void RebuildMapSymbols(CMapUnit* unit);
    // The definition copied again from the weapon table and the battle modifiers applied.
    void RefreshWeaponInstance(CMapUnit* unit, CWeapon* weapon);

    // Owned; never null.
    void SetBattleData(std::unique_ptr<IBattleData> data);
    IBattleData* BattleData() const { return battleData.get(); }
    // Not owned; the map scene's factory.
    IAiFactory* aiFactory = nullptr;
    // Not owned; what the conditions read of the exchange: the world's own view over its
    // records unless a caller puts another in its place.
    const IExchangeView* exchangeView = nullptr;
    CRecordExchangeView recordView{this};
    // Not owned: what the core asks of the subsystems around it (game/map/world/map_services.h).
    IMapServices* services = nullptr;
    // Not owned: the map scene's effect layer and state stack (null outside a map scene).
    CEffectLayer* effectLayer = nullptr;
    CSlgStateStack* stateStack = nullptr;
    // Not owned: the map scene's frame work, which its frames after the set-up run a step at a
    // time (null outside a map scene).
    orvascoEngine::CFrameWorkQueue* frameWork = nullptr;
    // Not owned: the map's symbols (phase banners, the turn display's flash); null: none.
    CSymbolManager* symbols = nullptr;
    // Not owned: the map scene's GUI definitions, which the map states build their panels from;
    // null: none (such a state then answers at once).
    CGuiDef* guiDef = nullptr;
    // Where the map states open their rings and dialogs: the screen point the player last picked
    // on an empty cell, or the one FocusOn last stored.
    int focusX = 0, focusY = 0;
    // The game's databases that the battle results write to and the resume rebuilds from; null
    // members where a world has none (the progress then comes from the map services, and
    // without either the gains reach no roster).
    CMapDatabases databases;

    std::unique_ptr<IBattleData> battleData;
    // The cells the last marking walk reached (move area, route, range, placements).
    CCellSet markedCells;
    int cameraX = 0, cameraY = 0;
    std::vector<std::int32_t> playerIds, enemyIds, neutralIds, computerPlayerIds;
    std::set<std::int32_t> fallenPlayers;
    // The map messages since the end of the last event run, newest first.
    std::deque<MessageLogEntry> messageLog;
    std::uint8_t idle = 1;
    std::map<std::int32_t, std::unique_ptr<CMapUnit>> units;
    // Units deleted while the last attack's result was still to be applied, and whether it is.
    std::vector<std::unique_ptr<CMapUnit>> heldForResult;
    bool attackResultPending = false;
    std::map<std::int32_t, std::unique_ptr<CWeapon>> weapons;
    std::vector<std::vector<RangeEntry>> rangeBuckets;
    // The track the map plays: the continue file keeps it (the map scene hands in the one
    // playing when it saves) and the resumed map plays it again.
    std::int32_t musicNumber = -1;
    std::vector<std::int32_t> gainedItems;
    // Puts the map view in place (null: none) and holds its cell grid with it.
    void SetMap(orvascoEngine::ref_ptr<CSlgMap> view);
    // The map view, which draws the grid's cells (set through SetMap).
    orvascoEngine::ref_ptr<CSlgMap> map;
    // The map view as what the world has it do (set and cleared with it by SetMap).
    IUnitPictures* pictures = nullptr;
    // The map's cells, their terrain, units and the walks' marks: what the rules and the
    // computer's play read and mark. Shared with the view that draws them.
    std::shared_ptr<CMapGrid> grid;
    // The record of the current map-weapon attack.
    CMapWeaponRecord mapWeaponRecord;
    // Where the map weapon is aimed: a LINE's direction (0..3) or the whole diamond (4), as the
    // area selection or the computer's choice left it; kept between attacks and handed to the
    // attack (ExecuteMapWeapon) as it stands.
    int mapWeaponDirection = 0;
    // The attack the confirmation let go (game/map/rules/attack_record.h), which the attack flow
    // has resolved next; null while none waits. Held here so that no screen owns it.
    std::shared_ptr<AttackRecord> confirmedAttack;
    // The square graphics lent to the view's overlays (LoadGridGraphics); null before.
    std::shared_ptr<CGridGraphics> gridGraphics;

    // The variables: the system variables under negative keys (world_var), the map's own under
    // the others. The map scene's context is built over this map, so its scripts' numbered
    // variables are these.
    std::map<int, int> variables;
    // The texts of the map's messages by key; the battle list files each under the table's size.
    std::map<int, std::string> texts;
    // Not owned: the game data of the game root (the progress store, the faces, ...), as the
    // map scene's caller has it; null: none.
    IGameDataRoot* gameData = nullptr;
    // The game's battle record (its four sides), the map scene's caller's; null outside a game.
    orvascoEngine::ref_ptr<CBattleRecord> battleRecord;
    // The scenario whose map this is (its step files, its proficiency mark); null: none.
    orvascoEngine::ref_ptr<CScenarioEntry> scenario;
    // What the last condition test of a collaboration weapon found, until the one that asked
    // takes it (CollabReport in weapon_hooks.h): true, the weapon cannot be used this phase.
    std::optional<bool> collabImpossible;
};


// The game root's frame skipping through the world's services (-1 back to the player's option,
// 0 off, 1 on); nothing without a world or services.
void SetWorldFrameSkip(CSlgWorld* world, int flag);
// The run's progress store: the world's own, else its services'; null when neither has one.
CProgressStore* WorldProgress(CSlgWorld& world);

} // namespace VDR
