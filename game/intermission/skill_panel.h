// The skill page "TRAIN_SKILL": one skill bought at a time with FP, a new one from the 21
// trainable skills or the next level of a levelled one; a unit holds six, so a full unit's
// purchase replaces one of its bought skills.
#pragma once

#include <array>
#include <cstdint>

#include "game/intermission/inter_status_menu.h"
#include "game/intermission/sub_panel.h"

namespace VDR {

class CAbilityRegistry;
class CButton;

// The trainable skills in list order, by key; levelled ones are bought level by level.
struct CTrainableSkill {
    const char* key;
    bool levelled;
};
inline constexpr std::array<CTrainableSkill, 21> kTrainableSkillList = {{
    {"FUNDPOWER", true},  {"COUNTER", true},   {"MOVE_UP", true},      {"BACKUPATTACK", true}, {"BACKUPDEFENCE", true},
    {"LINKAGEATTACK", false}, {"HITAWAY", false}, {"SPUP", true},      {"SPRECOVER", false},   {"CONCENT", false},
    {"MAGICSAVE", false}, {"BALLETSAVE", false}, {"ATTACKER", false},  {"REVENGE", false},     {"BATTLESPIRIT", false},
    {"FIGHTUP", false},   {"RITHM", false},    {"AGAINST", false},     {"IKIYOYO", false},     {"GUARD", false},
    {"BREAKLINE", false},
}};
// The skill id of a key of the skill table; -1 when it has none.
std::int32_t SkillIdOfKey(const char* key);
// The skill id of a list index; -1 outside 0..20.
std::int32_t TrainableSkillId(int index);

// The purchase on one status: the new skill at level, replacing old (-1 none). The roster
// keeps the levels; SPUP and MOVE_UP also move the status's SP, move and jump at once.
void ApplySkillPurchase(std::int32_t newId, std::int32_t oldId, std::int32_t level, CInterUnitStatus& status);

class CSkillPanel : public CInterSubPanel, public IInterPageRefresh {
public:
    static constexpr int kHaveRows = 6;
    static constexpr int kListRows = 7;
    // Variable 3's mark for a levelled skill raised in place.
    static constexpr int kNoPlaceNeeded = 2147483647;

    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    // A list row's bar (event value: the list index).
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    void OnHaveButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnOk(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void RefreshRemain(CSceneContext& ctx) override;

    // The row of a list index; null outside 0..20.
    IPanel* ListRow(int index) const;
    IPanel* HaveRow(int place) const;
    int Remain() const { return m_remain; }
    // The level the next purchase of a levelled skill buys; 0 for others.
    int NextLevel(std::int32_t skillId) const;

private:
    void FillRow(IPanel* row, std::int32_t id, int level, bool selectable, bool showPrice, bool own);
    void DisableHeld(std::int32_t id);
    void UpdateOk(CSceneContext& ctx);
    void ShowRemain();
    int PriceOf(std::int32_t id, int level) const;
    int ListPrice(int index) const;

    CInterUnitStatus* m_status = nullptr;
    const CAbilityRegistry* m_skills = nullptr;
    IPanel* m_have = nullptr;
    std::array<IPanel*, 3> m_get{};
    CNumberBase* m_remainNumber = nullptr;
    CButton* m_ok = nullptr;
    std::array<std::int32_t, kHaveRows> m_haveIds{-1, -1, -1, -1, -1, -1};
    int m_price = 0;
    int m_remain = 0;
    // By the order of the trainable-skill limits of a status (the ids 3, 4, 5, 6, 18, 50).
    std::array<int, 6> m_nextLevels{1, 1, 1, 1, 1, 1};
};

} // namespace VDR
