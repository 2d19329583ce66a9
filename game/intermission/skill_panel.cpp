/*
 * Sells skills to the current unit for fund points. Reset fills the held and the purchasable rows
 * from the unit's status; OnButton and OnHaveButton then record the picked list index in
 * kVarSkillA and the picked held place in kVarSkillB. UpdateOk shows the OK button once neither is
 * negative. OnOk applies the purchase, carries it over to other forms on the same roster record,
 * stores the remaining points and calls Reset, so that levels, ids and prices are read afresh.
 * Between picks, m_remain is the fund less the pending price m_price.
 */
#include "game/intermission/skill_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/int_clamp.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/inter_unit_status.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/text_object.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/upgrade_rules.h"
#include "game/map/view/unit_fillers.h"
#include "game/gui/ability_look.h"

namespace VDR {

using orvascoEngine::ClampToInt;
using orvascoEngine::ref_ptr;

namespace {

// The first four are skill ids, compared with the ids that SkillIdOfKey yields. The last is the SP
// that one SPUP level gives, so level 2 is worth 12.
constexpr int kSkillPageSpUp = 18;
constexpr int kSkillPageMoveUp = 50;
constexpr int kSkillPageMagicSave = 13;
constexpr int kSkillPageBalletSave = 51;
constexpr int kSkillPageSpPerSpUp = 6;

// Held skills that may be bought again: the levelled ids and LUCKY.
bool IsRebuyableSkill(std::int32_t id) { return (id >= 0 && id <= 6) || id == kSkillPageSpUp || id == 21 || id == kSkillPageMoveUp; }

// The slot is the shared index of kTrainableSkillIds, m_nextLevels and a status's trainCounts. In
// the order 3, 4, 5, 6, 18, 50, id 18 has slot 4.
int LevelledSlotOf(std::int32_t id)
{
    for (size_t i = 0; i < kTrainableSkillIds.size(); ++i)
        if (kTrainableSkillIds[i] == id)
            return static_cast<int>(i);
    return -1;
}

// The reverse of TrainableSkillId. A skill off the list gives -1, which ListRow turns into a null
// row, so callers need to check just the row.
int ListIndexOf(std::int32_t id)
{
    for (int i = 0; i < static_cast<int>(kTrainableSkillList.size()); ++i)
        if (TrainableSkillId(i) == id)
            return i;
    return -1;
}

std::int32_t SkillPageFundPoints(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    return ic && ic->databases.progress ? ic->databases.progress->Summary().ints[CProgressSummary::kFp] : 0;
}

// Both special values of kVarSkillB, -1 and kNoPlaceNeeded, fail this test, so it tells a real row
// from either of them.
bool IsPlace(int value) { return value >= 0 && value < CSkillPanel::kHaveRows; }

// The level the roster holds of a bought skill, 0 when none.
std::int32_t BoughtLevel(const CInterUnitStatus& status, std::int32_t id)
{
    // A skill that is not held reports a negative level, which would spoil the before and after
    // differences in OnOk.
    return std::max(status.GetTrainedSkillLevel(id), 0);
}

// A between-maps build gives ORIGIN's +20 defence only without MOVE_UP, and under the cap of
// 400 that is not always 20 more: only a fresh build of the roster tells the defence without
// it.
void RebuildDefence(const CCharaDatabase& db, std::int32_t id, CRosterRecord& roster, CInterUnitStatus& status)
{
    CInterUnitStatus fresh;
    // InitStatus returns 0 on success; after a failure the old defence stays. Just this one value
    // is copied, so the rest of the live status keeps its state.
    if (db.InitStatus(fresh, id, &roster) == 0)
        status.fund[CFundValues::kDefence] = fresh.fund[CFundValues::kDefence];
}

} // namespace

std::int32_t SkillIdOfKey(const char* key)
{
    // The position in SkillKeys is the id. A null key ends the loop before the first comparison
    // and gives -1.
    for (size_t i = 0; key && i < SkillKeys.size(); ++i)
        if (std::strcmp(SkillKeys[i], key) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TrainableSkillId(int index)
{
    if (index < 0 || index >= static_cast<int>(kTrainableSkillList.size()))
        return -1;
    return SkillIdOfKey(kTrainableSkillList[static_cast<size_t>(index)].key);
}

void ApplySkillPurchase(std::int32_t newId, std::int32_t oldId, std::int32_t level, CInterUnitStatus& status)
{
    // A skill that is already held is raised in place, even when the caller names an old one:
    // buying MOVE_UP level 2 over level 1 with SPUP as oldId leaves SPUP where it is.
    if (oldId < 0 || status.GetTrainedSkillLevel(newId) >= 0) {
        status.SetTrainedSkillLevel(newId, level);
    } else {
        // Read before ReplaceTrainedSkill drops the old skill. The wide type keeps the products
        // below from overflowing before ClampToInt. Giving up SPUP level 3 costs 18 SP; giving up
        // MOVE_UP level 2 costs 2 move and 4 jump.
        const std::int64_t oldLevel = std::max(status.GetTrainedSkillLevel(oldId), 0);
        if (oldId == kSkillPageSpUp)
            status.fund[CFundValues::kSp] = ClampToInt(status.fund[CFundValues::kSp] - kSkillPageSpPerSpUp * oldLevel);
        if (oldId == kSkillPageMoveUp) {
            status.battle[CBattleValues::kMove] = ClampToInt(status.battle[CBattleValues::kMove] - oldLevel);
            status.battle[CBattleValues::kJump] = ClampToInt(status.battle[CBattleValues::kJump] - 2 * oldLevel);
        }
        status.ReplaceTrainedSkill(oldId, newId, level);
    }
    // One level's worth is added whatever level says, because the earlier levels are already in
    // the status. A caller therefore has to go up one level at a time; skipped levels would be
    // missing from SP, move and jump.
    if (newId == kSkillPageSpUp)
        status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.fund[CFundValues::kSp]} + kSkillPageSpPerSpUp);
    if (newId == kSkillPageMoveUp) {
        status.battle[CBattleValues::kMove] = ClampToInt(std::int64_t{status.battle[CBattleValues::kMove]} + 1);
        status.battle[CBattleValues::kJump] = ClampToInt(std::int64_t{status.battle[CBattleValues::kJump]} + 2);
    }
}

void CSkillPanel::Build(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    m_skills = ic ? ic->databases.skills : nullptr;
    if (!MakeScreen(ctx, "PANEL_YOUSEI_SKILL"))
        return;
    m_have = dynamic_cast<IPanel*>(Screen()->FindChild("HAVE"));
    GuiHandler have;
    have.BindMember(this, &CSkillPanel::OnHaveButton);
    for (int place = 0; place < kHaveRows; ++place) {
        IPanel* row = HaveRow(place);
        if (auto* bar = row ? dynamic_cast<CButton*>(row->FindChild("SHORTBAR")) : nullptr)
            BindHandler(bar, have, place);
    }
    for (int g = 0; g < 3; ++g)
        m_get[static_cast<size_t>(g)] = dynamic_cast<IPanel*>(Screen()->FindChild("GET" + std::to_string(g + 1)));
    for (int index = 0; index < static_cast<int>(kTrainableSkillList.size()); ++index) {
        IPanel* row = ListRow(index);
        if (!row)
            continue;
        BindButton("SHORTBAR", index, row);
        const std::int32_t id = TrainableSkillId(index);
        if (auto* name = dynamic_cast<CHoverText*>(row->FindChild("SKILLNAME")); name && m_skills) {
            ApplyAbilityText(*m_skills, name, id);
            name->RenderAntialias4x();
        }
        // The price at level 0 is the one for skills bought once, and it stays from here on. Reset
        // writes over the levelled rows with the price of their next level.
        SetNumberValue(NumberAt("SKILLPOINT", row), PriceOf(id, 0));
    }
    m_ok = dynamic_cast<CButton*>(Screen()->FindChild("OK"));
    if (m_ok) {
        GuiHandler ok;
        // OK has a handler of its own because OnButton reads the event value as a list index.
        ok.BindMember(this, &CSkillPanel::OnOk);
        BindHandler(m_ok, ok, 0);
    }
    m_remainNumber = NumberAt("REMAIN");
}

IPanel* CSkillPanel::ListRow(int index) const
{
    if (index < 0 || index >= static_cast<int>(kTrainableSkillList.size()))
        return nullptr;
    // The 21 skills fill three panels of seven rows. Index 16 gives 16 / 7 = 2, the panel "GET3",
    // and 16 % 7 + 1 = 3, the row "ROW3".
    IPanel* list = m_get[static_cast<size_t>(index / kListRows)];
    return list ? dynamic_cast<IPanel*>(list->FindChild("ROW" + std::to_string(index % kListRows + 1))) : nullptr;
}

IPanel* CSkillPanel::HaveRow(int place) const
{
    if (!m_have || !IsPlace(place))
        return nullptr;
    return dynamic_cast<IPanel*>(m_have->FindChild("ROW" + std::to_string(place + 1)));
}

int CSkillPanel::NextLevel(std::int32_t skillId) const
{
    const int slot = LevelledSlotOf(skillId);
    return slot >= 0 ? m_nextLevels[static_cast<size_t>(slot)] : 0;
}

// Without a skill registry or a valid id the price is 0, so lookups that fail cost nothing.
int CSkillPanel::PriceOf(std::int32_t id, int level) const { return m_skills && id >= 0 ? m_skills->GetLevelValue(id, level) : 0; }

int CSkillPanel::ListPrice(int index) const
{
    // Outside the list there is nothing to buy (and no row of the list to read).
    if (index < 0 || index >= static_cast<int>(kTrainableSkillList.size()))
        return 0;
    const std::int32_t id = TrainableSkillId(index);
    // Must agree with the level that OnOk buys, which is chosen by the same test; otherwise the
    // price shown and the level granted would differ.
    return PriceOf(id, kTrainableSkillList[static_cast<size_t>(index)].levelled ? NextLevel(id) : 0);
}

// For a held row, level is the level held; for a list row it is the next one to buy, or negative
// when there is none. The price is left alone unless showPrice is set.
void CSkillPanel::FillRow(IPanel* row, std::int32_t id, int level, bool selectable, bool showPrice, bool own)
{
    if (!row)
        return;
    if (CGuiObject* bar = row->FindChild("SHORTBAR")) {
        bar->SetState(kButtonNormal);
        bar->SetActive(selectable);
    }
    if (auto* name = dynamic_cast<CHoverText*>(row->FindChild("SKILLNAME"))) {
        if (m_skills)
            ApplyAbilityText(*m_skills, name, id);
        // Read back after ApplyAbilityText, so the bonus value and the star are added to the
        // skill's own text.
        std::string label = name->GetLabelText();
        AppendStatBonusValue(id, level, label);
        if (own)
            label = "*" + label;
        name->SetLabelText(label);
        name->RenderAntialias4x();
    }
    if (showPrice) {
        CNumberBase* point = NumberAt("SKILLPOINT", row);
        // Reset passes -1 for a skill at its limit, and such a row shows no price.
        if (level < 0) {
            if (point)
                point->SetVisible(false);
        } else {
            SetNumberValue(point, PriceOf(id, level));
            if (point)
                point->SetVisible(true);
        }
    }
}

void CSkillPanel::DisableHeld(std::int32_t id)
{
    // Rebuyable skills keep their row. For the levelled ones, the last loop of Reset decides by
    // the unit's limit.
    if (IsRebuyableSkill(id))
        return;
    IPanel* row = ListRow(ListIndexOf(id));
    if (!row)
        return;
    if (CGuiObject* bar = row->FindChild("SHORTBAR")) {
        bar->SetState(kButtonNormal);
        bar->SetActive(false);
    }
    if (CGuiObject* point = row->FindChild("SKILLPOINT"))
        point->SetVisible(false);
}

void CSkillPanel::ShowRemain()
{
    SetNumberValue(m_remainNumber, m_remain);
    // Look 1 marks a negative remainder; SetNumberLook falls back to look 0 when the number has no
    // such digit set.
    SetNumberLook(m_remainNumber, m_remain < 0 ? 1 : 0);
}

void CSkillPanel::Reset(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (ic) {
        // Both picks are cleared; kVarSkillB may get a place again further down when the unit has
        // room.
        ic->SetVariable(CIntermissionContext::kVarSkillB, -1);
        ic->SetVariable(CIntermissionContext::kVarSkillA, -1);
    }
    m_price = 0;
    m_remain = SkillPageFundPoints(ctx);
    ShowRemain();
    // Kept until the next Reset. OnOk compares it with the current unit's status, to refuse a
    // purchase prepared for another unit.
    m_status = CurrentStatus(ctx);
    // Each levelled skill starts with level 1 as its next; the loop over the trained skills adds
    // the level held, so a skill held at 2 offers 3.
    m_nextLevels.fill(1);
    // All rows are switched on first, because a row turned off for the previous unit or purchase
    // would otherwise stay off. DisableHeld and the last loop then switch off what cannot be
    // bought.
    for (int index = 0; index < static_cast<int>(kTrainableSkillList.size()); ++index) {
        IPanel* row = ListRow(index);
        if (!row)
            continue;
        if (CGuiObject* bar = row->FindChild("SHORTBAR")) {
            bar->SetState(kButtonNormal);
            bar->SetActive(true);
        }
        if (CGuiObject* point = row->FindChild("SKILLPOINT"))
            point->SetVisible(true);
    }
    m_haveIds.fill(-1);
    const std::vector<CIdValue> none;
    const std::vector<CIdValue>& own = m_status ? m_status->skillLevels : none;
    const std::vector<CIdValue>& trained = m_status && m_status->roster ? m_status->roster->skillLevels : none;
    // The unit's own skills take up places too: two of its own and four trained ones make it full.
    const bool full = own.size() + trained.size() >= static_cast<size_t>(kHaveRows);
    // The first six skills are shown; every held skill counts for what can be bought.
    int place = 0;
    for (const CIdValue& skill : own) {
        if (IsPlace(place)) {
            m_haveIds[static_cast<size_t>(place)] = skill.id;
            FillRow(HaveRow(place), skill.id, skill.value, false, false, true);
        }
        // Counted past the sixth place as well, so that a skill with no row to show it still
        // reaches DisableHeld.
        ++place;
        DisableHeld(skill.id);
    }
    for (const CIdValue& skill : trained) {
        if (IsPlace(place)) {
            m_haveIds[static_cast<size_t>(place)] = skill.id;
            // Trained skills can be picked for replacement just when no place is free; the unit's
            // own skills are passed as not selectable above.
            FillRow(HaveRow(place), skill.id, skill.value, full, false, false);
        }
        ++place;
        DisableHeld(skill.id);
        const int slot = LevelledSlotOf(skill.id);
        if (slot >= 0)
            m_nextLevels[static_cast<size_t>(slot)] =
                ClampToInt(std::int64_t{m_nextLevels[static_cast<size_t>(slot)]} + std::max(skill.value, 0));
    }
    if (!full) {
        // With room left, the first empty place is picked in advance and a list pick alone is
        // enough. With three skills held, place is 3; m_haveIds[3] is -1, so OnOk adds the
        // purchase and replaces nothing.
        if (ic)
            ic->SetVariable(CIntermissionContext::kVarSkillB, place);
        for (int empty = place; empty < kHaveRows; ++empty) {
            IPanel* row = HaveRow(empty);
            if (!row)
                continue;
            if (CGuiObject* bar = row->FindChild("SHORTBAR")) {
                bar->SetState(kButtonNormal);
                bar->SetActive(false);
            }
            if (auto* name = dynamic_cast<CHoverText*>(row->FindChild("SKILLNAME"))) {
                name->SetLabelText("-------");
                name->RenderAntialias4x();
            }
        }
    }
    for (size_t slot = 0; slot < kTrainableSkillIds.size(); ++slot) {
        const std::int32_t id = kTrainableSkillIds[slot];
        // trainCounts holds the highest level this unit may buy. With a limit of 3, a skill held
        // at 2 has next 3 and stays open; held at 3 it has next 4, and the row goes inactive
        // without a price. Without a status the limit is 0 and all levelled rows close.
        const int max = m_status ? m_status->trainCounts[slot] : 0;
        const int next = m_nextLevels[slot];
        FillRow(ListRow(ListIndexOf(id)), id, max >= next ? next : -1, max >= next, true, false);
    }
    SetShown(m_ok, false);
}

void CSkillPanel::UpdateOk(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    // kNoPlaceNeeded counts as ready because it is positive. The points are not looked at here;
    // OnOk refuses when m_remain is negative.
    const bool ready = ic && ic->GetVariable(CIntermissionContext::kVarSkillA) >= 0 &&
                       ic->GetVariable(CIntermissionContext::kVarSkillB) >= 0;
    SetShown(m_ok, ready);
}

void CSkillPanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic || !m_status)
        return;
    const bool decide = IsDecideEvent(event);
    if ((!decide && !IsReleaseEvent(event)) || TrainableSkillId(event->value) < 0)
        return;
    const int previous = ic->GetVariable(CIntermissionContext::kVarSkillA);
    if (IPanel* row = ListRow(previous)) {
        // The earlier pick loses its pressed look, except when the same row is decided again and
        // has to stay pressed.
        if (CGuiObject* bar = row->FindChild("SHORTBAR"); bar && (!decide || previous != event->value))
            bar->SetState(kButtonNormal);
    }
    // The old pick's price is given back before the new one is taken. With 100 points and a pick
    // of 30, m_remain is 70; changing to a pick of 45 goes through 100 to 55.
    m_remain = ClampToInt(std::int64_t{m_remain} + m_price);
    if (decide) {
        const int index = event->value;
        ic->SetVariable(CIntermissionContext::kVarSkillA, index);
        m_price = ListPrice(index);
        const int place = ic->GetVariable(CIntermissionContext::kVarSkillB);
        // Reached when no held place is picked, as with a full unit. Raising a skill the unit has
        // already trained needs no place; another skill gets -1, which also clears a
        // kNoPlaceNeeded left by the previous pick, and OK waits for a held row.
        if (!IsPlace(place)) {
            const std::int32_t id = TrainableSkillId(index);
            const bool raise = index >= 0 && index < static_cast<int>(kTrainableSkillList.size()) &&
                               kTrainableSkillList[static_cast<size_t>(index)].levelled &&
                               m_status->GetTrainedSkillLevel(id) >= 1;
            ic->SetVariable(CIntermissionContext::kVarSkillB, raise ? kNoPlaceNeeded : -1);
        }
    } else {
        ic->SetVariable(CIntermissionContext::kVarSkillA, -1);
        m_price = 0;
    }
    m_remain = ClampToInt(std::int64_t{m_remain} - m_price);
    ShowRemain();
    UpdateOk(ctx);
}

