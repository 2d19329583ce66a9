/*
 * Copies weapon, scenario and progress data into the named children of GUI panels. A child that is
 * missing or of another type is skipped, so one filler can serve panels with different layouts.
 * FillWeaponSummary and FillWeaponDetail cover a weapon's list entry and its details, using the
 * icon, range and text helpers, while FillCampaignTotals builds on FillChapterPanel. Texts are
 * composed as strings first, with their line breaks, and must be rendered after they are set.
 */
#include "game/gui/weapon_fillers.h"

#include "engine/core/sjis_text.h"
#include "engine/core/text_util.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/weapon.h"
#include "game/data/weapon_training.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

// Gives null both for a path that finds nothing and for a child of another type, so callers need a
// single test.
template <typename T>
T* Child(IPanel& panel, const char* path)
{
    return dynamic_cast<T*>(panel.FindByPath(path));
}

// plus can only turn the sign display on; without it the number keeps the setting it has.
void SetNumber(IPanel& panel, const char* name, int value, bool plus = false)
{
    if (auto* n = Child<CNumberBase>(panel, name)) {
        if (plus)
            n->SetShowPlus(true);
        n->SetValue(value);
    }
}

// Without a progress store the result is -1, which the callers' tests against 1 and 2 treat as not
// set.
int FlagValue(const CProgressStore* progress, const char* name)
{
    std::int32_t v = -1;
    if (progress)
        progress->GetFlag(GlobalTables().flagIds.Find(name), &v);
    return v;
}

// A name the weapon table lacks gives -1, which a weapon without a definition id would match.
bool IsNamed(const CWeapon& weapon, const char* key, const orvascoEngine::CNameTable& names)
{
    return names.Find(key) >= 0 && weapon.HasName(key, names);
}

// A key of the panel only when a page is filed under it.
int PageKey(const CCtrlPanel& panel, const std::string& name)
{
    const int key = panel.FindChildKey(name);
    return key >= 0 && panel.FindChildByKey(key) ? key : -1;
}

} // namespace

std::string NumberToString(std::int64_t value)
{
    std::string text;
    orvascoEngine::Int64ToString(value, &text);
    return text;
}

// Returns the page key for the kind. FillWeaponIcon adds a position to it, so the named page is
// the one for position 0. Both condition kinds share a page, and a kind not listed falls back to
// GATTAI. The result is -1 when no page is filed under the name.
int GetWeaponKindIcon(int kind, const CCtrlPanel& icon)
{
    const char* name = "GATTAI";
    switch (kind) {
    case weapon_kind::FIGHT: name = "KAKUTOU1"; break;
    case weapon_kind::MAGIC: name = "MAJUTSU1"; break;
    case weapon_kind::FIGHT_COND:
    case weapon_kind::MAGIC_COND: name = "JOUTAI"; break;
    case weapon_kind::STATUS: name = "UP"; break;
    case weapon_kind::CURE: name = "CURE"; break;
    case weapon_kind::REFILL: name = "REFILL"; break;
    default: break;
    }
    return PageKey(icon, name);
}

std::string WeaponAttrPageName(bool p, bool m, bool t, bool f)
{
    // The page names are the icon names; no attribute at all shows the empty page.
    const char* name = GetWeaponAttrIconName(p, m, t, f);
    // The name may be null, and a std::string must not be built from a null pointer.
    return name ? name : "";
}

int GetWeaponAttrIcon(bool p, bool m, bool t, bool f, const CCtrlPanel& pmt)
{
    const std::string name = WeaponAttrPageName(p, m, t, f);
    return name.empty() ? -1 : PageKey(pmt, name);
}

// Unlike the CCtrlPanel overload, this one takes its name from GetWeaponKindIconName and does not
// check that a page exists under the key. The static type of the argument decides which of the two
// is called.
int GetWeaponKindIcon(int kind, const IPanel& panel)
{
    return panel.FindChildKey(GetWeaponKindIconName(kind));
}

// Differs from the CCtrlPanel overload in returning the key without checking for a page; no
// attribute gives -1 in both.
int GetWeaponAttrIcon(bool p, bool m, bool t, bool f, const IPanel& panel)
{
    const char* name = GetWeaponAttrIconName(p, m, t, f);
    return name ? panel.FindChildKey(name) : -1;
}

