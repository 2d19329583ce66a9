// The character page of the dictionary: picture, names, three paged texts and up to four
// weapon icons, each of which plays its weapon's battle animation against a drawn opponent.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/data/weapon.h"
#include "game/story/chara_dict_scene.h"

namespace VDR {

class CFaceObject;

class CBattleRecord;
class CButton;
class CGraphicObject;
class CTextObject;
class CWeaponTable;

// The title of the work a character comes from, by the dictionary's origin key; a default
// title for any other key.
const std::string& OriginTitle(const std::string& key);

// The demo's damage: (a + 100) x power / 200 - (d + 100) x t / 200, each division truncated,
// at least 10 and within the int range.
std::int32_t DemoDamage(std::int64_t attack, std::int64_t power, std::int64_t defence, std::int64_t toughness);

class CCharaDictPage : public CDictPageBase {
public:
    static constexpr int kIcons = 4;
    enum State : int { kIdle = 0, kDemoPrepared = 1 };
    // Button values.
    enum Value : int { kNextTextPage = 4, kPreviousChara = 5, kNextChara = 6, kProfile = 7, kIntro = 8, kComment = 9 };

    void OnInit(CSceneContext& ctx) override;
    // The reset operation: shows the selected entry.
    void Reset(CSceneContext& ctx) override { ShowEntry(ctx); }
    void ShowEntry(CSceneContext& ctx);
    void Update(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    void ShowWeaponIcons(const CWeaponTable* weapons);
    void SplitTexts();
    void SelectSection(int section);
    // Fills the context's battle record for a demo of icon i; false when nothing starts.
    bool StartWeaponDemo(int i, CSceneContext& ctx);

    // The generator the demo draws from (the shared one unless a test sets its own).
    void SetRandom(orvascoEngine::CMtRandom* random) { m_random = random; }

    CCharaDictEntry* Entry() const { return m_entry; }
    const std::array<int, kIcons>& IconWeapons() const { return m_iconWeapons; }
    const CWeapon& DemoWeapon() const { return m_demoWeapon; }
    int Section() const { return m_section; }
    int TextPage() const { return m_textPage; }
    const std::vector<std::string>& TextPages(int section) const { return m_texts[section]; }
    CCtrlPanel* Icon(int i) const { return m_icons[i]; }
    CTextObject* Text() const { return m_text; }
    CGuiObject* ChangeButton() const { return m_changeButton; }
    CGuiObject* CommentTab() const { return m_commentTab; }

private:
    CCharaDictEntry* m_entry = nullptr;
    std::array<int, kIcons> m_iconWeapons{-1, -1, -1, -1};
    CWeapon m_demoWeapon;
    std::map<int, std::string> m_backgrounds;
    int m_section = 0;
    int m_textPage = 1;
    std::array<std::vector<std::string>, 3> m_texts;
    CTextObject* m_text = nullptr;
    CNumberBase* m_textPageNumber = nullptr;
    CGuiObject* m_changeButton = nullptr;
    CTextObject* m_listPosition = nullptr;
    std::array<CCtrlPanel*, kIcons> m_icons{};
    CGuiObject* m_iconPanel = nullptr;
    CGraphicObject* m_picture = nullptr;
    // The character's face, shown in place of the picture when the page has one and the
    // character a face.
    CFaceObject* m_face = nullptr;
    CTextObject* m_name = nullptr;
    CTextObject* m_ruby = nullptr;
    CTextObject* m_ncv = nullptr;
    CTextObject* m_origin = nullptr;
    CGuiObject* m_commentTab = nullptr;
    orvascoEngine::CMtRandom* m_random = nullptr;
};

} // namespace VDR
