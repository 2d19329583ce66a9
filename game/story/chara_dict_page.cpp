/*
 * Shows the dictionary's selected character and turns the weapon icons into battle demos. OnInit
 * looks up the panel's controls and binds the buttons, and has to run before ShowEntry, which
 * takes the entry from the context, keeps it in m_entry and fills names, icons and texts. OnButton
 * then routes a button's value to a text page, a section, a neighbouring character or
 * StartWeaponDemo. A demo fills the context's battle record and sets kDemoPrepared; the following
 * Update passes the request to the owning scene through its state.
 */
#include "game/story/chara_dict_page.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/core/text_util.h"
#include "game/data/story_files.h"
#include "game/gui/weapon_fillers.h"
#include "game/data/weapon_info.h"
#include "game/audio/bgm_player.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/row_icons.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/map/world/battle_record.h"
#include "game/story/dict_host.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr const char* kPageWhere = "character page";

struct OriginTitleRow {
    const char* key;
    const std::string& title;
};

std::string Padded3(std::int64_t value)
{
    std::string text;
    orvascoEngine::Int64ToStringPadded(value, &text, 3);
    return text;
}

} // namespace

// The comparison is exact, case included, so an empty or misspelt key also ends at the default
// title.
const std::string& OriginTitle(const std::string& key)
{
    // The works the sample game's characters come from, in the game's own language.
    static const OriginTitleRow kOriginTitles[] = {
        {"MOOR", SJIS("荒れ野街道記")},
        {"WATCH", SJIS("見張り小屋の帳面")},
        {"FEN", SJIS("灰色沼の歌")},
    };
    for (const OriginTitleRow& row : kOriginTitles) {
        if (key == row.key)
            return row.title;
    }
    return SJIS("谷の物語");
}

// Attack 100, power 3000, defence 120 and toughness 1000 give 200 x 3000 / 200 - 220 x 1000 / 200
// = 3000 - 1100 = 1900. When the second term outweighs the first, the lower bound of 10 replaces
// the negative result. The 64-bit arithmetic leaves room for products beyond the int range before
// the clamp.
std::int32_t DemoDamage(std::int64_t attack, std::int64_t power, std::int64_t defence, std::int64_t toughness)
{
    const std::int64_t damage = (attack + 100) * power / 200 - (defence + 100) * toughness / 200;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(damage, 10, INT32_MAX));
}

void CCharaDictPage::OnInit(CSceneContext& ctx)
{
    IDictHost* host = DictHostOf(ctx);
    if (host)
        LoadLineTable(&m_backgrounds, host->KeyValue("BATTLE_BACK"));
    MakePanel("CHARA_PAGE", ctx);
    m_picture = dynamic_cast<CGraphicObject*>(dict::Need(m_panel, "CHARA_DEFAULT", kPageWhere));
    // Looked up with Find rather than Need because a page may do without a face; ShowEntry then
    // falls back to the picture.
    m_face = dynamic_cast<CFaceObject*>(dict::Find(m_panel, "FACE"));
    m_name = dict::NeedText(m_panel, "CHARA_NAME", kPageWhere);
    CGuiObject* data = dict::Need(m_panel, "DATA_CHARA", kPageWhere);
    m_ruby = dict::NeedText(data, "RUBY", kPageWhere);
    m_ncv = dict::NeedText(data, "NCV_NAME", kPageWhere);
    m_origin = dict::NeedText(data, "GAME_NAME", kPageWhere);
    m_text = dict::NeedText(m_panel, "TEXT", kPageWhere);
    m_iconPanel = dict::Need(m_panel, "WEAPON_ICON", kPageWhere);
    // The panels count from WEAPON1, the slots from 0: slot 0 is WEAPON1 and slot 3 is WEAPON4.
    for (int i = 0; i < kIcons; ++i)
        m_icons[i] = dynamic_cast<CCtrlPanel*>(dict::Need(m_iconPanel, "WEAPON" + std::to_string(i + 1), kPageWhere));
    CGuiObject* pageChange = dict::Need(m_panel, "PAGE_CHANGE_CHARA", kPageWhere);
    m_listPosition = dict::NeedText(pageChange, "PAGE_NOW", kPageWhere);
    m_changeButton = dict::Need(m_panel, "CHANGE_BUTTON", kPageWhere);
    m_textPageNumber = dynamic_cast<CNumberBase*>(dict::Need(m_changeButton, "PAGE", kPageWhere));
    CGuiObject* plot = dict::Need(m_panel, "PANEL_PLOT", kPageWhere);
    CGuiObject* tabs[3] = {dict::Need(plot, "PLOT_ORIJINAL", kPageWhere), dict::Need(plot, "PLOT_VDR", kPageWhere),
                           dict::Need(plot, "PLOT_COMMENT", kPageWhere)};
    m_commentTab = tabs[2];

    // The static labels keep the definitions' texts.
    for (auto [parent, name] : {std::pair{data, "NCV"}, std::pair{data, "ORIGIN"}, std::pair{pageChange, "PAGE_SLASH"},
                                std::pair{tabs[0], "ORIJINAL"}, std::pair{tabs[1], "VDR"}, std::pair{tabs[2], "COMMENT"}}) {
        if (auto* label = dynamic_cast<CTextObject*>(dict::Find(parent, name)))
            label->RenderOpaque();
    }
    if (m_text)
        m_text->Renderer().SetLinePitch(18);
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    // The total is written once, here; ShowEntry only rewrites the position beside it.
    dict::SetPlain(dict::NeedText(pageChange, "PAGE_MAX", kPageWhere), Padded3(dictCtx ? dictCtx->Count() : 0));
    dict::Show(m_commentTab, host && host->ClearedWithBothLeads());

    // One handler serves all the buttons, and OnButton tells them apart by value. The icons take 0
    // to 3 and the Value enum goes on from 4, so a larger kIcons would collide with kNextTextPage
    // unless the enum moves too.
    GuiHandler handler;
    handler.BindMember(this, &CCharaDictPage::OnButton);
    for (int i = 0; i < kIcons; ++i) {
        if (m_icons[i])
            SetRowIcons(*m_icons[i], handler, i);
    }
    auto bind = [&handler](CGuiObject* parent, const char* name, int value) {
        if (auto* button = dynamic_cast<CButton*>(dict::Find(parent, name)))
            BindHandler(button, handler, value);
    };
    bind(m_changeButton, "BUTTON", kNextTextPage);
    bind(pageChange, "CHARALEFT", kPreviousChara);
    bind(pageChange, "CHARARIGHT", kNextChara);
    // The three tabs name their button alike, so the parent passed to bind is what tells them
    // apart.
    bind(tabs[0], "BAR_CHARA", kProfile);
    bind(tabs[1], "BAR_CHARA", kIntro);
    bind(tabs[2], "BAR_CHARA", kComment);
}

