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
#include "tests/game/intermission/upgrade_gui.h"

namespace VDR::test {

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
