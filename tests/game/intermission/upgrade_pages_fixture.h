// The status menu's upgrade pages in the real intermission scene: their screens' definitions,
// a record of the notifications a page sends (passed on to the menu), and button presses
// through the bound buttons themselves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/number_object.h"
#include "game/intermission/sub_panel.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/intermission/inter_scene_harness.h"

namespace VDR::test {

inline std::string UpgradeGui()
{
    auto widgets = [](const char* prefix, int from, int to, const std::string& obj) {
        std::string out;
        for (int i = from; i <= to; ++i)
            out += std::string("<widget name=\"") + prefix + std::to_string(i) + "\">" + obj + "</widget>";
        return out;
    };
    auto nums = [](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><num name=\"NONE\" name=\"NONE\" name=\"NONE\"/></widget>";
        return out;
    };
    auto buttons = [](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><obj type=\"BUTTON\"/></widget>";
        return out;
    };
    auto rows = [](std::initializer_list<const char*> names, const char* def) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><panel name=\"" + def + "\"/></widget>";
        return out;
    };
    return "<interface>"
           "<panel name=\"UP_EMPTY\"></panel>"
           "<panel name=\"UP_MARK\" type=\"CTRL\"><widget name=\"P\"><panel name=\"UP_EMPTY\"/></widget>"
           "<widget name=\"B\"><panel name=\"UP_EMPTY\"/></widget></panel>"
           "<panel name=\"UP_MARKS\">" + widgets("M", 0, 9, "<panel name=\"UP_MARK\"/>") + "</panel>"
           "<panel name=\"UP_BROW\">" + nums({"NOW", "UP", "BP"}) +
           "<widget name=\"YOUSEI_LEVEL\"><panel name=\"UP_MARKS\"/></widget>" + buttons({"LEFT_DOWN", "RIGHT_UP"}) +
           "</panel>"
           "<panel name=\"PANEL_YOUSEI_BATTLE\">" + rows({"HP", "EN", "QUICK", "TOUGH"}, "UP_BROW") +
           nums({"SUM", "REMAIN"}) + buttons({"RESET", "OK"}) + "</panel>"
           "<panel name=\"UP_FROW\">" + nums({"NOW", "TRAIN", "PLUS", "SPEND_FP"}) + buttons({"DOWN", "UP"}) + "</panel>"
           "<panel name=\"PANEL_YOUSEI_FND\">" + rows({"STR", "MGC", "HIT", "AVO", "DEF", "SKL"}, "UP_FROW") +
           nums({"FP_SUM", "FP_REMAIN"}) + buttons({"RESET", "OK"}) + "</panel>"
           "<panel name=\"UP_WLINE\">" + nums({"ATK", "ATK_UP"}) + "</panel>"
           "<panel name=\"WEAPON_PANEL_T\">" + widgets("LINE", 1, 3, "<panel name=\"UP_WLINE\"/>") + "</panel>"
           "<panel name=\"UP_TURNER\">" + buttons({"BUTTON"}) + nums({"PAGE"}) + "</panel>"
           "<panel name=\"PANEL_YOUSEI_WEAPON\"><widget name=\"YOUSEI_LEVEL\"><panel name=\"UP_MARKS\"/></widget>" +
           nums({"YOUSEI_PERCENT", "BP_SPEND", "BP_REMAINS"}) + buttons({"DOWN", "UP", "OK"}) +
           "<widget name=\"WEAPON_PANEL\"><obj/></widget><widget name=\"CHANGE\"><panel name=\"UP_TURNER\"/></widget>"
           "</panel>"
           "<panel name=\"UP_SROW\"><widget name=\"SHORTBAR\"><obj type=\"KEEP\"/></widget>"
           "<widget name=\"SKILLNAME\"><text type=\"POPUP\">x</text></widget>" + nums({"SKILLPOINT"}) + "</panel>"
           "<panel name=\"UP_HAVE\">" + widgets("ROW", 1, 6, "<panel name=\"UP_SROW\"/>") + "</panel>"
           "<panel name=\"UP_GET\">" + widgets("ROW", 1, 7, "<panel name=\"UP_SROW\"/>") + "</panel>"
           "<panel name=\"PANEL_YOUSEI_SKILL\">" + rows({"HAVE"}, "UP_HAVE") + rows({"GET1", "GET2", "GET3"}, "UP_GET") +
           nums({"REMAIN"}) + buttons({"OK"}) + "</panel>"
           "<button name=\"EMPTY_ITEM\"><symbol name=\"NONE\"/></button>"
           "<panel name=\"UP_IROW\">" + widgets("ITEM", 1, 7, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_VALUES\">" + nums({"HP", "EN", "QUICK", "TOUGH", "MOVE", "JUMP"}) + "</panel>"
           "<panel name=\"UP_SET1\">" + widgets("ITEM", 1, 1, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET2\">" + widgets("ITEM", 1, 2, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET3\">" + widgets("ITEM", 1, 3, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET4\">" + widgets("ITEM", 1, 4, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SETS\" type=\"CTRL\">" + widgets("SET", 1, 1, "<panel name=\"UP_SET1\"/>") +
           widgets("SET", 2, 2, "<panel name=\"UP_SET2\"/>") + widgets("SET", 3, 3, "<panel name=\"UP_SET3\"/>") +
           widgets("SET", 4, 4, "<panel name=\"UP_SET4\"/>") + "</panel>"
           "<panel name=\"UP_VIEW\">" + rows({"ROW1", "ROW2", "ROW3", "ROW4"}, "UP_IROW") + "</panel>"
           "<panel name=\"PANEL_ITEM1\">" + rows({"ITEM_VIEW"}, "UP_VIEW") + nums({"ITEM_NUMBER"}) +
           rows({"SET_ITEMS"}, "UP_SETS") + rows({"CURRENT_STATUS", "CHANGE_STATUS"}, "UP_VALUES") + "</panel>"
           "<graphic name=\"PERGE_G\"><symbol name=\"NONE\"/></graphic>"
           "<panel name=\"SET_CHARAS\">" + widgets("CHIP", 1, 9, "<obj/>") + "</panel>"
           "<panel name=\"PANEL_ITEM2\"><widget name=\"SETITEM\"><obj type=\"GRAPHIC\"/></widget>"
           "<widget name=\"CHANGEITEM\"><obj type=\"GRAPHIC\"/></widget><widget name=\"SET_CHARAS\"><obj/></widget>" +
           rows({"CURRENT_STATUS", "CHANGE_STATUS"}, "UP_VALUES") + "</panel>"
           "</interface>";
}

// Keeps every code a page sends and hands it on to the status menu.
struct CNotifyLog {
    void On(int code, CSceneContext& ctx)
    {
        codes.push_back(code);
        if (menu)
            menu->OnPanelNotify(code, ctx);
    }
    CInterStatusMenu* menu = nullptr;
    std::vector<int> codes;
};

// The scene with the upgrade pages' screens; nothing may be logged while it lives.
struct CUpgradePageBed {
    CUpgradePageBed() { h.factory->extraGui = UpgradeGui(); }
    ~CUpgradePageBed() { EXPECT_EQ(Logged(), std::vector<std::string>{}); }

    // What was logged, but for the top menu's sort ring, which the screens' test definitions
    // leave out.
    std::vector<std::string> Logged()
    {
        std::vector<std::string> out;
        const std::vector<std::string> texts = log.Texts();
        for (size_t i = m_setupTexts; i < texts.size(); ++i)
            if (const std::string& text = texts[i]; text.find("\"SORT_CIRCLE\"") == std::string::npos && text.find("\"SORTUNIT\"") == std::string::npos)
                out.push_back(text);
        return out;
    }

    CCharaDefinition* Unit(int id)
    {
        CCharaDefinition* d = h.party.db.Find(id) ? h.party.db.Find(id) : h.party.Define(id);
        h.party.Member(id);
        return d;
    }
    // What the test's own set-up logged so far is not the pages'.
    void SetupLogged() { m_setupTexts = log.Texts().size(); }
    CRosterRecord* Roster(int id) { return h.party.progress.GetRoster(id, false); }
    std::int32_t& Bp() { return h.party.progress.Summary().ints[CProgressSummary::kBp]; }
    std::int32_t& Fp() { return h.party.progress.Summary().ints[CProgressSummary::kFp]; }

    // Opens the status menu for id and shows the page of the menu value; prepare runs on the
    // built units first.
    void Open(int id, int menuValue, const std::function<void()>& prepare = {})
    {
        h.Enter();
        h.EndFade();
        if (prepare)
            prepare();
        h.Top()->OnChipEvent(CInterHarness::Event(kEventDecide, id), h.Own());
        h.Frame();
        h.Status()->OnPageButton(CInterHarness::Event(kEventDecide, menuValue), h.Own());
        notes.menu = h.Status();
    }
    template <class T>
    T* Page(const char* name)
    {
        auto* page = dynamic_cast<T*>(h.Status()->PageSwitch()->FindChild(name));
        if (page) {
            CInterSubPanel::NotifyCallback notify;
            notify.BindMember(&notes, &CNotifyLog::On);
            page->SetNotify(notify);
        }
        return page;
    }
    std::string Shown() const
    {
        CCtrlPanel* pages = h.Status()->PageSwitch();
        for (const CStatusPageRow& row : kStatusPages)
            if (pages->GetCurrentPage() && pages->FindChild(row.page) == pages->GetCurrentPage())
                return row.page;
        return "";
    }
    // Decides the button at path through the button itself.
    void Press(CInterSubPanel* page, const std::string& path, int times = 1)
    {
        auto* button = dynamic_cast<CButton*>(page->Screen()->FindByPath(path));
        ASSERT_NE(button, nullptr) << path;
        for (int i = 0; i < times; ++i)
            button->OnDecide(h.Own());
    }
    static int Num(CInterSubPanel* page, const std::string& path)
    {
        auto* n = dynamic_cast<CNumberBase*>(page->Screen()->FindByPath(path));
        return n ? n->GetValue() : -99999;
    }
    static int Look(CInterSubPanel* page, const std::string& path)
    {
        return NumberLook(dynamic_cast<CNumberBase*>(page->Screen()->FindByPath(path)));
    }
    static bool Offered(CInterSubPanel* page, const std::string& path)
    {
        CGuiObject* obj = page->Screen()->FindByPath(path);
        return obj && obj->IsActive() && obj->IsVisible();
    }

    orvascoEngine::test::CScopedLogCapture log;
    CInterHarness h;
    CNotifyLog notes;

private:
    size_t m_setupTexts = 0;
};

struct UpgradePageFixture : ::testing::Test, CUpgradePageBed {};

} // namespace VDR::test