// Both ways out switch the pointer on again, since OnButton switches it off before it calls this
// for a neighbouring character. Without a selected entry the controls keep what they showed
// before.
void CCharaDictPage::ShowEntry(CSceneContext& ctx)
{
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    m_entry = dictCtx ? dictCtx->Selected() : nullptr;
    if (!m_entry) {
        CErrorLog::Instance().Out("%s: no entry selected", kPageWhere);
        dict::SetPointer(ctx, true);
        return;
    }
    if (m_entry->mapSymbols && m_picture)
        m_entry->mapSymbols->SetSpriteByName(m_picture, "DEFO");
    const int faceNumber = m_entry->unit.status.faceNumber;
    if (m_face) {
        m_face->SetVisible(faceNumber >= 0);
        if (faceNumber >= 0)
            m_face->ShowFace(faceNumber, "DEFAULT", ctx, 0, 0);
    }
    // Face and picture exclude each other: the picture appears only when the page has no face
    // control or the character's face number is negative.
    if (m_picture)
        m_picture->SetVisible(!m_face || faceNumber < 0);
    dict::Set4x4(m_name, m_entry->name);
    dict::SetPlain(m_ruby, m_entry->ruby);
    dict::SetPlain(m_ncv, m_entry->ncv);
    dict::SetPlain(m_origin, OriginTitle(m_entry->origin));
    for (CCtrlPanel* icon : m_icons)
        dict::Show(icon, false);
    IDictHost* host = DictHostOf(ctx);
    ShowWeaponIcons(host ? host->Weapons() : nullptr);
    // The order matters: SelectSection reads the pages that SplitTexts has just filled, and would
    // otherwise show the previous character's text.
    SplitTexts();
    SelectSection(0);
    dict::SetPlain(m_listPosition, Padded3(m_entry->listPosition));
    dict::SetPointer(ctx, true);
}

