// The factory of GUI definition sets: object trees built from definition records.
#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/draw_holder.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_def_keywords.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A screen definition's words count as the screen is built from it.
VDR_KEYWORD_FAMILY(g_guiFontWords, KeywordGroup::Screens, "text font", GuiFontKeywords);
VDR_KEYWORD_FAMILY(g_guiTowardWords, KeywordGroup::Screens, "face toward", GuiTowardKeywords);
VDR_KEYWORD_FAMILY(g_guiAlignWords, KeywordGroup::Screens, "text side", GuiAlignKeywords);
VDR_KEYWORD_FAMILY(g_guiTextTypeWords, KeywordGroup::Screens, "text type", GuiTextTypeKeywords);
VDR_KEYWORD_FAMILY(g_guiButtonTypeWords, KeywordGroup::Screens, "button type", GuiButtonTypeKeywords);
VDR_KEYWORD_FAMILY(g_guiPanelTypeWords, KeywordGroup::Screens, "panel type", GuiPanelTypeKeywords);
VDR_KEYWORD_FAMILY(g_guiObjectTypeWords, KeywordGroup::Screens, "object type", GuiObjectTypeKeywords);

} // namespace


using orvascoEngine::CErrorLog;

namespace {

// Marks a definition as being built for the life of the scope.
class CBuildScope {
public:
    // The scope holds a reference to the stack, so the vector must outlive it, while the name is
    // copied in. Start a scope only after CreateObject's containment check, because a name pushed
    // before it would find itself.
    CBuildScope(std::vector<std::string>& building, const std::string& name) : m_building(building)
    {
        m_building.push_back(name);
    }
    // Removes the last entry without comparing names, which is right only while scopes end in the
    // reverse order of their start. It runs on early returns and exceptions too, so a failed build
    // leaves no name behind to block later ones.
    ~CBuildScope() { m_building.pop_back(); }
    // A copy would pop a second entry for a single push, so copying is ruled out.
    CBuildScope(const CBuildScope&) = delete;
    CBuildScope& operator=(const CBuildScope&) = delete;

private:
    std::vector<std::string>& m_building;
};

// "\n" pairs become line breaks.
void Unescape(std::string* text)
{
    // With nothing to convert, the in-place rewrite and the resize are skipped.
    if (text->empty())
        return;
    // The helper rewrites the buffer in place and returns its new end, from which the length is
    // taken. A backslash and an n between two letters make four characters; after the call the
    // text has three.
    char* end = orvascoEngine::UnescapeNewlines(text->data());
    text->resize(static_cast<std::size_t>(end - text->data()));
}

// Sets the hit area to the sprite's rectangle, measured from the graphic's own origin. A 40 by 20
// sprite with offset (10, 5) gives left -10, top -5, right 30 and bottom 15. The graphic must
// already have its sprite, since the size and offset are read from it here.
void PlaceHitRect(CHoverGraphic* graphic)
{
    const CSpriteValue& s = graphic->GetSprite();
    orvascoEngine::Rect hit;
    hit.left = -s.offset.x;
    hit.top = -s.offset.y;
    hit.right = s.Width() - s.offset.x;
    hit.bottom = s.Height() - s.offset.y;
    graphic->SetHitRect(hit);
}

// Gives text definitions and text children the same styling. It does not set the label or render,
// so callers do both after it.
void StyleText(CTextObject* text, int font, int size, int side, std::uint32_t color)
{
    VDR_KEYWORD_HIT(g_guiFontWords, font);
    VDR_KEYWORD_HIT(g_guiAlignWords, side);
    text->SetFont(font);
    text->Renderer().SetSize(size);
    text->SetAnchorSide(side);
    text->Renderer().SetTextColor(color);
}

} // namespace

// Returns the record only if the name exists, its kind matches and it really is a T. Otherwise it
// logs and returns null, so callers need only a null check. The word in what serves the log
// message alone.
template <class T>
T* CGuiDef::FindRecord(const std::string& name, int kind, const char* what)
{
    CGuiDefNode* record = Find(name);
    // Both the stored kind and the real type must agree before the typed pointer is handed out.
    if (record && record->kind == kind)
        if (T* typed = dynamic_cast<T*>(record))
            return typed;
    CErrorLog::Instance().Out("GUI definition: no %s definition \"%s\"", what, name.c_str());
    return nullptr;
}

