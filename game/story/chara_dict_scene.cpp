#include "game/story/chara_dict_scene.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/error_log.h"
#include "game/data/chara_database.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/defs/definition_reader.h"
#include "game/audio/bgm_player.h"
#include "game/gui/button.h"
#include "game/gui/face_object.h"
#include "game/defs/face_source.h"
#include "game/gui/graphic_object.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/battle_record.h"
#include "game/story/chara_dict_page.h"
#include "game/story/dict_host.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

// A chip whose definition holds a "NAME" shows the character's name plate there; on a chip with
// a "PLATE" of its own the button takes the plate's picture and area (its own picture is the
// map's small list chip).
void ShowChipName(CPanel& chip, int faceNumber, CSceneContext& ctx)
{
    if (auto* name = dynamic_cast<CFaceObject*>(chip.FindChild("NAME")); name && faceNumber >= 0)
        name->ShowFaceById(faceNumber, ctx, 0, 0);
    auto* button = dynamic_cast<CButton*>(chip.FindChild("CHIP"));
    CGuiObject* plate = chip.FindChild("PLATE");
    int w = 0, h = 0;
    if (plate)
        plate->GetDrawnSize(w, h);
    auto* picture = dynamic_cast<CGraphicObject*>(plate);
    if (!button || !picture || w <= 0 || h <= 0)
        return;
    CDrawState at, from;
    button->GetDrawState(at, false);
    plate->GetDrawState(from, false);
    const int dx = from.x - at.x, dy = from.y - at.y;
    button->SetHitRect({dx, dy, dx + w, dy + h});
    if (auto* sprites = dynamic_cast<CSpriteButton*>(button)) {
        CSpriteValue look = picture->GetSprite();
        look.offset = {-dx, -dy};
        for (int state = 0; state < 3; ++state)
            sprites->SetSprite(state, look);
        plate->SetVisible(false);
    }
}

constexpr const char* kDictWhere = "character dictionary";
// The level every character is shown at.
constexpr int kShownLevel = 50;

// The controller of the two pages; the scene makes both pages before the first jump.
class CDictPageCache : public CSceneCache {
public:
    using CSceneCache::CreateScene;
};

// An entry whose key gives no character that can be made (the key no list holds, or a
// character no file defines) is left out: said where the dictionary names it.
void LogUnbuildable(const CCharaDictEntry& entry, std::int32_t id)
{
    const std::string where = entry.where.empty() ? std::string(kDictWhere) : entry.where;
    CErrorLog::Instance().Out("%s: entry %d names character \"%s\", which %s; it is left out", where.c_str(),
                              entry.number, entry.id.c_str(),
                              id < 0 ? "the character list does not hold" : "no character file defines");
}

bool CanMake(IGuiContainer* scene, int type)
{
    const ref_ptr<CSceneDirector>& director = scene->GetSceneDirector();
    return director && director->GetFactory() && director->GetFactory()->CanCreate(type);
}

} // namespace

// ---- scene ----

CCharaDictScene::~CCharaDictScene()
{
    // The record refers to units and a weapon of this dictionary; they go with it.
    if (CBattleRecord* record = m_context.battleRecord.get())
        record->ReleaseRefs();
}

void CCharaDictScene::LoadDictionary(const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    ReadDefinitionText(path, &text, &lineStarts);
    Dict::ParseCharaDict(text, &m_context, path, &lineStarts);
}

void CCharaDictScene::OnInit(CSceneContext& ctx)
{
    InheritContext(ctx);
    m_context.battleRecord = ctx.battleRecord;
    IDictHost* host = DictHostOf(ctx);
    if (host) {
        LoadDictionary(host->KeyValue("DICT_CHARA_QUELLA"));
        m_guiDef.LoadFile(host->KeyValue("DICT"));
        host->ShowDictCaution(true);
    }
    SetState(kLoaded);
}