void CSkillPanel::OnHaveButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic)
        return;
    if (!IsPlace(event->value))
        return;
    if (IsDecideEvent(event)) {
        const int place = ic->GetVariable(CIntermissionContext::kVarSkillB);
        // HaveRow gives null for -1 and kNoPlaceNeeded, so there is a bar to reset just when a
        // real place was picked before.
        if (IPanel* row = place != event->value ? HaveRow(place) : nullptr) {
            if (CGuiObject* bar = row->FindChild("SHORTBAR"))
                bar->SetState(kButtonNormal);
        }
        ic->SetVariable(CIntermissionContext::kVarSkillB, event->value);
    } else if (IsReleaseEvent(event)) {
        ic->SetVariable(CIntermissionContext::kVarSkillB, -1);
    } else {
        return;
    }
    UpdateOk(ctx);
}

void CSkillPanel::RefreshRemain(CSceneContext& ctx)
{
    // Worked out from the stored fund points again, with the pending price still taken off. Unlike
    // Reset, this keeps the player's picks.
    m_remain = PointsLeft(SkillPageFundPoints(ctx), m_price);
    ShowRemain();
}

void CSkillPanel::OnOk(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!IsDecideEvent(event) || !ic || m_remain < 0)
        return;
    const int index = ic->GetVariable(CIntermissionContext::kVarSkillA);
    const int place = ic->GetVariable(CIntermissionContext::kVarSkillB);
    CInterUnit* unit = ic->GetCurrentUnit();
    const std::int32_t newId = TrainableSkillId(index);
    // A non-negative newId also proves that index lies within the list, which the array access
    // below relies on. A status other than m_status means the current unit has changed since
    // Reset, and the levels and held ids belong to the former one.
    if (place < 0 || newId < 0 || !unit || &unit->status != m_status)
        return;
    // An empty place replaces nothing: the purchase is added.
    const std::int32_t oldId = IsPlace(place) ? m_haveIds[static_cast<size_t>(place)] : -1;
    const int level = kTrainableSkillList[static_cast<size_t>(index)].levelled ? NextLevel(newId) : 0;
    // Taken before the purchase, since the other forms are changed by the difference in levels and
    // not by the new level.
    const std::int32_t spUpBefore = BoughtLevel(unit->status, kSkillPageSpUp);
    const std::int32_t moveUpBefore = BoughtLevel(unit->status, kSkillPageMoveUp);
    ApplySkillPurchase(newId, oldId, level, unit->status);
    auto either = [&](std::int32_t id) { return newId == id || oldId == id; };
    // The other forms on this roster (linked forms share their base's record) follow the
    // change of its SPUP and MOVE_UP levels, as a build from the roster would show them.
    if (CRosterRecord* roster = unit->status.roster.get()) {
        // The difference may be negative: if SPUP level 3 is replaced by another skill, it is -3
        // and each other form on this record loses 18 SP.
        const std::int64_t spUp = std::int64_t{BoughtLevel(unit->status, kSkillPageSpUp)} - spUpBefore;
        const std::int64_t moveUp = std::int64_t{BoughtLevel(unit->status, kSkillPageMoveUp)} - moveUpBefore;
        for (const auto& [id, form] : ic->unitTable) {
            if (!form || form->status.roster.get() != roster)
                continue;
            CInterUnitStatus& s = form->status;
            // ApplySkillPurchase has already changed the unit's own SP, move and jump; doing it
            // here as well would count the purchase twice.
            if (form.get() != unit) {
                s.fund[CFundValues::kSp] = ClampToInt(s.fund[CFundValues::kSp] + kSkillPageSpPerSpUp * spUp);
                s.battle[CBattleValues::kMove] = ClampToInt(s.battle[CBattleValues::kMove] + moveUp);
                s.battle[CBattleValues::kJump] = ClampToInt(s.battle[CBattleValues::kJump] + 2 * moveUp);
            }
            // ORIGIN's defence comes and goes with the first MOVE_UP level; every form, the
            // unit's own included, takes it from a build.
            if (either(kSkillPageMoveUp) && ic->databases.characters)
                RebuildDefence(*ic->databases.characters, id, *roster, s);
        }
    }
    // Stored before Reset runs below, because Reset reads the fund points back from the progress
    // store.
    if (ic->databases.progress)
        ic->databases.progress->SetFundPoints(m_remain);
    for (int code : {kNotifyTotals, kNotifyAbilities, kNotifyFundPoints})
        Notify(code, ctx);
    // The replaced skill counts as much as the bought one: losing SPUP changes the SP just as
    // gaining it does.
    if (either(kSkillPageSpUp))
        Notify(kNotifyHeader, ctx);
    if (either(kSkillPageMoveUp))
        Notify(kNotifyBattle, ctx);
    if (either(kSkillPageMagicSave) || either(kSkillPageBalletSave))
        Notify(kNotifyWeapons, ctx);
    unit->RefreshChipRow(*ic, true);
    // Clears the picks and the pending price, so a second press of OK cannot buy the same skill
    // again.
    Reset(ctx);
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
}

} // namespace VDR