// Builds a new object from a named definition, and the caller takes it over. An undefined name, a
// name already being built, or too deep a nesting is logged and gives null. Build calls back into
// this method for nested definitions, so these checks run at every level.
CGuiObject* CGuiDef::CreateObject(const std::string& name)
{
    CGuiDefNode* record = Find(name);
    if (!record) {
        CErrorLog::Instance().Out("GUI definition: \"%s\" is not defined", name.c_str());
        return nullptr;
    }
    // Only definitions still in progress are on the stack. If A holds B and B holds A, the stack
    // is A, B when A is asked for again, and that request is refused. Two children side by side
    // may still use the same definition, since the first has left the stack by then.
    if (std::find(m_building.begin(), m_building.end(), name) != m_building.end()) {
        CErrorLog::Instance().Out("GUI definition: \"%s\" contains itself; not built again", name.c_str());
        return nullptr;
    }
    // The size is tested before this name is pushed, so the stack can fill up to kMaxBuildDepth
    // names but not beyond. This bounds the recursion for long chains that have no cycle.
    if (m_building.size() >= kMaxBuildDepth) {
        CErrorLog::Instance().Out("GUI definition: \"%s\" is nested too deeply; not built", name.c_str());
        return nullptr;
    }
    // Must stay alive until Build returns, because the nested CreateObject calls made there look
    // for this name.
    CBuildScope scope(m_building, name);
    return Build(*record);
}

// Used by both BuildPanel and BuildPanelStep, so a panel gets the same child names in the same
// order whether it is built at once or in steps. A child that fails does not stop the rest.
void CGuiDef::AddPanelChild(IPanel& panel, CGuiPanelDef& record, CGuiChildDef& child)
{
    if (CGuiObject* obj = CreateChild(child)) {
        panel.AddChild(obj, child.name);
    } else {
        // The name keeps its key, so the keys (control-panel pages) after it stay as written.
        panel.RegisterChildName(child.name);
        CErrorLog::Instance().Out("GUI definition \"%s\": child \"%s\" not built", record.name.c_str(),
                                  child.name.c_str());
    }
}

// Builds the whole panel in one call, adding the children in the order of the definition and
// setting the position last.
IPanel* CGuiDef::BuildPanel(CGuiPanelDef& record)
{
    VDR_KEYWORD_HIT(g_guiPanelTypeWords, record.panelType);
    // Any type other than kPanelCtrl gives a plain CPanel. The cast gives both branches of the
    // conditional a common pointer type.
    IPanel* panel = record.panelType == kPanelCtrl ? static_cast<IPanel*>(new CCtrlPanel) : new CPanel;
    for (auto& child : record.children)
        AddPanelChild(*panel, record, *child);
    panel->SetX(record.x);
    panel->SetY(record.y);
    return panel;
}

// Builds a panel over several calls, one child per call, and returns true while children remain.
// Start with *panel null and pass both pointers back unchanged. With three children, the first
// call makes the empty panel, the second and third add a child each, and the fourth adds the last
// one, places the panel and returns false. A panel without children is finished in the first call.
bool CGuiDef::BuildPanelStep(const std::string& name, IPanel** panel, std::size_t* next)
{
    // The record is looked up by name in every step, so no pointer to it is kept between calls. A
    // failed lookup also returns false and leaves *panel as it was, so a null *panel after a first
    // call means that nothing was built.
    CGuiDefNode* node = Find(name);
    if (!node || node->kind != kGuiPanelDef) {
        CErrorLog::Instance().Out("GUI definition: \"%s\" is no panel", name.c_str());
        return false;
    }
    auto& record = static_cast<CGuiPanelDef&>(*node);
    if (!*panel) {
        // Counted in the creating step only, so a panel built in steps counts its type once, as in
        // BuildPanel.
        VDR_KEYWORD_HIT(g_guiPanelTypeWords, record.panelType);
        *panel = record.panelType == kPanelCtrl ? static_cast<IPanel*>(new CCtrlPanel) : new CPanel;
        *next = 0;
    } else if (*next < record.children.size()) {
        // The name is on the stack for this step alone. CreateObject did not start this build, so
        // without the scope a child that contains this panel would not be caught at the first
        // level.
        CBuildScope scope(m_building, name);
        // The index moves on before the child is built, so a child that fails is passed over and
        // not tried again.
        AddPanelChild(**panel, record, *record.children[(*next)++]);
    }
    if (*next < record.children.size())
        return true;
    // Placed once whole, as CreateObject places it.
    (*panel)->SetX(record.x);
    (*panel)->SetY(record.y);
    return false;
}