void CCharaDictScene::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kLoaded:
        m_caution.Restart();
        SetState(kBuildPages);
        break;
    case kBuildPages: {
        DropUnbuildable(ctx);
        auto* pages = new CDictPageCache;
        pages->SetFactory(ref_ptr<ISceneFactory>(new CDictPageFactory, true));
        m_pages = pages;
        AddChild(pages, 0);
        pages->CreateScene(0, m_context);
        pages->CreateScene(1, m_context);
        // The list (every map symbol file read, a chip a character) waits for the next frame
        // under the caution, so that no frame carries both.
        SetState(kShowList);
        break;
    }
    case kShowList:
        // The list is built in this frame, when the controller runs as the scene's child.
        if (m_pages)
            m_pages->JumpScene(0);
        SetState(kCaution);
        break;
    case kCaution:
        if (m_caution.Get() >= kCautionMs) {
            if (IDictHost* host = DictHostOf(ctx))
                host->ShowDictCaution(false);
            Resume(ctx);
        }
        break;
    case kDemoAsked:
        if (!CanMake(this, kBattleDemoScene)) {
            // Without the battle animation the demo is skipped: the page comes back at once.
            CErrorLog::Instance().Out("%s: the game has no scene of type %d; the weapon demo is skipped", kDictWhere,
                                      kBattleDemoScene);
            if (ctx.musicPlayer) {
                ctx.musicPlayer->LoadByName("STATUS");
                ctx.musicPlayer->FadeIn(dict::kMusicFade);
            }
            dict::SetPointer(ctx, true);
            SetState(kRunning);
            break;
        }
        m_fade.Bind(ctx, this, &CCharaDictScene::OnFadeEnd);
        m_fade.FadeOut(dict::kScreenFade);
        SetState(kDemoFading);
        break;
    case kLeaveAsked:
        m_fade.Bind(ctx, this, &CCharaDictScene::OnFadeEnd);
        m_fade.FadeOut(dict::kScreenFade);
        if (ctx.musicPlayer)
            ctx.musicPlayer->FadeOut(dict::kMusicFade);
        SetState(kLeaving);
        break;
    default:
        break;
    }
}

void CCharaDictScene::DropUnbuildable(CSceneContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    std::vector<int> dropped;
    for (const auto& [number, entry] : m_context.Entries()) {
        const std::int32_t id = GlobalTables().charaIds.Find(entry->id);
        if (id < 0 || !data || !data->Characters().Find(id)) {
            LogUnbuildable(*entry, id);
            dropped.push_back(number);
        }
    }
    for (int number : dropped)
        m_context.DropEntry(number);
}

void CCharaDictScene::Resume(CSceneContext& ctx)
{
    m_fade.Bind(ctx, this, &CCharaDictScene::OnFadeEnd);
    m_fade.FadeIn(dict::kScreenFade);
    if (ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("STATUS");
        ctx.musicPlayer->FadeIn(dict::kMusicFade);
    }
    SetState(kFadingIn);
}

void CCharaDictScene::OnFadeEnd(CSceneContext& ctx)
{
    switch (GetState()) {
    case kFadingIn:
        dict::SetPointer(ctx, true);
        SetState(kRunning);
        break;
    case kDemoFading:
        dict::HideTip(ctx);
        if (ISceneRequests* requests = GetSceneRequests())
            requests->CallScene(kBattleDemoScene, true);
        SetState(kRunning);
        break;
    default:
        dict::HideTip(ctx);
        dict::JumpTo(this, dict::kTitleScene);
        break;
    }
}

ref_ptr<IGuiContainer> CDictPageFactory::CreateScene(int id)
{
    switch (id) {
    case 0:
        return ref_ptr<IGuiContainer>(new CCharaDictListPage, true);
    case 1:
        return ref_ptr<IGuiContainer>(new CCharaDictPage, true);
    default:
        return {};
    }
}

// ---- page base ----

void CDictPageBase::Process(CSceneContext& ctx)
{
    if (!ctx.isUpdatePass) {
        DrawChildren(ctx);
        return;
    }
    UpdateChildren(ctx);
    if (IsActive())
        Update(ctx);
}

CGuiObject* CDictPageBase::MakePanel(const std::string& name, CSceneContext& ctx)
{
    CGuiDef* def = SceneGuiDef(ctx);
    m_panel = def ? def->CreateObject(name) : nullptr;
    if (!m_panel) {
        CErrorLog::Instance().Out("%s: the definitions lack \"%s\"", kDictWhere, name.c_str());
        return nullptr;
    }
    AddChild(m_panel, 0);
    m_panel->Reset(ctx);
    return m_panel;
}

// ---- list page ----

