#include "game/intermission/intermission_context.h"

#include <climits>
#include <set>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/button.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/view/unit_fillers.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

// Summary ints the intermission writes and reads.
constexpr int kSummaryProficiency = 8;
constexpr int kSummaryAce = 9;

} // namespace

// ---- unit ----

CInterUnit::~CInterUnit()
{
    // The chip's buttons show pictures of the unit's own symbols: the chip goes first.
    m_chip.reset();
}

namespace {

// What a chip definition may show besides its button and row: the unit's face, name plate and
// level. The unit's own button picture is its small list chip, shared with the map's lists; on
// a chip with a plate of its own the button takes the plate's picture and area instead.
void SetChipLevel(CPanel& chip, int level)
{
    if (auto* number = dynamic_cast<CNumberBase*>(chip.FindChild("LV")))
        number->SetValue(level);
}

void FillChipFace(CPanel& chip, CInterUnitStatus& status, CSceneContext& ctx)
{
    if (auto* face = dynamic_cast<CFaceObject*>(chip.FindChild("FACE")))
        face->ShowFace(status.faceNumber, "DEFAULT", ctx, 0, 0);
    ShowFaceName(chip.FindChild("NAME"), status.faceNumber, ctx);
    SetChipLevel(chip, status.level);
    auto* button = dynamic_cast<CStateButton*>(chip.FindChild("CHIP"));
    CGuiObject* plate = chip.FindChild("PLATE");
    if (!button || !plate)
        return;
    int w = 0, h = 0;
    plate->GetSize(w, h);
    CDrawState at, from;
    button->GetDrawState(at, false);
    plate->GetDrawState(from, false);
    auto* picture = dynamic_cast<CGraphicObject*>(plate);
    if (w <= 0 || h <= 0 || !picture)
        return;
    // The plate becomes the button's picture in every state, and its area the button's.
    const int dx = from.x - at.x, dy = from.y - at.y;
    button->SetHitRect({dx, dy, dx + w, dy + h});
    for (int state = 0; state < 3; ++state) {
        auto* look = new CGraphicObject;
        look->SetSprite(picture->GetSprite());
        look->SetX(dx);
        look->SetY(dy);
        button->SetStateChild(state, look);
    }
    plate->SetVisible(false);
}

} // namespace

void CInterUnit::BuildChip(CIntermissionContext& ctx)
{
    m_chip.reset();
    if (!status.mapFile.empty())
        symbols.LoadFile(status.mapFile);
    if (!ctx.definitions)
        return;
    auto* chip = CreateObjectAs<CPanel>(ctx.definitions, "CHIP_SORT");
    if (!chip) {
        CErrorLog::Instance().Out("intermission: no chip panel \"CHIP_SORT\" for character %d", status.id);
        return;
    }
    m_chip.reset(chip);
    FillUnitListEntry(*chip, index, status, &symbols);
    FillChipFace(*chip, status, ctx);
}

void CInterUnit::RefreshChipRow(CIntermissionContext& ctx, bool linked)
{
    if (m_chip) {
        if (auto* row = dynamic_cast<IPanel*>(m_chip->FindChild("SORT")))
            FillUnitRow(*row, index, status);
        SetChipLevel(*m_chip, status.level);
    }
    if (!linked)
        return;
    // The forms of one group refresh each other, matched by exact id.
    const std::int32_t self = status.id;
    for (const CLinkedFormRow& row : kLinkedForms) {
        std::array<const char*, 3> group = {row.base, row.linked[0], row.linked[1]};
        bool member = false;
        for (const char* key : group)
            member = member || (key && CharaIdByKey(key) == self && self >= 0);
        if (!member)
            continue;
        for (const char* key : group) {
            if (key && CharaIdByKey(key) != self)
                RefreshChipRowByKey(key, ctx);
        }
        break;
    }
    // A descendant of a base form has its forms on its own record, under no key of the group:
    // every unit on this record shows the same training, so its row follows too.
    const CRosterRecord* record = status.roster.get();
    if (!record)
        return;
    for (const auto& entry : ctx.unitTable) {
        CInterUnit* unit = entry.second.get();
        if (unit && unit != this && unit->status.roster.get() == record)
            unit->RefreshChipRow(ctx, false);
    }
}

void RefreshChipRowByKey(const char* key, CIntermissionContext& ctx)
{
    const std::int32_t id = CharaIdByKey(key);
    if (CInterUnit* unit = id >= 0 ? ctx.GetUnit(id) : nullptr)
        unit->RefreshChipRow(ctx, false);
}

// ---- linked forms ----