// Turns one record into its object. The static casts rely on node.kind matching the record's real
// type. CreateObject calls this with the name already on the build stack, which the nested builds
// below depend on.
CGuiObject* CGuiDef::Build(CGuiDefNode& node)
{
    switch (node.kind) {
    case kGuiGaugeDef: {
        auto& record = static_cast<CGuiGaugeDef&>(node);
        auto* gauge = new CGauge;
        m_symbols.SetGraphicById(&gauge->Bar(), record.barSymbol, 0, 0);
        // The counter's name may lead to a definition of any kind, so the result is kept only if
        // it is a CNumberBase.
        CGuiObject* made = CreateObject(record.counterName);
        if (auto* counter = dynamic_cast<CNumberBase*>(made)) {
            gauge->SetCounter(counter);
            counter->SetX(record.counterX);
            counter->SetY(record.counterY);
        } else {
            // Without its counter the gauge draws its bar and reads 0.
            delete made;
            // The gauge is still returned after this, so a missing counter does not make the whole
            // gauge fail.
            CErrorLog::Instance().Out("GUI definition \"%s\": no counter \"%s\"", record.name.c_str(),
                                      record.counterName.c_str());
        }
        gauge->SetLeftAnchored(record.left);
        return gauge;
    }
    case kGuiPanelDef:
        return BuildPanel(static_cast<CGuiPanelDef&>(node));
    case kGuiActionDef: {
        auto& record = static_cast<CGuiActionDef&>(node);
        auto* action = new CPanelAction;
        CGuiObject* panel = nullptr;
        // CreateObject accepts a definition of any kind, so the kind is checked first. Without
        // this, a button's name would put a button where the action expects its panel.
        if (FindRecord<CGuiPanelDef>(record.panelName, kGuiPanelDef, "panel"))
            panel = CreateObject(record.panelName);
        if (!panel) {
            CErrorLog::Instance().Out("GUI definition \"%s\": panel \"%s\" not built; the action holds an empty panel",
                                      record.name.c_str(), record.panelName.c_str());
            // The action is given a panel in every case, so the state holders below are set on a
            // complete action.
            panel = new CPanel;
        }
        action->SetPanel(panel);
        // Each item's position in the definition becomes the index of its holder, so the order of
        // items in the file decides which state or tween an index selects.
        for (std::size_t i = 0; i < record.items.size(); ++i) {
            const CGuiActionItemDef& item = record.items[i];
            CDrawHolder* holder;
            if (item.kind == CGuiActionItemDef::kTween) {
                auto* tween = new CTweenHolder;
                tween->Tween().start = item.start;
                tween->Tween().end = item.end;
                tween->Tween().length = item.frames;
                tween->Tween().edging = item.edging;
                // Comes after start, end, length and edging have been filled in, so the tween is
                // rewound with its final values.
                tween->Tween().Rewind(false);
                holder = tween;
            } else {
                auto* state = new CDrawStateHolder;
                // A plain state uses only the item's start; end, frames and edging are read for
                // tweens alone.
                state->SetDrawState(item.start);
                holder = state;
            }
            action->SetStateHolder(holder, static_cast<int>(i));
        }
        return action;
    }
    case kGuiCircleDef: {
        auto& record = static_cast<CGuiCircleDef&>(node);
        auto* menu = new CCircleMenu;
        menu->SetX(record.x);
        menu->SetY(record.y);
        menu->SetRadius(record.radius);
        menu->SetIntroFrames(record.introFrames);
        menu->SetExitFrames(record.exitFrames);
        for (auto& child : record.children) {
            // Each built child is wrapped in a CCircleItem, which is what the menu takes. For a
            // child that fails, the name alone is registered, as for panels, so the items after it
            // keep their keys.
            if (CGuiObject* obj = CreateChild(*child)) {
                auto* item = new CCircleItem;
                item->SetHeld(obj);
                menu->AddItem(item, child->name);
            } else {
                menu->RegisterChildName(child->name);
                CErrorLog::Instance().Out("GUI definition \"%s\": item \"%s\" not built", record.name.c_str(),
                                          child->name.c_str());
            }
        }
        return menu;
    }
    case kGuiRemainDef: {
        auto& record = static_cast<CGuiRemainDef&>(node);
        auto* remain = new CRemainObject;
        // The current value has two sets of digits, a normal one and a warning one, each from its
        // own symbol.
        m_symbols.SetNumberGraphicsById(remain->Current().Normal(), record.currentSymbol, 0, 0);
        m_symbols.SetNumberGraphicsById(remain->Current().Warning(), record.currentAltSymbol, 0, 0);
        // A symbol id of 0 or less means that no maximum is shown: the part is switched off and
        // hidden, and no graphics are looked up. The slash below follows the same rule.
        if (record.maxSymbol <= 0) {
            remain->Max().SetActive(false);
            remain->Max().SetVisible(false);
        } else {
            m_symbols.SetNumberGraphicsById(&remain->Max(), record.maxSymbol, record.maxX, record.maxY);
        }
        if (record.slashSymbol <= 0) {
            remain->Slash().SetActive(false);
            remain->Slash().SetVisible(false);
        } else {
            m_symbols.SetGraphicById(&remain->Slash(), record.slashSymbol, record.slashX, record.slashY);
        }
        remain->SetThreshold(record.turn);
        return remain;
    }
    case kGuiButtonDef: {
        auto& record = static_cast<CGuiButtonDef&>(node);
        // A button built through its definition alone is made with keep false. A button child that
        // asks for keep goes through CreateButtonByDef instead.
        CButton* button = m_symbols.CreateButtonById(record.symbolId, false);
        if (button)
            button->SetTooltipText(record.popup);
        return button;
    }
    case kGuiTextDef: {
        auto& record = static_cast<CGuiTextDef&>(node);
        CTextObject* text;
        VDR_KEYWORD_HIT(g_guiTextTypeWords, record.textType);
        // Only the sized text is built without the popup. Every other type, NORMAL included,
        // becomes a hover text that carries it.
        if (record.textType == kTextSize) {
            text = new CSizedText;
        } else {
            auto* hover = new CHoverText;
            hover->SetTooltipText(record.popup);
            text = hover;
        }
        // The record's own text is rewritten, so the flag limits this to once per record.
        // ApplyTextDef tests the same flag, and whichever of the two comes first does the work.
        if (!record.unescaped) {
            Unescape(&record.text);
            record.unescaped = true;
        }
        text->SetLabelText(record.text);
        StyleText(text, record.font, record.size, record.side, record.color);
        // Rendering comes last, once the label, font, size, side and colour are all set.
        text->RenderAntialias4x();
        return text;
    }
    case kGuiGraphicDef: {
        auto& record = static_cast<CGuiGraphicDef&>(node);
        auto* graphic = new CHoverGraphic;
        m_symbols.SetGraphicById(graphic, record.symbolId, 0, 0);
        graphic->SetTooltipText(record.popup);
        // Has to follow SetGraphicById, since the rectangle is taken from the sprite set there.
        PlaceHitRect(graphic);
        return graphic;
    }
    default:
        return nullptr;
    }
}

