// The scrolling background of the battle animation: strips (lines) in two layers, BACK behind
// the actors and FORWARD in front of them. Each strip shows one symbol twice; both copies move
// at the speed that the shared speed index selects from the strip's own 21 velocities, and a
// copy that leaves its range jumps next to the other, so the strip scrolls without end.
// Positions are 16.16 fixed point; the background's symbol manager makes graphics and keyframe
// holders that work in 16.16 and round to pixels when drawn.
//
//   <?xml version="1.0"?>
//   <demo_back forward="1" back="2">
//     <symboldef src="moor_back_symbols.xml"/>
//     <line type="BACK" no="0" y="0">
//       <symbol name="SKY" x="0" left="-640" right="640" move="640"/>
//       <symbol name="SKY" x="640" left="-640" right="640" move="640"/>
//       <vel><1 value="0.25"/><2 value="0.5"/> ... <10 value="5"/></vel>
//     </line>
//   </demo_back>
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/battle_demo/demo_settings.h"
#include "game/gui/draw_holder.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

inline constexpr int kDemoBackLayerBack = 0;
inline constexpr int kDemoBackLayerForward = 1;
inline constexpr std::array<const char*, 2> DemoBackLayerKeywords = {"BACK", "FORWARD"};
// The most slots a layer may declare.
inline constexpr int kDemoBackMaxSlots = 256;
// Pixel values that fit 16.16.
inline constexpr std::int32_t kDemoBackMinPixel = -32768;
inline constexpr std::int32_t kDemoBackMaxPixel = 32767;

// A 16.16 value rounded to a pixel (halves up, in 64 bits).
std::int32_t DemoBackRound(std::int32_t fixed);
// A velocity entry's value to 16.16: floor(x) x 65536 + trunc((x - floor(x)) x 131072), x taken
// as a 32-bit float (the fraction counts double; data is written for it). False for a value
// that is not finite as a float or whose result leaves int range.
bool DemoVelocityToFixed(double value, std::int32_t* fixed);
// The parent's world state and a 16.16 own state: x and y added in 64 bits, kept in int range.
CDrawState ComposeDemoBack(const CDrawState& parent, const CDrawState& own);

// A graphic of any kind whose world position is 16.16 and is rounded to the pixel it is drawn
// at (the world state it reports holds that pixel position).
template <class Base>
class CDemoBackGraphic : public Base {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override
    {
        CDrawState own;
        Base::GetDrawState(own, false);
        const CGuiObject* parent = this->GetParent().get();
        if (!world) {
            out = own;
            return &out;
        }
        if (parent) {
            CDrawState p;
            parent->GetDrawState(p, true);
            out = ComposeDemoBack(p, own);
        } else {
            out = own;
        }
        out.x = DemoBackRound(out.x);
        out.y = DemoBackRound(out.y);
        return &out;
    }
};

// A keyframe holder that takes a keyframe's x and y in pixels and keeps them in 16.16.
class CDemoBackKeyframeHolder : public CDrawStateHolder {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override;
};

// A tween holder whose tween runs in pixels and reports its position in 16.16.
class CDemoBackTweenHolder : public CKeyframeTweenHolder {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
};

// The background's symbol manager: its graphics and plain keyframe and tween holders work in
// 16.16 (BORN holders stay the base manager's).
class CDemoBackSymbolManager : public CSymbolManager {
public:
    CGuiObject* CreateGraphic(const CSymbolDef& def) override;
    CDrawHolder* CreateHolder(bool born) override;
    CKeyframeTweenHolder* CreateTweenHolder(bool born) override;
};

// One strip.
class CDemoBackElement : public CDrawObject {
public:
    struct Copy {
        // Owned; null when the symbol made nothing.
        CGuiObject* object = nullptr;
        std::int32_t position = 0;
        std::int32_t left = 0;
        std::int32_t right = 0;
        std::int32_t move = 0;
    };

    // settings: the shared speed index (null: the strip stands still).
    explicit CDemoBackElement(const CDemoSettings* settings);
    ~CDemoBackElement() override;

    // Update pass, when active: Update. Draw pass, when visible: copy A, then copy B.
    void Process(CSceneContext& ctx) override;
    // Moves both copies by the selected velocity; then at most one copy jumps.
    void Update(CSceneContext& ctx) override;
    // Pixels in, 16.16 kept.
    void SetY(int y) override;
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;

    // Entry 10 - k becomes fixed and entry 10 + k its negation (k 1..10).
    void SetVelocity(int k, std::int32_t fixed);
    std::int32_t Velocity(int index) const { return m_velocity[static_cast<size_t>(index)]; }
    // Takes obj as copy i (0 A, 1 B), deleting the one held before; the element is its parent.
    void SetCopy(int i, CGuiObject* obj);
    // Sets copy i's position (16.16) and the x of its object.
    void SetPosition(int i, std::int32_t fixed);
    Copy& CopyAt(int i) { return m_copies[static_cast<size_t>(i)]; }
    const Copy& CopyAt(int i) const { return m_copies[static_cast<size_t>(i)]; }

private:
    const CDemoSettings* m_settings;
    std::array<std::int32_t, kDemoSpeedCount> m_velocity{};
    std::array<Copy, 2> m_copies;
};

class CDemoBack : public CGuiObject {
public:
    explicit CDemoBack(const CDemoSettings* settings) : m_settings(settings) {}
    ~CDemoBack() override;

    // The back layer, then the forward layer.
    void Process(CSceneContext& ctx) override;
    // Every element of the layer in slot order (empty slots skipped).
    virtual void ProcessBackLayer(CSceneContext& ctx);
    virtual void ProcessForwardLayer(CSceneContext& ctx);

    // Used by the reader.
    void ResizeLayer(int layer, int slots);
    int LayerSize(int layer) const { return static_cast<int>(m_layers[static_cast<size_t>(layer)].size()); }
    // The element of a slot; null for an empty slot or one outside the layer.
    CDemoBackElement* Element(int layer, int slot) const;
    // Puts a new element into a slot (the element there before is deleted); null for a slot
    // outside the layer.
    CDemoBackElement* NewElement(int layer, int slot);
    const CDemoSettings* Settings() const { return m_settings; }

private:
    void ProcessLayer(int layer, CSceneContext& ctx);

    const CDemoSettings* m_settings;
    std::array<std::vector<std::unique_ptr<CDemoBackElement>>, 2> m_layers;
};

// Reads a background file; the background is returned (owned by the caller) also when the file
// is missing or broken, with what was read before the fault. Both are logged.
CDemoBack* LoadDemoBackFile(CDemoBackSymbolManager& symbols, const std::string& name, const CDemoSettings* settings);
// The background grammar over text (up to its first 0 byte); true when it read up to its
// closing tag (text after it is not looked at).
bool ParseDemoBackText(CDemoBack& back, CDemoBackSymbolManager& symbols, const std::string& text, std::size_t* stop);

} // namespace VDR
