// GUI definition sets: the named definitions of GUI definition files (panels and their
// widgets, ring menus, actions, gauges, counters, buttons, texts, graphics), read into records
// that the factory later builds object trees from.
//
//   <interface>
//     <symboldef src="title.sym"/>
//     <include src="common_gui.xml"/>
//     <panel name="menu" type="CTRL"><pos x="10" y="20"/>
//       <widget name="ok"><button name="ok_button" type="KEEP"/><pos x="4"/></widget>
//     </panel>
//     <text name="caption" size="16" color="#FF8000">Hello\nagain</text>
//   </interface>
//
// Attributes stand in a fixed order; names are resolved while the file is read, so a symbol
// must be loaded before an element names it. The first definition of a name stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/defs/definition_reader.h"
#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/gui_object.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

// Definition kinds.
enum GuiDefKind : int {
    kGuiGaugeDef = 0,
    kGuiPanelDef = 1,
    kGuiActionDef = 2,
    kGuiCircleDef = 3,
    kGuiRemainDef = 4,
    kGuiButtonDef = 5,
    kGuiTextDef = 6,
    kGuiGraphicDef = 7,
};

// Child kinds (the elements inside "<widget").
enum GuiChildKind : int {
    kNameChild = 0,
    kFaceChild = 1,
    kSymbolChild = 2,
    kGraphicChild = 3,
    kButtonChild = 4,
    kTextChild = 5,
    kNumChild = 6,
    kRemainChild = 7,
    kGaugeChild = 8,
    kPanelChild = 9,
    kObjChild = 10,
};

// Keyword values.
enum GuiFont : int { kFontGothic = 0, kFontPGothic = 1, kFontMincho = 2, kFontPMincho = 3 };
enum GuiTextSide : int { kSideLeft = 0, kSideCenter = 1, kSideRight = 2 };
enum GuiTextType : int { kTextNamed = -1, kTextNormal = 0, kTextPopup = 1, kTextSize = 2 };
enum GuiPanelType : int { kPanelNormal = 0, kPanelCtrl = 1 };
enum GuiObjType : int { kObjTask = 0, kObjButton = 1, kObjKeep = 2, kObjGraphic = 3 };

struct CGuiDefNode {
    CGuiDefNode(int kind, std::string name) : kind(kind), name(std::move(name)) {}
    virtual ~CGuiDefNode() = default;
    int kind;
    std::string name;
};

// One child of a panel or ring menu; the fields its kind does not use keep their defaults.
struct CGuiChildDef {
    explicit CGuiChildDef(int kind) : kind(kind) {}
    int kind;
    std::string name;  // the enclosing widget's
    int x = 0;
    int y = 0;
    int toward = 0;                        // name, face
    bool battle = false;                   // face
    int symbolId = -1;                     // symbol, button
    std::string defName;                   // graphic, button, text (named form), remain, gage, panel
    int keep = 0;                          // button: 1 KEEP
    int textType = kTextNormal;            // text
    std::string text;                      // text
    int font = kFontMincho;                // text
    int size = 14;                         // text
    int side = kSideLeft;                  // text
    std::uint32_t color = 0x36393F;        // text, 0x00BBGGRR
    std::vector<int> symbolIds;            // num
    int turn = 0;                          // remain: 0 keeps the definition's
    int leftOverride = -1;                 // gage: -1 keeps the definition's
    int objType = kObjTask;                // obj
};

struct CGuiContainerDef : CGuiDefNode {
    using CGuiDefNode::CGuiDefNode;
    int x = 0;
    int y = 0;
    std::vector<std::unique_ptr<CGuiChildDef>> children;
};

struct CGuiPanelDef : CGuiContainerDef {
    explicit CGuiPanelDef(std::string name) : CGuiContainerDef(kGuiPanelDef, std::move(name)) {}
    int panelType = kPanelNormal;
};

struct CGuiCircleDef : CGuiContainerDef {
    explicit CGuiCircleDef(std::string name) : CGuiContainerDef(kGuiCircleDef, std::move(name)) {}
    int radius = 1;
    int introFrames = 10;
    int exitFrames = 5;
};

struct CGuiActionItemDef {
    enum : int { kState = 0, kTween = 1 };
    int kind = kState;
    CDrawState start;
    CDrawState end;  // tweens only
    int frames = 0;
    int edging = 0;
};

struct CGuiActionDef : CGuiDefNode {
    explicit CGuiActionDef(std::string name) : CGuiDefNode(kGuiActionDef, std::move(name)) {}
    std::string panelName;
    std::vector<CGuiActionItemDef> items;
};

struct CGuiGaugeDef : CGuiDefNode {
    explicit CGuiGaugeDef(std::string name) : CGuiDefNode(kGuiGaugeDef, std::move(name)) {}
    bool left = true;
    int barSymbol = -1;
    std::string counterName;
    int counterX = 0;
    int counterY = 0;
};

struct CGuiRemainDef : CGuiDefNode {
    explicit CGuiRemainDef(std::string name) : CGuiDefNode(kGuiRemainDef, std::move(name)) {}
    int turn = 0;
    int currentSymbol = -1;      // "<current_num_n"
    int currentAltSymbol = -1;   // "<current_num_e"
    int maxSymbol = -1;
    int maxX = 0;
    int maxY = 0;
    int slashSymbol = -1;
    int slashX = 0;
    int slashY = 0;
};