// Builds the object of one widget and places it at the widget's position. Null means that nothing
// was built, and the callers then register just the name.
CGuiObject* CGuiDef::CreateChild(CGuiChildDef& child)
{
    CGuiObject* obj = nullptr;
    switch (child.kind) {
    case kNameChild: {
        auto* name = new CNameGraphic;
        VDR_KEYWORD_HIT(g_guiTowardWords, child.toward);
        // RIGHT is at position 1 of its keyword table and LEFT at 0, so RIGHT gives true.
        name->SetToward(child.toward != 0);
        obj = name;
        break;
    }
    case kFaceChild: {
        auto* face = new CFaceObject;
        VDR_KEYWORD_HIT(g_guiTowardWords, child.toward);
        face->SetToward(child.toward != 0);
        face->SetBattle(child.battle ? 1 : 0);
        obj = face;
        break;
    }
    case kSymbolChild:
        obj = m_symbols.CreateInstance(child.symbolId);
        break;
    // Both kinds are resolved by name alone, so the definition found decides what is built, not
    // the child's tag.
    case kGraphicChild:
    case kPanelChild:
        obj = CreateObject(child.defName);
        break;
    case kButtonChild:
        VDR_KEYWORD_HIT(g_guiButtonTypeWords, child.keep);
        // An empty defName selects the symbol form. The parser clears defName when it reads a
        // symbol attribute, so the last form read wins.
        obj = child.defName.empty() ? m_symbols.CreateButtonById(child.symbolId, child.keep != 0)
                                    : CreateButtonByDef(child.defName, child.keep != 0);
        break;
    case kTextChild: {
        VDR_KEYWORD_HIT(g_guiTextTypeWords, child.textType);
        if (child.textType == kTextNamed)
            return CreateObject(child.defName);  // placed by its definition, not by the widget
        CTextObject* text;
        // NORMAL gives a plain CTextObject here, whereas a text definition of that type gives a
        // hover text.
        if (child.textType == kTextPopup)
            text = new CHoverText;
        else if (child.textType == kTextSize)
            text = new CSizedText;
        else
            text = new CTextObject;
        StyleText(text, child.font, child.size, child.side, child.color);
        if (!child.text.empty()) {
            // Works on a copy, so the record keeps its escaped text and each later build can
            // convert it afresh.
            std::string label = child.text;
            Unescape(&label);
            text->SetLabelText(label);
            text->RenderAntialias4x();
        }
        obj = text;
        break;
    }
    case kNumChild: {
        // One symbol gives a plain number, two or more give a switch, and none leaves obj null, so
        // the child counts as not built. With ids 7, 8 and 9, 7 becomes the normal digits, 8 the
        // warning digits and 9 an added set.
        if (child.symbolIds.size() == 1) {
            auto* number = new CNumberObject;
            m_symbols.SetNumberGraphicsById(number, child.symbolIds[0], 0, 0);
            obj = number;
        } else if (!child.symbolIds.empty()) {
            // The number switch holds a set of digits per symbol (keys 0, 1, 2 ...).
            auto* numbers = new CNumberSwitch;
            m_symbols.SetNumberGraphicsById(numbers->Normal(), child.symbolIds[0], 0, 0);
            m_symbols.SetNumberGraphicsById(numbers->Warning(), child.symbolIds[1], 0, 0);
            for (size_t i = 2; i < child.symbolIds.size(); ++i)
                m_symbols.SetNumberGraphicsById(numbers->AddDigits(), child.symbolIds[i], 0, 0);
            obj = numbers;
        }
        break;
    }
    case kRemainChild: {
        obj = CreateObject(child.defName);
        // A turn of 0 keeps the definition's own threshold. The cast also yields null when nothing
        // was built, so no separate check is needed.
        if (auto* remain = dynamic_cast<CRemainObject*>(obj); remain && child.turn != 0)
            remain->SetThreshold(child.turn);
        break;
    }
    case kGaugeChild: {
        obj = CreateObject(child.defName);
        // A negative leftOverride leaves the definition's setting alone; 0 switches left anchoring
        // off and a positive value switches it on.
        if (auto* gauge = dynamic_cast<CGauge*>(obj); gauge && child.leftOverride >= 0)
            gauge->SetLeftAnchored(child.leftOverride != 0);
        break;
    }
    default:
        VDR_KEYWORD_HIT(g_guiObjectTypeWords, child.objType);
        switch (child.objType) {
        case kObjButton:
            obj = new CStateButton;
            break;
        case kObjKeep:
            obj = new CKeepButton;
            break;
        case kObjGraphic:
            obj = new CHoverGraphic;
            break;
        // TASK, the first word of the table, has no case of its own and ends up here.
        default:
            obj = new CDrawObject;
            break;
        }
        break;
    }
    if (obj) {
        // The widget's position replaces the one set by the definition and is not added to it. A
        // panel defined at (10, 10) and used in a widget at (50, 20) is placed at (50, 20).
        obj->SetX(child.x);
        obj->SetY(child.y);
    }
    return obj;
}

