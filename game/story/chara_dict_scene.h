// The character dictionary: a caution picture while the dictionary loads, then the character
// list (pages of 36 chips) and the character page, two pages kept alive by a page controller.
// From the character page it plays weapon demos through the battle animation scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/millisecond_timer.h"
#include "game/gui/button.h"
#include "game/gui/scene_base.h"
#include "game/scene/scene_cache.h"
#include "game/gui/scene_factory.h"
#include "game/story/chara_dict.h"
#include "game/story/dict_scene_support.h"

namespace VDR {

class CCtrlPanel;
class CFaceObject;
class CGraphicObject;
class CNumberBase;

// The battle animation scene the weapon demo calls.
inline constexpr int kBattleDemoScene = 10;

class CCharaDictScene : public CSceneBase<CCharaDictContext> {
public:
    enum State : int {
        kFadingIn = 0, kLeaving = 1, kRunning = 2, kDemoAsked = 3, kDemoFading = 4, kLeaveAsked = 5,
        kLoaded = 6, kBuildPages = 7, kCaution = 8, kShowList = 9
    };
    // The caution picture stays at least this long.
    static constexpr std::uint32_t kCautionMs = 2500;

    ~CCharaDictScene() override;

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override { Resume(ctx); }
    void OnFadeEnd(CSceneContext& ctx);
    void Resume(CSceneContext& ctx);
    void LoadDictionary(const std::string& path);
    // Takes out every entry whose id names no character with a definition (logged), before the
    // pages count the entries.
    void DropUnbuildable(CSceneContext& ctx);

    // The page controller; null before state 7 has run.
    CSceneCache* Pages() const { return m_pages; }
    orvascoEngine::CMillisecondTimer& CautionTimer() { return m_caution; }

private:
    orvascoEngine::CMillisecondTimer m_caution;
    CSceneCache* m_pages = nullptr;
    CDictFadeSlot m_fade;
};

// Makes the dictionary's pages: 0 the character list, 1 the character page.
class CDictPageFactory : public ISceneFactory {
public:
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int id) override;
    bool CanCreate(int id) const override { return id == 0 || id == 1; }
};

// A page of the controller: its panel, then its Update while active.
class CDictPageBase : public CGuiContainer {
public:
    void Process(CSceneContext& ctx) override;
    CGuiObject* Panel() const { return m_panel; }

protected:
    // Builds the named panel of the scene's definitions as child 0; null when missing.
    CGuiObject* MakePanel(const std::string& name, CSceneContext& ctx);

    CGuiObject* m_panel = nullptr;
};

class CCharaDictListPage : public CDictPageBase {
public:
    static constexpr int kChipsPerRow = 6;
    static constexpr int kRowsPerPage = 6;
    static constexpr int kChipsPerPage = kChipsPerRow * kRowsPerPage;
    enum : int { kPageButton = -1 };

    void OnInit(CSceneContext& ctx) override;
    // The reset operation: builds the list (the controller activates the page).
    void Reset(CSceneContext& ctx) override { BuildList(ctx); }
    void BuildList(CSceneContext& ctx);
    void Update(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    int PageCount() const { return m_pageCount; }
    CCtrlPanel* PageContainer() const { return m_pages; }
    CNumberBase* PageNumber() const { return m_pageNumber; }

private:
    // Builds every entry's unit at level 50 and its symbols; an entry whose id names no
    // character with a definition is dropped (logged).
    void BuildUnits(CCharaDictContext& ctx);
    CGuiObject* NewListPage(int index, CSceneContext& ctx);

    int m_pageCount = 0;
    CCtrlPanel* m_pages = nullptr;
    CGuiObject* m_pageChange = nullptr;
    CNumberBase* m_pageNumber = nullptr;
    CFaceObject* m_face = nullptr;
    // The name plate: a <name> object (a graphic) or a face object.
    CGraphicObject* m_name = nullptr;
    bool m_built = false;
};

} // namespace VDR