std::int32_t CharaIdByKey(const char* key) { return key ? GlobalTables().charaIds.Find(key) : -1; }

bool IsCharaOrDescendantByKey(const CCharaDatabase& db, std::int32_t id, const char* key)
{
    const std::int32_t base = CharaIdByKey(key);
    return base >= 0 && id >= 0 && db.IsSameOrDescendant(id, base);
}

const CLinkedFormRow* FindLinkedFormRow(const CCharaDatabase& db, std::int32_t id)
{
    for (const CLinkedFormRow& row : kLinkedForms) {
        if (IsCharaOrDescendantByKey(db, id, row.base))
            return &row;
    }
    return nullptr;
}

// ---- context ----

CIntermissionContext::CIntermissionContext() : current(unitList.end()) { ResetVariables(); }

CIntermissionContext::~CIntermissionContext()
{
    unitList.clear();
    unitTable.clear();
}

int CIntermissionContext::GetVariable(int id) const
{
    auto it = variables.find(id);
    return it == variables.end() ? 0 : it->second;
}

void CIntermissionContext::ResetVariables()
{
    for (int id : {kVarUnit, kVarExchange, kVarSkillA, kVarSkillB, kVarEquipA, kVarEquipB})
        variables[id] = -1;
    for (int id : {kVarChipsBuilt, kVarUnitsChanged, kVarEquipFlag})
        variables[id] = 0;
}

CInterUnit* CIntermissionContext::GetUnit(std::int32_t id) const
{
    auto it = unitTable.find(id);
    return it == unitTable.end() ? nullptr : it->second.get();
}

void CIntermissionContext::SelectCurrentUnit()
{
    const int id = GetVariable(kVarUnit);
    current = unitList.begin();
    while (current != unitList.end() && *current != id)
        ++current;
}

std::int64_t CIntermissionContext::SortValue(CInterUnit& unit, int key)
{
    switch (key) {
    case kSortLevel:
        return unit.status.level;
    case kSortHp:
        return unit.status.GetHp();
    case kSortEn:
        return unit.status.GetEn();
    case kSortSp:
        return unit.status.GetSp();
    case kSortMorale:
        return unit.status.GetMorale();
    case kSortNext:
        return unit.status.expNext;
    default:
        return unit.index;
    }
}

void CIntermissionContext::SortUnits(int key, int direction)
{
    // Values are read once: the getters add training and bonuses on every call.
    std::map<std::int32_t, std::int64_t> values;
    for (std::int32_t id : unitList) {
        CInterUnit* unit = GetUnit(id);
        values[id] = unit ? SortValue(*unit, key) : 0;
    }
    const bool descending = direction != 0;
    // std::list::sort is a stable merge sort: equal values keep their order.
    unitList.sort([&](std::int32_t a, std::int32_t b) {
        return descending ? values[a] > values[b] : values[a] < values[b];
    });
}

void CIntermissionContext::ClearUnits()
{
    unitList.clear();
    current = unitList.end();
    unitTable.clear();
}

CInterItemHolder& CIntermissionContext::HolderOf(std::int32_t itemIndex)
{
    std::unique_ptr<CInterItemHolder>& row = itemHolders[itemIndex];
    if (!row) {
        row = std::make_unique<CInterItemHolder>();
        row->itemIndex = itemIndex;
    }
    return *row;
}

// ---- building ----

void BuildItemHolders(CIntermissionContext& ctx)
{
    ctx.ClearItemHolders();
    if (!ctx.databases.progress)
        return;
    for (const auto& [index, count] : ctx.databases.progress->ItemStock()) {
        CInterItemHolder& row = ctx.HolderOf(index);
        row.stockCount = count;
    }
}

bool EvaluateVictory(CProgressStore& progress, const CScenarioTable* scenarios)
{
    const CScenarioEntry* next = scenarios ? scenarios->Find(progress.GetNextScenario()) : nullptr;
    if (!next) {
        CErrorLog::Instance().Out("intermission: the next chapter %d has no scenario entry; VICTORY is 0",
                                  progress.GetNextScenario());
        progress.SetFlag("VICTORY", 0);
        return false;
    }
    const bool reached = orvascoEngine::IsValueReached(*next, progress.Summary().ints[kSummaryProficiency]);
    progress.SetFlag("VICTORY", reached ? 1 : 0);
    return true;
}

namespace {

struct CUnitBuild {
    CIntermissionContext& ctx;
    CCharaDatabase& db;
    int nextIndex = 1;
    // Holder rows made for equipped items that the stock lacks.
    std::set<std::int32_t> madeRows;