// Takes the symbol and popup from the definition but keep from the child, which CreateObject has
// no way to pass on.
CGuiObject* CGuiDef::CreateButtonByDef(const std::string& name, bool keep)
{
    auto* record = FindRecord<CGuiButtonDef>(name, kGuiButtonDef, "button");
    if (!record)
        return nullptr;
    CButton* button = m_symbols.CreateButtonById(record->symbolId, keep);
    if (button)
        button->SetTooltipText(record->popup);
    return button;
}

// Changes an existing graphic to match a definition. If the definition is missing, that is logged
// and the graphic stays as it is.
void CGuiDef::ApplyGraphicDef(CHoverGraphic* graphic, const std::string& name)
{
    auto* record = FindRecord<CGuiGraphicDef>(name, kGuiGraphicDef, "graphic");
    if (!record || !graphic)
        return;
    m_symbols.SetGraphicById(graphic, record->symbolId, 0, 0);
    graphic->SetTooltipText(record->popup);
    // The new symbol may differ in size or offset, so the hit area is measured again.
    PlaceHitRect(graphic);
}

// Takes over the label and popup only. The record's font, size, side and colour are not applied,
// so the text keeps its own.
void CGuiDef::ApplyTextDef(CHoverText* text, const std::string& name)
{
    auto* record = FindRecord<CGuiTextDef>(name, kGuiTextDef, "text");
    if (!record || !text)
        return;
    if (!record->unescaped) {
        Unescape(&record->text);
        record->unescaped = true;
    }
    text->SetLabelText(record->text);
    text->SetTooltipText(record->popup);
}