void CCharaDictPage::ShowWeaponIcons(const CWeaponTable* weapons)
{
    for (CCtrlPanel* icon : m_icons)
        dict::Show(icon, false);
    // -1 marks a slot without a weapon, so no id of the previous character stays behind.
    m_iconWeapons.fill(-1);
    if (!m_entry)
        return;
    std::array<const CWeaponInfo*, kIcons> infos{};
    // Power to slot, for ranking within a kind. The map sorts by power, and emplace keeps the
    // first slot filed under a power.
    std::map<int, int> fight;
    std::map<int, int> magic;
    int shown = 0;
    for (std::int32_t id : m_entry->unit.status.weaponIds) {
        const CWeaponInfo* info = weapons ? weapons->Find(id) : nullptr;
        if (!info) {
            CErrorLog::Instance().Out("%s: \"%s\" has weapon %d, which the weapon table lacks", kPageWhere,
                                      m_entry->id.c_str(), id);
            continue;
        }
        // Cures and refills have no attack to show; a map weapon's demo file is its battle
        // animation like any other weapon's.
        if (info->kind == weapon_kind::CURE || info->kind == weapon_kind::REFILL || shown == kIcons)
            continue;
        // Slots are packed: a skipped weapon leaves no gap, so an icon's number can differ from
        // the weapon's place in weaponIds. StartWeaponDemo finds the weapon again through this
        // array.
        m_iconWeapons[shown] = id;
        infos[shown] = info;
        if (info->kind == weapon_kind::FIGHT)
            fight.emplace(info->power, shown);
        else if (info->kind == weapon_kind::MAGIC)
            magic.emplace(info->power, shown);
        ++shown;
    }
    // Ranks rise with power. Fight weapons of power 3000, 2000 and 2500 in slots 0, 1 and 2 get
    // ranks 2, 0 and 1. Slots filed in neither map stay at rank 0.
    std::array<int, kIcons> ranks{};
    for (const std::map<int, int>* filed : {&fight, &magic}) {
        int rank = 0;
        for (const auto& [power, icon] : *filed)
            ranks[icon] = rank++;
    }
    for (int i = 0; i < shown; ++i) {
        CCtrlPanel* icon = m_icons[i];
        if (!icon)
            continue;
        // The kind gives the first picture and the rank moves on from there. A negative first
        // picture stays negative whatever the rank, so the check below catches it and the icon
        // remains hidden.
        const int first = GetWeaponKindIcon(infos[i]->kind, *icon);
        const int picture = first < 0 ? -1 : first + ranks[i];
        if (picture < 0 || picture >= kRowIconPictures) {
            CErrorLog::Instance().Out("%s: weapon %d has no icon picture (%d)", kPageWhere, m_iconWeapons[i], picture);
            continue;
        }
        dict::Show(icon, true);
        // The picture number is also the child's key, so the tooltip lands on the child that was
        // just selected.
        icon->Select(picture);
        if (auto* area = dynamic_cast<CTooltipArea*>(icon->FindChildByKey(picture)))
            area->SetTooltipText(infos[i]->name);
    }
}

// The indices follow kProfile, kIntro and kComment, which lets OnButton turn a tab's value into an
// index by subtraction. Without an entry all three lists end up empty.
void CCharaDictPage::SplitTexts()
{
    for (auto& pages : m_texts)
        pages.clear();
    if (!m_entry)
        return;
    SplitTextPages(m_entry->profile, &m_texts[0]);
    SplitTextPages(m_entry->intro, &m_texts[1]);
    SplitTextPages(m_entry->comment, &m_texts[2]);
}

// Any section other than 1 or 2 becomes 0. Text pages count from 1, and a section without text
// shows an empty string.
void CCharaDictPage::SelectSection(int section)
{
    m_section = section == 1 || section == 2 ? section : 0;
    m_textPage = 1;
    if (m_textPageNumber)
        m_textPageNumber->SetValue(1);
    const std::vector<std::string>& pages = m_texts[m_section];
    dict::SetPlain(m_text, pages.empty() ? std::string() : pages.front());
    dict::Show(m_changeButton, pages.size() > 1);
}