void FillWeaponIcon(IPanel& panel, const CWeapon& weapon, int position)
{
    const CWeaponInfo& d = weapon.definition;
    if (auto* icon = Child<CCtrlPanel>(panel, "ICON")) {
        const int kindKey = GetWeaponKindIcon(d.kind, *icon);
        // Added in 64 bits, so a large position cannot wrap. A kind key of 10 and position 2 ask
        // for page 12, and if there is no such page -1 is selected.
        const std::int64_t key = static_cast<std::int64_t>(kindKey) + position;
        // kindKey is tested by itself because -1 plus position 1 would otherwise pass as page 0.
        const bool valid = kindKey >= 0 && key >= 0 && key <= 2147483647 && icon->FindChildByKey(static_cast<int>(key));
        icon->Select(valid ? static_cast<int>(key) : -1);
        icon->SetActive(false);
    }
    if (auto* pmt = Child<CCtrlPanel>(panel, "PMT"))
        pmt->Select(GetWeaponAttrIcon(d.p, d.m, d.t, d.f, *pmt));
    if (CGuiObject* cross = panel.FindByPath("PEKE"))
        cross->SetVisible(false);
}

// Shows one number when both ends are equal and a pair otherwise, on a page chosen by the size of
// the maximum: 3 to 8 uses RANGE1_1, 3 to 12 uses RANGE1_2, and 10 to 10 uses RANGE1.
void FillRangePicture(CCtrlPanel& picture, int minimum, int maximum)
{
    if (minimum == maximum) {
        picture.SelectByName("RANGE1");
        // The numbers go into the current page, so the page has to be selected first.
        if (auto* page = dynamic_cast<CNumberBase*>(picture.GetCurrentPage()))
            page->SetValue(minimum);
        return;
    }
    picture.SelectByName(maximum < 10 ? "RANGE1_1" : "RANGE1_2");
    if (auto* page = dynamic_cast<IPanel*>(picture.GetCurrentPage())) {
        SetNumber(*page, "MIN", minimum);
        SetNumber(*page, "MAX", maximum);
    }
}

void FillWeaponSummary(IPanel& panel, const CWeapon& weapon, bool withIcon, int position)
{
    const CWeaponInfo& d = weapon.definition;
    if (withIcon) {
        // This ICON is a panel that holds the ICON, PMT and PEKE children FillWeaponIcon looks up.
        if (auto* icon = Child<IPanel>(panel, "ICON"))
            FillWeaponIcon(*icon, weapon, position);
    }
    if (auto* name = Child<CTextObject>(panel, "WEAPONNAME")) {
        name->SetLabelText(d.name);
        // Without the icon the name is set in weight 700; with it the text keeps its own weight.
        // Either way this comes before the render, or the picture would not show it.
        if (!withIcon)
            name->Renderer().SetWeight(700);
        name->RenderAntialias4x();
    }
    SetNumber(panel, "ATK", d.power);
    // Both minimums come straight from the definition, while the maximums are asked of the weapon
    // itself.
    if (auto* core = Child<CCtrlPanel>(panel, "CORE_RANGE"))
        FillRangePicture(*core, d.coreRangeMin, weapon.GetMaxRange2());
    if (auto* all = Child<CCtrlPanel>(panel, "ALL_RANGE"))
        FillRangePicture(*all, d.allRangeMin, weapon.GetMaxRange());
    SetNumber(panel, "HEIGHT", weapon.GetHeightReach(false));
}

// Mixes three sources: the fixed values come from the definition, the ammunition left from the
// weapon, and the current EN and morale from the caller. The two corrections are shown with a plus
// sign.
void FillWeaponDetail(IPanel& panel, const CWeapon& weapon, int enNow, int moraleNow)
{
    const CWeaponInfo& d = weapon.definition;
    SetNumber(panel, "HIT", d.hitCorrection, true);
    SetNumber(panel, "CT", d.criticalCorrection, true);
    if (auto* text = Child<CTextObject>(panel, "SPECIAL_EF"))
        FillSpecialEffectText(*text, weapon);
    SetNumber(panel, "TAMA_MAX", d.ammunition);
    SetNumber(panel, "TAMA_NOW", weapon.currentAmmo);
    SetNumber(panel, "EN_NOW", enNow);
    SetNumber(panel, "EN_SPEND", d.enCost);
    SetNumber(panel, "KI_NOW", moraleNow);
    SetNumber(panel, "KI_WANT", d.moraleNeed);
}

// Puts two entries on a line. perLine is 0 or 1 between calls and must be carried from one call to
// the next: the values 5, 0, 3, 2 give the first and third joined by a dot, a line break, and then
// the fourth alone. Values below 1 add nothing and take no place.
void AppendBonusEntry(const std::string& label, int value, std::string& text, int& perLine)
{
    if (value < 1)
        return;
    if (perLine > 0)
        text += SJIS("・");
    text += label;
    text += NumberToString(value);
    if (++perLine > 1) {
        text += "\n";
        perLine = 0;
    }
}