void CGuiDef::ApplyButtonDef(CStateButton* button, const std::string& name)
{
    auto* record = FindRecord<CGuiButtonDef>(name, kGuiButtonDef, "button");
    if (!record || !button)
        return;
    m_symbols.SetButtonById(button, record->symbolId, 0, 0);
    button->SetTooltipText(record->popup);
}

void CGuiDef::LoadPictures(const std::string& name)
{
    ForEachShownSymbol(name, [this](int id) { m_symbols.LoadPictures(id); });
}

// Collects the paths for the same symbols that LoadPictures loads, since both use the same walk.
std::vector<std::string> CGuiDef::PicturesOf(const std::string& name)
{
    std::vector<std::string> paths;
    ForEachShownSymbol(name, [this, &paths](int id) { m_symbols.PicturesOf(id, &paths); });
    return paths;
}

// Visits the symbols reachable from a definition without building anything. Names wait on an
// explicit stack, so nesting depth costs no recursion, and each defined name is expanded once even
// if definitions refer to each other in a circle. The callback can receive the same id again when
// several records use it.
void CGuiDef::ForEachShownSymbol(const std::string& name, const std::function<void(int)>& shown)
{
    std::set<std::string> seen;
    std::vector<std::string> next{name};
    auto symbol = [&shown](int id) {
        // Ids below 0 are not passed on.
        if (id >= 0)
            shown(id);
    };
    while (!next.empty()) {
        // The name is moved out before pop_back destroys its slot, and it stays valid when the
        // pushes below make the vector reallocate.
        const std::string current = std::move(next.back());
        next.pop_back();
        CGuiDefNode* node = Find(current);
        // An undefined name is skipped without a log entry. The insert fails for a name already
        // visited, which is what ends a cycle.
        if (!node || !seen.insert(current).second)
            continue;
        switch (node->kind) {
        case kGuiPanelDef:
        case kGuiCircleDef:
            for (const auto& child : static_cast<CGuiContainerDef&>(*node).children) {
                // A child's definition name takes precedence over its own symbol id, the same
                // choice CreateChild makes for buttons.
                if (!child->defName.empty())
                    next.push_back(child->defName);
                else if (child->kind == kSymbolChild || child->kind == kButtonChild)
                    symbol(child->symbolId);
                // The digit sets of number children are held in this list.
                for (int id : child->symbolIds)
                    symbol(id);
            }
            break;
        case kGuiGaugeDef: {
            const auto& record = static_cast<CGuiGaugeDef&>(*node);
            symbol(record.barSymbol);
            next.push_back(record.counterName);
            break;
        }
        case kGuiActionDef: next.push_back(static_cast<CGuiActionDef&>(*node).panelName); break;
        case kGuiRemainDef: {
            const auto& record = static_cast<CGuiRemainDef&>(*node);
            for (int id : {record.currentSymbol, record.currentAltSymbol, record.maxSymbol, record.slashSymbol})
                symbol(id);
            break;
        }
        case kGuiButtonDef: symbol(static_cast<CGuiButtonDef&>(*node).symbolId); break;
        case kGuiGraphicDef: symbol(static_cast<CGuiGraphicDef&>(*node).symbolId); break;
        // Text definitions refer to no symbols, so they add nothing.
        default: break;
        }
    }
}

// The handler is bound even when the definition is not found; the button then simply keeps its
// former look.
orvascoEngine::ref_ptr<CGuiEvent> CGuiDef::ApplyButtonDefWithHandler(CStateButton* button, const std::string& name,
                                                                     const GuiHandler& handler, int value)
{
    ApplyButtonDef(button, name);
    return BindHandler(button, handler, value);
}

} // namespace VDR