bool CCharaDictPage::StartWeaponDemo(int i, CSceneContext& ctx)
{
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    IDictHost* host = DictHostOf(ctx);
    CBattleRecord* record = ctx.battleRecord.get();
    // The range test on i stands before the array access, so a bad index ends in the error branch
    // instead of reading outside m_iconWeapons.
    const CWeaponInfo* info =
        host && host->Weapons() && i >= 0 && i < kIcons ? host->Weapons()->Find(m_iconWeapons[i]) : nullptr;
    if (!dictCtx || !m_entry || !record || !info) {
        CErrorLog::Instance().Out("%s: no weapon demo for icon %d", kPageWhere, i);
        dict::SetPointer(ctx, true);
        return false;
    }
    orvascoEngine::CMtRandom& random = m_random ? *m_random : orvascoEngine::CMtRandom::Shared();
    CMapUnit& attacker = m_entry->unit;
    // A STATUS weapon passes the other side to PickOpponent: 0 becomes 1 and any other side
    // becomes 0. Other kinds pass the attacker's own side.
    const int side = info->kind == weapon_kind::STATUS ? (attacker.side == 0 ? 1 : 0) : attacker.side;

    record->Reset();
    record->attackerIsPlayer = attacker.side == unit_side::kPlayer ? 1 : 0;
    record->backgroundName.clear();
    // The test keeps the modulo from dividing by zero. The table's keys may have gaps, so the draw
    // counts steps, not keys: with keys 1, 5 and 9, a draw of 7 gives 7 % 3 = 1 and picks key 5.
    // This draw comes before the opponent's, which matters to a test with its own generator.
    if (!m_backgrounds.empty()) {
        std::uint32_t k = random.Get() % static_cast<std::uint32_t>(m_backgrounds.size());
        auto it = m_backgrounds.begin();
        std::advance(it, k);
        record->backgroundName = it->second;
    }
    record->oneSided = 0;
    CBattleSide& first = record->sides[CBattleRecord::kAttacker];
    first.unit = &attacker;
    // The demo weapon is a member because the record still refers to it after this method returns.
    m_demoWeapon.definition = *info;
    m_demoWeapon.definitionId = m_iconWeapons[i];
    m_demoWeapon.RefillAmmo();
    first.action.weapon = &m_demoWeapon;
    first.action.weaponEn = info->enCost;

    CCharaDictEntry* opponent = dictCtx->PickOpponent(side, random);
    if (!opponent) {
        CErrorLog::Instance().Out("%s: no opponent for a demo of \"%s\"", kPageWhere, m_entry->id.c_str());
        // The attacker and the demo weapon are already in the record, so they are released before
        // giving up.
        record->ReleaseRefs();
        dict::SetPointer(ctx, true);
        return false;
    }
    CBattleSide& second = record->sides[CBattleRecord::kDefender];
    second.unit = &opponent->unit;

    // Kinds outside the fight and magic groups keep 100, which makes the first term of DemoDamage
    // equal the weapon's power: 200 x power / 200.
    std::int64_t attack = 100;
    switch (info->kind) {
    case weapon_kind::FIGHT:
    case weapon_kind::FIGHT_COLLAB:
    case weapon_kind::FIGHT_COND:
        attack = attacker.status.GetStrength();
        break;
    case weapon_kind::MAGIC:
    case weapon_kind::MAGIC_COLLAB:
    case weapon_kind::MAGIC_COND:
        attack = attacker.status.GetMagic();
        break;
    default:
        break;
    }
    first.action.damage =
        DemoDamage(attack, info->power, opponent->unit.status.GetDefence(), opponent->unit.status.GetTough());
    second.result.code = battle_result::kHit;

    // A negative number means no music of its own: the weapon's choice comes first, then the
    // attacker's, then the opponent's.
    int music = info->battleMusic;
    if (music < 0)
        music = attacker.status.musicId >= 0 ? attacker.status.musicId : opponent->unit.status.musicId;
    if (ctx.musicPlayer) {
        ctx.musicPlayer->Load(music);
        ctx.musicPlayer->FadeIn(dict::kScreenFade);
    }
    // The host needs no test here, because a found weapon info implies that there is one.
    host->ReloadSeList();
    SetState(kDemoPrepared);
    return true;
}

void CCharaDictPage::Update(CSceneContext& ctx)
{
    // Handled before the input, so a cancel in this frame is ignored. Going back to kIdle makes
    // the request go out once per demo.
    if (GetState() == kDemoPrepared) {
        if (ctx.ownScene)
            ctx.ownScene->SetState(CCharaDictScene::kDemoAsked);
        SetState(kIdle);
        return;
    }
    if (!ctx.input || ctx.input->GetButton(kButtonCancel) != kButtonReleased)
        return;
    dict::SetPointer(ctx, false);
    dict::HideTip(ctx);
    if (ISceneRequests* requests = GetSceneRequests())
        requests->ReturnScene();
}

void CCharaDictPage::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    auto* dictCtx = dynamic_cast<CCharaDictContext*>(&ctx);
    const int value = event->value;
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 3:
        // The result can be ignored: on failure StartWeaponDemo itself brings the pointer back.
        dict::SetPointer(ctx, false);
        StartWeaponDemo(value, ctx);
        break;
    case kNextTextPage: {
        const std::vector<std::string>& pages = m_texts[m_section];
        // After the last page the text starts over: on page 3 of 3, 4 > 3 selects the section
        // again at page 1. The test also keeps the index below within the list.
        if (m_textPage + 1 > static_cast<int>(pages.size())) {
            SelectSection(m_section);
            break;
        }
        ++m_textPage;
        if (m_textPageNumber)
            m_textPageNumber->SetValue(m_textPage);
        dict::SetPlain(m_text, pages[m_textPage - 1]);
        break;
    }
    case kPreviousChara:
    case kNextChara:
        if (!dictCtx)
            break;
        if (value == kPreviousChara)
            dictCtx->SelectPrevious();
        else
            dictCtx->SelectNext();
        dict::SetPointer(ctx, false);
        ShowEntry(ctx);
        break;
    case kProfile:
    case kIntro:
    case kComment:
        // Relies on the three values being consecutive: 7, 8 and 9 give 0, 1 and 2.
        SelectSection(value - kProfile);
        break;
    default:
        break;
    }
}

} // namespace VDR