std::string StatUpText(const CWeapon& weapon)
{
    const CWeaponInfo& d = weapon.definition;
    std::string text;
    int perLine = 0;
    AppendBonusEntry(SJIS("腕力+"), d.statusBonus[CFundValues::kStrength], text, perLine);
    AppendBonusEntry(SJIS("魔力+"), d.statusBonus[CFundValues::kMagic], text, perLine);
    AppendBonusEntry(SJIS("命中+"), d.statusBonus[CFundValues::kHit], text, perLine);
    AppendBonusEntry(SJIS("回避+"), d.statusBonus[CFundValues::kAvoid], text, perLine);
    AppendBonusEntry(SJIS("防御+"), d.statusBonus[CFundValues::kDefence], text, perLine);
    AppendBonusEntry(SJIS("技量+"), d.statusBonus[CFundValues::kSkill], text, perLine);
    // Morale has its own field outside the bonus array but joins the same pairing; a negative
    // change is left out.
    AppendBonusEntry(SJIS("気力+"), d.moraleChange, text, perLine);
    return text;
}

// conditionValue changes its meaning with the target: a number of lost actions for 0, a number of
// turns for 1 to 4, and an amount taken away for 5 and 6. A value of 2 with target 1 reads as Move
// halved for 2 turns.
std::string StatusEffectText(const CWeapon& weapon)
{
    const CWeaponInfo& d = weapon.definition;
    const std::string n = NumberToString(d.conditionValue);
    const std::string turns = n + SJIS("ターンの間\n");
    switch (d.conditionTarget) {
    case 0: return n + SJIS("回行動不能にする\n");
    case 1: return turns + SJIS("Moveを半分") + SJIS("にする\n");
    case 2: return turns + SJIS("Toughを半分") + SJIS("にする\n");
    case 3: return turns + SJIS("命中率を半分") + SJIS("にする\n");
    case 4: return turns + SJIS("回避率を半分") + SJIS("にする\n");
    case 5: return SJIS("ENを") + n + SJIS("減少させる\n");
    // Widened to 64 bits before the sign change, so even the smallest int can be negated; -10 is
    // shown as 10.
    case 6:
        // The value is stored negative; the text shows its size.
        return SJIS("気力を") + NumberToString(-static_cast<std::int64_t>(d.conditionValue)) + SJIS("減少させる\n");
    default: return turns + SJIS("にする\n");
    }
}

// Builds the text in two parts: an effect, chosen by weapon name first and by kind otherwise, and
// then the field description if d.f is set. lines records whether the first part wrote anything,
// which decides between a line break and a wide space as separator. shown may be null.
std::string SpecialEffectText(const CWeapon& weapon, bool* shown)
{
    const CWeaponInfo& d = weapon.definition;
    const orvascoEngine::CNameTable& names = GlobalTables().weaponIds;
    std::string text;
    int lines = 0;
    bool visible = true;
    if (IsNamed(weapon, "VEILED_PULSE", names)) {
        text = SJIS("この武器の攻撃は、\n攻撃対象のToughが半減扱いとなる");
        lines = 2;
    } else if (IsNamed(weapon, "BRENNIK", names)) {
        text = SJIS("反撃専用\nカウンター・クリティカルが必ず発動する\n相手の攻撃力が4500以上の場合、ダメージが1.5倍");
        lines = 3;
    } else if (IsNamed(weapon, "BRENNIK_ENEMY", names)) {
        text = SJIS("反撃専用\nカウンターが必ず発動する");
        lines = 2;
    } else if (IsNamed(weapon, "ZOLTER", names) || IsNamed(weapon, "ZOLTER_ENEMY", names)) {
        text = SJIS("反撃専用\n受けたダメージをそのまま返す\n特殊防御無視で必ず命中する");
        lines = 3;
    } else if (IsNamed(weapon, "VERANTHE", names)) {
        text = SJIS("すべての基礎能力+5\n");
        lines = 1;
    } else {
        switch (d.kind) {
        case weapon_kind::FIGHT_COND:
        case weapon_kind::MAGIC_COND:
            text = StatusEffectText(weapon);
            lines = 2;
            break;
        case weapon_kind::STATUS:
            text = StatUpText(weapon);
            lines = 1;
            break;
        case weapon_kind::CURE:
            text = SJIS("現在のLvに応じて\n味方のHPを回復します\n");
            lines = 2;
            break;
        case weapon_kind::REFILL:
            text = SJIS("味方のEN・弾数を\n全回復します\n");
            lines = 2;
            break;
        // An ordinary attack has no effect text, so it stays hidden unless the field part below
        // turns it on again.
        default: visible = false; break;
        }
    }
    if (d.f) {
        switch (d.fieldShape) {
        case 0: text += SJIS("自分中心型"); break;
        case 1: text += SJIS("ライン型"); break;
        case 2:
            text += SJIS("投げ込み型");
            // For an ordinary attack of field size 3 lines is 0, so the size goes on a second
            // line. After an effect text it follows the shape on the same line.
            if (lines == 0) {
                text += "\n";
                lines = 1;
            } else {
                text += SJIS("　");
            }
            text += SJIS("投げ込み範囲：") + NumberToString(d.fieldSize);
            ++lines;
            break;
        default: break;
        }
        // After shape 2 lines is at least 1, so the line break here is for the other shapes when
        // no effect text came before.
        text += lines == 0 ? std::string("\n") : SJIS("　");
        // A STATUS weapon is meant for the own side, so its note says that enemies are not hit;
        // the other kinds say that allies are not.
        if (d.fieldFriend)
            text += d.kind == weapon_kind::STATUS ? SJIS("敵にあたらない") : SJIS("味方にあたらない");
        visible = true;
    }
    if (shown)
        *shown = visible;
    return text;
}