void CCharaDictListPage::OnInit(CSceneContext& ctx)
{
    MakePanel("PANEL_CHARA_JITEN", ctx);
    m_pageChange = dict::Need(m_panel, "PAGECHANGE", kDictWhere);
    m_pageNumber = dynamic_cast<CNumberBase*>(dict::Need(m_pageChange, "PAGE", kDictWhere));
    m_face = dynamic_cast<CFaceObject*>(dict::Need(m_panel, "FACE", kDictWhere));
    m_name = dynamic_cast<CGraphicObject*>(dict::Need(m_panel, "NAME", kDictWhere));
    if (m_face)
        m_face->SetVisible(false);
    if (m_name)
        m_name->SetVisible(false);
    GuiHandler handler;
    handler.BindMember(this, &CCharaDictListPage::OnButton);
    if (auto* button = dynamic_cast<CButton*>(dict::Find(m_pageChange, "BUTTON")))
        BindHandler(button, handler, kPageButton);
}

void CCharaDictListPage::BuildUnits(CCharaDictContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    std::vector<int> dropped;
    // Characters of one map symbol file share its symbols, as the map's units do: the file is
    // parsed and its pictures converted once a visit, not once a character.
    std::map<std::string, std::shared_ptr<CSymbolManager>> byFile;
    for (const auto& [number, entry] : ctx.Entries()) {
        CRosterRecord roster;
        roster.level = kShownLevel;
        const std::int32_t id = GlobalTables().charaIds.Find(entry->id);
        if (id < 0 || !data || data->Characters().ApplyLevelChange(entry->unit.status, id, &roster, 0) != 0) {
            LogUnbuildable(*entry, id);
            dropped.push_back(number);
            continue;
        }
        // The unit takes part in the battle animation, with everything about it known: the gauge
        // panels of a weapon demo write its HP and EN as an exchange on the map does.
        entry->unit.hasWeapons = 1;
        entry->unit.placement.revealed = 1;
        // The character's map symbol file holds its chip, its picture and its map clips. (The
        // status's third name is a symbol of the battle animation's files, not a file.)
        std::shared_ptr<CSymbolManager>& symbols = byFile[entry->unit.status.mapFile];
        if (!symbols) {
            symbols = std::make_shared<CSymbolManager>();
            symbols->LoadFile(entry->unit.status.mapFile);
        }
        entry->mapSymbols = symbols;
        // The battle animation finds the unit's map clips through the unit; it does not own them.
        entry->unit.mapSymbols = ref_ptr<CSymbolManager>(entry->mapSymbols.get(), false);
    }
    for (int number : dropped)
        ctx.DropEntry(number);
}

CGuiObject* CCharaDictListPage::NewListPage(int index, CSceneContext& ctx)
{
    CGuiDef* def = SceneGuiDef(ctx);
    CGuiObject* page = def ? def->CreateObject("PANEL_CHARA") : nullptr;
    if (!page) {
        CErrorLog::Instance().Out("%s: the definitions lack \"PANEL_CHARA\"", kDictWhere);
        return nullptr;
    }
    m_pages->AddChild(page, "PAGE" + std::to_string(index));
    page->Reset(ctx);
    return page;
}

