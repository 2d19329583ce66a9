// A progress store read from the bytes (only one its own loader accepts) runs the intermission:
// the scene's entry, then 600 frames of pointer moves, clicks, chip choices, sorts, page and
// arrow presses, the upgrade and item pages' buttons and cancels drawn from the same bytes.
// Afterwards the unit list, the unit table and the chips must agree, and every item's holders
// must be the units that carry it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files/save_archive.h"
#include "game/data/item_effects.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/gui/unit_order_screen.h"
#include "game/intermission/item_equip_panel.h"
#include "game/intermission/skill_panel.h"
#include "game/intermission/sub_panel.h"
#include "tests/game/intermission/inter_scene_harness.h"
#include "tests/game/intermission/upgrade_gui.h"

namespace {

using namespace VDR;

// The bytes after the store, read in a loop: the frames' choices.
class CChoices {
public:
    CChoices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int Next(int range)
    {
        if (m_size == 0 || range <= 0)
            return 0;
        int v = m_data[m_at++ % m_size];
        return v % range;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void Check(CIntermissionContext& ctx)
{
    std::set<std::int32_t> listed;
    for (std::int32_t id : ctx.unitList) {
        CInterUnit* unit = ctx.GetUnit(id);
        if (!unit || !listed.insert(id).second || unit->index <= 0)
            __builtin_trap();
    }
    for (auto& [id, unit] : ctx.unitTable) {
        if (!unit || unit->status.id != id)
            __builtin_trap();
        if (listed.count(id) == 0 && unit->index != 0)
            __builtin_trap();
    }
    // Holders are counted by the records, each under its own character: a linked form shares
    // its base's record, and a record without a unit of its own still holds its copies.
    std::map<std::int32_t, std::multiset<std::int32_t>> carried;
    if (ctx.databases.progress) {
        for (auto& [id, record] : ctx.databases.progress->Rosters())
            if (id >= 0 && record)
                for (const CIdValue& e : record->items)
                    carried[e.id].insert(record->characterId);
    }
    for (auto& [item, row] : ctx.itemHolders)
        if (row->holders != carried[item])
            __builtin_trap();
}

// What no input changes is made once per process: the upgrade pages' definition text and the
// items' effects (read, never changed, by the scene).
const std::string& UpgradeDefinitions()
{
    static const std::string text = test::UpgradeGui();
    return text;
}

CItemRegistry& Items()
{
    static CItemRegistry* items = [] {
        auto* made = new CItemRegistry;
        made->Load("");
        return made;
    }();
    return *items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::CInterHarness h;
    h.factory->extraGui = UpgradeDefinitions();
    h.root.itemRegistry = &Items();
    h.root.skills.Load("");
    // Every character id a store may name below 16 has a definition; linked forms included.
    for (int id = test::kUndefined; id < 16; ++id)
        h.party.Define(id);
    orvascoEngine::CSaveArchive ar;
    ar.GetBuffer()->assign(data, data + size);
    ar.SetStoringFlag(false);
    if (h.party.progress.Load(&ar) != 0)
        return 0;
    h.party.progress.SetNextScenario(h.party.nextEntry->id);
    h.party.nextEntry->eventCharacters = {0, 1, 3};
    h.Enter();
    h.EndFade();
    CChoices choose(data, size);
    for (int frame = 0; frame < 600 && h.Scene(); ++frame) {
        CIntermissionContext& ctx = h.Own();
        h.input.buttons[kButtonDecide] = choose.Next(4) == 0 ? kButtonReleased : kButtonUp;
        h.input.buttons[kButtonCancel] = choose.Next(16) == 0 ? kButtonReleased : kButtonUp;
        h.input.locked = false;
        const int screen = h.Scene()->Screens()->TopSceneId();
        const int what = choose.Next(8);
        const int listSize = static_cast<int>(ctx.unitList.size());
        if (screen == CInterScreenFactory::kTopMenu) {
            CInterTopMenu* top = h.Top();
            if (what == 0 && listSize > 0) {
                auto it = ctx.unitList.begin();
                std::advance(it, choose.Next(listSize));
                const int kinds[] = {kEventFocus, kEventLeave, kEventDecide};
                top->OnChipEvent(test::CInterHarness::Event(kinds[choose.Next(3)], *it), ctx);
            } else if (what == 1) {
                top->OrderScreen()->key = choose.Next(9);
                top->OrderScreen()->direction = choose.Next(2);
                top->OnOrderScreen(top->OrderScreen()->key, top->OrderScreen()->direction, ctx);
            } else if (what == 2) {
                top->OnButton(test::CInterHarness::Event(kEventDecide, CInterTopMenu::kNextPage), ctx);
            } else if (what == 3) {
                top->OnButton(test::CInterHarness::Event(kEventDecide, CInterTopMenu::kToTitle), ctx);
                top->OnSystemMenu(CSystemMenu::kCancel, ctx);
            } else if (what == 4) {
                ctx.SetVariable(CIntermissionContext::kVarUnitsChanged, 1);
                top->OnMessage(CInterScreenFactory::kStatusMenu, ctx);
            }
        } else if (screen == CInterScreenFactory::kStatusMenu) {
            CInterStatusMenu* status = h.Status();
            if (what <= 2)
                status->OnArrowButton(test::CInterHarness::Event(kEventDecide, choose.Next(2)), ctx);
            else if (what <= 4)
                status->OnPageButton(test::CInterHarness::Event(kEventDecide, choose.Next(9) - 1), ctx);
            else if (what == 5)
                status->OnChangeButton(test::CInterHarness::Event(kEventDecide, 0), ctx);
            else if (auto* page = dynamic_cast<CInterSubPanel*>(status->PageSwitch()->GetCurrentPage())) {
                // A button of the page shown, with any value its buttons carry (and a few more).
                const int kinds[] = {kEventFocus, kEventLeave, kEventDecide, kEventRelease};
                auto event = test::CInterHarness::Event(kinds[choose.Next(4)], choose.Next(32) - 1);
                const int which = choose.Next(3);
                if (auto* skills = dynamic_cast<CSkillPanel*>(page); skills && which == 1)
                    skills->OnHaveButton(event, ctx);
                else if (skills && which == 2)
                    skills->OnOk(event, ctx);
                else if (auto* equip = dynamic_cast<CItemEquipPanel*>(page); equip && which == 1)
                    equip->OnSlotButton(event, ctx);
                else
                    page->OnButton(event, ctx);
            }
        }
        h.Frame();
        Check(h.Own());
    }
    return 0;
}