    CInterUnit* MakeUnit(std::int32_t id, CRosterRecord* roster, const ref_ptr<CStatusItemBonus>& bonus)
    {
        if (ctx.GetUnit(id)) {
            CErrorLog::Instance().Out("intermission: character %d has a unit already; not made again", id);
            return nullptr;
        }
        if (!db.Find(id)) {
            CErrorLog::Instance().Out("intermission: character %d has no definition; no unit", id);
            return nullptr;
        }
        auto unit = std::make_unique<CInterUnit>();
        CInterUnit* raw = unit.get();
        ctx.unitTable[id] = std::move(unit);
        // The build reads SP, move and jump through the getters, which add the item bonus; a
        // linked form's shared bonus already holds the base's items, so it joins after the build
        // and every form counts those items once.
        db.InitStatus(raw->status, id, roster);
        raw->status.bonus = bonus;
        return raw;
    }

    void Number(CInterUnit& unit, std::int32_t id)
    {
        unit.index = nextIndex++;
        ctx.unitList.push_back(id);
    }

    // The record's equipped copies are held whether or not it got a unit of its own (a linked
    // form made on its base's record, a character without definition); they go to the unit's
    // status when there is one.
    void WalkItems(CInterUnit* unit, const CRosterRecord& roster)
    {
        for (const CIdValue& entry : roster.items) {
            const std::int32_t item = entry.id;
            if (!ctx.itemHolders.count(item)) {
                CErrorLog::Instance().Out("intermission: item %d is equipped but not in the stock; its row counts "
                                          "the copies equipped", item);
                madeRows.insert(item);
            }
            CInterItemHolder& row = ctx.HolderOf(item);
            row.holders.insert(roster.characterId);
            if (madeRows.count(item))
                ++row.stockCount;
            if (unit && IsStatusItem(item) && ctx.databases.items)
                ctx.databases.items->ApplyToStatus(&unit->status, entry.value, item);
        }
    }

    void AddLinkedForms(CInterUnit& base, std::int32_t id, CRosterRecord* roster)
    {
        const CLinkedFormRow* row = FindLinkedFormRow(db, id);
        if (!row)
            return;
        CProgressStore& progress = *ctx.databases.progress;
        for (const char* key : row->linked) {
            const std::int32_t linked = CharaIdByKey(key);
            if (linked < 0 || !progress.HasId(linked))
                continue;
            if (CInterUnit* unit = MakeUnit(linked, roster, base.status.bonus)) {
                Number(*unit, linked);
                unit->BuildChip(ctx);
            }
        }
    }
};

} // namespace

void BuildUnits(CIntermissionContext& ctx)
{
    CProgressStore* progress = ctx.databases.progress;
    if (!progress || !ctx.databases.characters) {
        CErrorLog::Instance().Out("intermission: no progress store or character database; no units");
        return;
    }
    EvaluateVictory(*progress, ctx.databases.scenarios);
    ctx.unitList.clear();
    ctx.current = ctx.unitList.end();
    CUnitBuild build{ctx, *ctx.databases.characters, 1, {}};
    // The linked forms that a party member's unit brings with it, on its record: decided before
    // any unit is made, so that a form whose id comes before its base's gets no unit of its own.
    std::set<std::int32_t> formsOfOthers;
    for (const auto& [id, record] : progress->Rosters()) {
        if (id < 0 || !record || !progress->HasId(id) || !build.db.Find(id) || formsOfOthers.count(id))
            continue;
        if (const CLinkedFormRow* row = FindLinkedFormRow(build.db, id))
            for (const char* key : row->linked)
                if (const std::int32_t form = CharaIdByKey(key); form >= 0 && form != id && progress->HasId(form))
                    formsOfOthers.insert(form);
    }
    CInterUnit* ace = nullptr;
    std::int32_t aceId = -1;
    for (const auto& [id, record] : progress->Rosters()) {
        if (id < 0 || !record)
            continue;
        if (formsOfOthers.count(id)) {
            // Made with its base, on the base's record; this record's copies are held all the same.
            build.WalkItems(nullptr, *record);
            continue;
        }
        CInterUnit* unit = build.MakeUnit(id, record.get(), ref_ptr<CStatusItemBonus>(new CStatusItemBonus, true));
        build.WalkItems(unit, *record);
        if (!unit)
            continue;
        if (progress->HasId(id)) {
            build.Number(*unit, id);
            build.AddLinkedForms(*unit, id, record.get());
            if (!ace || unit->status.killCount > ace->status.killCount) {
                ace = unit;
                aceId = id;
            }
        }
        unit->BuildChip(ctx);
    }
    if (ace)
        progress->Summary().ints[kSummaryAce] = aceId;
}

} // namespace VDR
