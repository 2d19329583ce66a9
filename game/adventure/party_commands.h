// Changes of the party between maps: the valid list and the values of the characters' roster
// records. Each command finishes at once; the changes go straight into the progress store.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/gui/script_player.h"

namespace VDR {

class CProgressStore;
class CCharaDatabase;
class CAbilityRegistry;

// ctrl= of <valid>.
enum ValidCtrl : int { kValidAdd = 0, kValidDel = 1, kValidClear = 2 };
// kind= of <train> and <train_all>.
enum CharaValueKind : int {
    kCharaExp = 0,
    kCharaKill = 1,
    kCharaChange = 2,
    kCharaCopy = 3,
    kCharaBack = 4,
    kCharaClear = 5,
    kCharaDel = 6,
};
inline constexpr std::array<const char*, 7> CharaValueKindKeywords = {"EXP",  "KILL",  "CHANGE", "COPY",
                                                                      "BACK", "CLEAR", "DEL"};
// ctrl= of <valid>.
inline constexpr std::array<const char*, 3> ValidCtrlKeywords = {"ADD", "DEL", "CLEAR"};
inline constexpr std::array<const char*, 2> ValueOpKeywords = {"ABS", "ADD"};
inline constexpr std::array<const char*, 2> TrainAllCtrlKeywords = {"NORMAL", "SUB"};
// type= of <train> and <train_all>.
enum ValueOp : int { kValueAbs = 0, kValueAdd = 1 };
// ctrl= of <train_all>.
enum TrainAllCtrl : int { kTrainAllNormal = 0, kTrainAllSub = 1 };

inline constexpr std::int64_t kBpCap = 9999999;
inline constexpr std::int64_t kFpCap = 999999;
inline constexpr int kExpPerLevel = 500;

// The point value after adding delta: a value already above cap becomes cap; otherwise the sum
// clamped to 0..cap.
std::int64_t AddPointsClamped(std::int64_t value, std::int64_t delta, std::int64_t cap);
// Adds delta to the store's BP (or FP) that way.
void AddBattlePoints(CProgressStore& store, std::int64_t delta);
void AddFundPoints(CProgressStore& store, std::int64_t delta);

// What ChangeCharaValue works on. skills may be null (skills refund nothing then).
struct CPartyData {
    CProgressStore* progress = nullptr;
    CCharaDatabase* characters = nullptr;
    const CAbilityRegistry* skills = nullptr;
};

// Changes one value of character c's roster record (kind CharaValueKind, type ValueOp, max -1
// for no cap). Without a record (CHANGE and COPY create theirs), without a progress store or for
// a kind outside CharaValueKind nothing happens.
void ChangeCharaValue(std::int32_t c, int kind, int type, std::int64_t value, std::int64_t max,
                      const CPartyData& data);
// The same through the context's game data; nothing without it.
void ChangeCharaValue(std::int32_t c, int kind, int type, std::int64_t value, std::int64_t max, CSceneContext& ctx);

// <valid>: operand ctrl. ADD and DEL take their ValidListArguments and apply the ids, the last
// pushed first.
class CValidListCommand : public CScriptCommand {
public:
    explicit CValidListCommand(int ctrl) { SetState(ctrl); }
    void Execute(CSceneContext& ctx) override;
};

class CTrainCommand : public CScriptCommand {
public:
    CTrainCommand(std::int32_t character, int kind, int type, std::int64_t value, std::int64_t max)
        : character(character), kind(kind), type(type), value(value), max(max)
    {
    }
    void Execute(CSceneContext& ctx) override;

    std::int32_t character;
    int kind;
    int type;
    std::int64_t value;
    std::int64_t max;
};

class CTrainAllCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;

    std::vector<std::int32_t> characters;
    int ctrl = kTrainAllNormal;
    int kind = 0;
    int type = kValueAdd;
    std::int64_t value = 0;
    std::int64_t max = -1;
};

} // namespace VDR