void FillSpecialEffectText(CTextObject& text, const CWeapon& weapon)
{
    text.SetVisible(true);
    text.Renderer().SetLinePitch(16);
    bool shown = false;
    text.SetLabelText(SpecialEffectText(weapon, &shown));
    text.SetVisible(shown);
    // Rendered even when hidden: the text is empty then, and the picture of the weapon shown
    // before is replaced.
    text.RenderAntialias4x();
}

void FillChapterPanel(IPanel& panel, const CScenarioEntry* entry, const CProgressStore* progress, int)
{
    // Without an entry the panel shows chapter 0 and an empty pair of title brackets.
    const int chapter = entry ? entry->chapter : 0;
    if (auto* number = Child<CCtrlPanel>(panel, "CHAPTER_NUMBER")) {
        // Chapter 9 uses the one-digit page and chapter 12 the two-digit page; the number is then
        // set on the page just selected.
        number->SelectByName(chapter < 10 ? "1_DIGIT" : "2_DIGIT");
        if (auto* n = dynamic_cast<CNumberBase*>(number->GetCurrentPage()))
            n->SetValue(chapter);
    }
    if (auto* title = Child<CTextObject>(panel, "CHAPTER_TITLE")) {
        title->SetLabelText(SJIS("『") + (entry ? entry->title : std::string()) + SJIS("』"));
        title->Renderer().SetWeight(700);
        title->RenderAntialias4x();
    }
    // Page 1 needs the flag to be exactly 1; a missing store gives -1 and so page 0.
    if (auto* level = Child<CCtrlPanel>(panel, "GAMELEVEL"))
        level->Select(FlagValue(progress, "VICTORY") == 1 ? 1 : 0);
    const int handover = FlagValue(progress, "HANDOVER");
    // The mark and its number appear together, for the handover values 1 and 2 and no others.
    const bool trained = handover == 1 || handover == 2;
    if (CGuiObject* mark = panel.FindByPath("TEKI_YOUSEI"))
        mark->SetVisible(trained);
    // A text child gets the value of ENEMY_TRAIN and is rendered while visible. If the child is
    // some other kind of object, it is merely shown or hidden.
    if (auto* num = Child<CTextObject>(panel, "TEKI_YOUSEI_NUM")) {
        num->SetVisible(trained);
        if (trained) {
            num->SetLabelText(NumberToString(FlagValue(progress, "ENEMY_TRAIN")));
            num->RenderAntialias4x();
        }
    } else if (CGuiObject* other = panel.FindByPath("TEKI_YOUSEI_NUM")) {
        other->SetVisible(trained);
    }
}

void FillCampaignTotals(IPanel& panel, const CScenarioEntry* entry, const CProgressStore* progress)
{
    FillChapterPanel(panel, entry, progress, 1);
    // Without a store the chapter part is still filled, and the totals keep whatever they showed
    // before.
    if (!progress)
        return;
    const CProgressSummary& s = progress->Summary();
    // The totals are read by fixed position in the summary, so these indices must follow its
    // layout.
    SetNumber(panel, "BP_ALL", s.ints[5]);
    SetNumber(panel, "FP_ALL", s.ints[6]);
    SetNumber(panel, "TURN_ALL", s.ints[7]);
    SetNumber(panel, "JUKUREN_ALL", s.ints[8]);
}

} // namespace VDR