struct CGuiButtonDef : CGuiDefNode {
    explicit CGuiButtonDef(std::string name) : CGuiDefNode(kGuiButtonDef, std::move(name)) {}
    int symbolId = -1;
    std::string popup;
};

struct CGuiGraphicDef : CGuiDefNode {
    explicit CGuiGraphicDef(std::string name) : CGuiDefNode(kGuiGraphicDef, std::move(name)) {}
    int symbolId = -1;
    std::string popup;
};

struct CGuiTextDef : CGuiDefNode {
    explicit CGuiTextDef(std::string name) : CGuiDefNode(kGuiTextDef, std::move(name)) {}
    std::string text;
    int font = kFontMincho;
    int size = 14;
    int side = kSideLeft;
    std::uint32_t color = 0;  // 0x00BBGGRR
    int textType = kTextPopup;
    std::string popup;
    // The text's "\n" pairs are turned into line breaks once, when it is first built.
    bool unescaped = false;
};

class CHoverGraphic;
class CHoverText;
class IPanel;

class CGuiDef {
public:
    // How deep definitions may nest while one object is built.
    static constexpr std::size_t kMaxBuildDepth = 64;

    CGuiDef() = default;
    ~CGuiDef();
    CGuiDef(const CGuiDef&) = delete;
    CGuiDef& operator=(const CGuiDef&) = delete;

    // Reads a GUI definition file into this set (also the action of "<include").
    void LoadFile(const std::string& name);
    // The parse entry: true when the text matched to its end (or its first NUL); else
    // *stopOffset is the end of the last element read.
    bool Parse(const std::string& text, std::size_t* stopOffset = nullptr);
    // Files a record under its name unless the name has one; true when filed (the set then
    // owns it).
    bool Insert(const std::string& name, std::unique_ptr<CGuiDefNode>& record);
    CGuiDefNode* Find(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<CGuiDefNode>>& Definitions() const { return m_definitions; }

    // The symbols of the "<symboldef" files; every symbol id of a record is one of these.
    CSymbolManager& GetSymbols() { return m_symbols; }

    // The factory. Each returns a new object owned by the caller, or null for a name that is
    // not defined, a record of no known kind, or a definition that reaches itself again while
    // it is being built (through a child, an action's panel or a gauge's counter), or one
    // nested deeper than kMaxBuildDepth.
    CGuiObject* CreateObject(const std::string& name);
    CGuiObject* CreateChild(CGuiChildDef& child);
    // The panel definition name built a child at a time, so that a costly panel can be spread
    // over frames. With *panel null, makes the empty panel (false when name is no panel
    // definition); each later call adds the child at *next. True while children are left to
    // add; the finished panel (owned by the caller) equals CreateObject(name)'s.
    bool BuildPanelStep(const std::string& name, IPanel** panel, std::size_t* next);
    CGuiObject* CreateButtonByDef(const std::string& name, bool keep);
    // Apply a definition to an existing object; an unknown name leaves it as it was.
    void ApplyGraphicDef(CHoverGraphic* graphic, const std::string& name);
    // The text (not rendered) and the tooltip; font, size, side and colour are not applied.
    void ApplyTextDef(CHoverText* text, const std::string& name);
    void ApplyButtonDef(CStateButton* button, const std::string& name);
    // ApplyButtonDef, then binds the handler with value (also for an unknown name); the
    // button's event.
    orvascoEngine::ref_ptr<CGuiEvent> ApplyButtonDefWithHandler(CStateButton* button, const std::string& name,
                                                                const GuiHandler& handler, int value);
    // Loads the pictures of the symbols the object of definition name shows, through its
    // children and the definitions they name (each once), so that CreateObject(name) later
    // reads no picture file. Quiet for an unknown name.
    void LoadPictures(const std::string& name);
    // The picture files LoadPictures(name) would load, in the order it meets them, each once;
    // nothing is loaded, so a screen's pictures can be asked for before the screen is made.
    std::vector<std::string> PicturesOf(const std::string& name);

private:
    // Each symbol the object of definition name shows, as LoadPictures walks them.
    void ForEachShownSymbol(const std::string& name, const std::function<void(int)>& symbol);
    CGuiObject* Build(CGuiDefNode& record);
    IPanel* BuildPanel(CGuiPanelDef& record);
    void AddPanelChild(IPanel& panel, CGuiPanelDef& record, CGuiChildDef& child);
    template <class T>
    T* FindRecord(const std::string& name, int kind, const char* what);

    std::map<std::string, std::unique_ptr<CGuiDefNode>> m_definitions;
    CSymbolManager m_symbols;
    CIncludeChain m_chain;
    // The definitions being built, outermost first.
    std::vector<std::string> m_building;
};

// A new object of the definition name when it is a T, owned by the caller; otherwise null (an
// object of another kind is deleted). Without definitions, null.
template <class T>
T* CreateObjectAs(CGuiDef* definitions, const std::string& name)
{
    CGuiObject* obj = definitions ? definitions->CreateObject(name) : nullptr;
    T* typed = dynamic_cast<T*>(obj);
    if (!typed)
        delete obj;
    return typed;
}

} // namespace VDR