void CCharaDictListPage::BuildList(CSceneContext& ctx)
{
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    auto* panel = dynamic_cast<CPanel*>(m_panel);
    // Built once a visit: a later activation keeps the list as it is.
    if (!dictCtx || !panel || m_built)
        return;
    m_built = true;
    BuildUnits(*dictCtx);
    const int n = dictCtx->Count();
    // An empty list still has its one (empty) page.
    m_pageCount = std::max(1, (n + kChipsPerPage - 1) / kChipsPerPage);
    m_pages = new CCtrlPanel;
    delete panel->ReplaceChild(m_pages, "PANEL_CHARA", true);
    m_pages->Reset(ctx);

    GuiHandler handler;
    handler.BindMember(this, &CCharaDictListPage::OnButton);
    int column = 1;
    int row = 1;
    int pageIndex = 0;
    CGuiObject* page = NewListPage(0, ctx);
    CGuiObject* currentRow = dict::Find(page, "ROW1");
    for (const auto& [number, entry] : dictCtx->Entries()) {
        CGuiObject* chip = dict::Find(currentRow, "CHIP" + std::to_string(column));
        CGuiObject* button = entry->mapSymbols ? entry->mapSymbols->CreateInstanceByName("BUTTON_INTER") : nullptr;
        auto* chipPanel = dynamic_cast<CPanel*>(chip);
        if (button && chipPanel) {
            delete chipPanel->ReplaceChild(button, "CHIP", true);
            button->Reset(ctx);
            if (auto* b = dynamic_cast<CButton*>(button))
                BindHandler(b, handler, number);
            ShowChipName(*chipPanel, entry->unit.status.faceNumber, ctx);
        } else {
            delete button;
            CErrorLog::Instance().Out("%s: entry %d has no chip button \"BUTTON_INTER\"", kDictWhere, number);
        }
        entry->listPosition = column + (row - 1) * kChipsPerRow + pageIndex * kChipsPerPage;
        if (auto* num = dynamic_cast<CNumberBase*>(dict::Find(dict::Find(dict::Find(chip, "SORT"), "ID"), "NUM")))
            num->SetValue(entry->listPosition);
        if (++column > kChipsPerRow) {
            column = 1;
            if (++row > kRowsPerPage) {
                row = 1;
                page = NewListPage(++pageIndex, ctx);
            }
        }
        currentRow = dict::Find(page, "ROW" + std::to_string(row));
    }
    if (auto* rowPanel = dynamic_cast<IPanel*>(currentRow)) {
        for (int c = column; c <= kChipsPerRow; ++c)
            rowPanel->DeleteChild("CHIP" + std::to_string(c));
    }
    if (auto* pagePanel = dynamic_cast<IPanel*>(page)) {
        for (int r = row + 1; r <= kRowsPerPage; ++r)
            pagePanel->DeleteChild("ROW" + std::to_string(r));
    }
    if (m_pageNumber)
        m_pageNumber->SetValue(1);
    m_pages->SelectByName("PAGE0");
}

void CCharaDictListPage::Update(CSceneContext& ctx)
{
    if (!ctx.input || ctx.input->GetButton(kButtonCancel) != kButtonReleased)
        return;
    if (ctx.ownScene)
        ctx.ownScene->SetState(CCharaDictScene::kLeaveAsked);
    dict::SetPointer(ctx, false);
}

void CCharaDictListPage::OnMessage(int type, CSceneContext& ctx) { dict::SetPointer(ctx, true); }

void CCharaDictListPage::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    const int value = event->value;
    if (IsDecideEvent(event)) {
        if (value == kPageButton) {
            int page = (m_pageNumber ? m_pageNumber->GetValue() : 1) + 1;
            if (page > m_pageCount)
                page = 1;
            if (m_pageNumber)
                m_pageNumber->SetValue(page);
            if (m_pages)
                m_pages->SelectByName("PAGE" + std::to_string(page - 1));
            return;
        }
        if (!dictCtx)
            return;
        dict::SetPointer(ctx, false);
        dictCtx->Select(value);
        dict::HideTip(ctx);
        if (ISceneRequests* requests = GetSceneRequests())
            requests->CallScene(1, true);
    } else if (IsFocusEvent(event)) {
        CCharaDictEntry* entry = dictCtx && value != kPageButton ? dictCtx->FindEntry(value) : nullptr;
        if (!entry)
            return;
        if (m_face) {
            m_face->SetVisible(true);
            m_face->ShowFace(entry->unit.status.faceNumber, "DEFAULT", ctx, 0, 0);
        }
        if (m_name) {
            m_name->SetVisible(true);
            if (auto* face = dynamic_cast<CFaceObject*>(m_name)) {
                face->ShowFaceById(entry->unit.status.faceNumber, ctx, 0, 0);
            } else {
                // The default picture of a face is its name plate.
                CSpriteValue sprite;
                IFaceSource* faces = ctx.gameRoot ? ctx.gameRoot->GetFaceTable() : nullptr;
                if (faces && entry->unit.status.faceNumber >= 0 && faces->NameSprite(entry->unit.status.faceNumber, &sprite))
                    m_name->SetSprite(sprite);
            }
        }
    } else if (IsLeaveEvent(event)) {
        if (m_face)
            m_face->SetVisible(false);
        if (m_name)
            m_name->SetVisible(false);
    }
}

} // namespace VDR
