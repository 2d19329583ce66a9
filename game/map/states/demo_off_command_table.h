// What the compact display shows for a spirit command or an item: the word effect (one of the
// command part's 29 clips) and the number, worked out from the target's values.
#pragma once

#include <cstdint>

namespace VDR {

class CMapUnit;

namespace demo_command {
inline constexpr int kEffectCount = 29;
inline constexpr const char* kEffectNames[kEffectCount] = {
    "FIREBALL", "SPIRIT", "AVOID", "TOUGH", "DEFENCE", "CONCENT", "HIT", "ACC", "JUMP", "AWAKE",
    "GUTS", "VERYGUTS", "TRUST", "FRIEND", "SUPPLY", "HOPE", "POWER", "ENCOURAGE", "SNIPE", "DIRECT",
    "CHARGE", "SPY", "WEAK", "EASYON", "MIRACLE", "FORTUNE", "EFFORT", "FAITH", "PROVO"};
enum : int { kHit = 6, kAwake = 9, kTrust = 12, kSupply = 14, kHope = 15, kFortune = 25, kEffort = 26, kFaith = 27 };

inline constexpr int kSpiritCount = 34;
// Spirit id -> effect clip: each command's own word, except SYNC, AGAIN, BLESS, CHEER and PRAY,
// which borrow the word of a command with the same effect.
inline constexpr std::int8_t kSpiritEffect[kSpiritCount] = {
    0, 1, 2, 3, 4, 5, 6, kHit, 7, 8, 9, kAwake, 10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, kFortune, 26, kEffort, 27, kFaith, 28};

inline constexpr int kItemCount = 5;
inline constexpr std::int8_t kItemEffect[kItemCount] = {kTrust, kSupply, kHope, kSupply, kTrust};

// The digit sets of the number.
inline constexpr int kDigitsLoss = 1;
inline constexpr int kDigitsGain = 2;
}

// One display's effect and number.
struct DemoCommandShow {
    std::int32_t effect = -1;  // index into demo_command::kEffectNames
    bool showNumber = false;
    std::int64_t number = 0;
    std::int32_t digitSet = demo_command::kDigitsGain;

    bool operator==(const DemoCommandShow&) const = default;
};

// The target's values that the numbers read.
struct DemoTargetValues {
    std::int64_t hpMax = 0, hp = 0, enMax = 0, en = 0;
};
DemoTargetValues TargetValues(CMapUnit& unit);

// False for a spirit id outside 0..33 or an item outside 0..4 (nothing is shown).
bool ChooseSpiritShow(int spiritId, const DemoTargetValues& target, DemoCommandShow* out);
bool ChooseItemShow(int item, const DemoTargetValues& target, DemoCommandShow* out);

} // namespace VDR
