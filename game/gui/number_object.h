// Value displays: numbers drawn from digit sprites (right and bottom edge at the position),
// the counter of a current and a maximum value whose digits turn to the warning set at or
// below a threshold, the gauge whose bar follows the counter's ratio, and the full-screen fade
// overlay. The face widget is in face_object.h.
#pragma once

#include "engine/draw/planes/plane_surface.h"
#include "engine/runtime/counters.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_object.h"
#include "game/gui/gui_switch.h"
#include "game/defs/sprite_value.h"

namespace VDR {

// The number operations; this base is the empty number, which shows and keeps nothing.
class CNumberBase : public CDrawObject {
public:
    virtual int GetValue() const { return 0; }
    virtual void SetValue(int value) {}
    virtual bool IsShowPlus() const { return false; }
    virtual void SetShowPlus(bool show) {}
};

using CEmptyNumber = CNumberBase;

// Sprite indices of a number.
enum NumberSprite : int {
    kNumberMinus = 10,
    kNumberPlus = 11,
    kNumberSpriteCount = 12,
};

class CNumberObject : public CNumberBase {
public:
    void Process(CSceneContext& ctx) override { ProcessDrawOnly(*this, ctx); }
    // Digits from the right edge leftwards, then the sign.
    void Draw(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }

    int GetValue() const override { return m_value; }
    void SetValue(int value) override { m_value = value; }
    bool IsShowPlus() const override { return m_showPlus; }
    void SetShowPlus(bool show) override { m_showPlus = show; }

    // Digits 0-9, then the minus and the plus sign.
    void SetSprite(int index, const CSpriteValue& sprite);
    const CSpriteValue& GetSprite(int index) const { return m_sprites[index]; }

private:
    int m_value = 0;
    bool m_showPlus = false;
    CSpriteValue m_sprites[kNumberSpriteCount];
};

// The current-value part of a counter: normal digits (0), warning digits (1) and an empty
// number (-1) in a switch.
class CNumberSwitch : public CNumberBase {
public:
    CNumberSwitch();

    void Process(CSceneContext& ctx) override { m_switch.Process(ctx); }
    void SetActive(bool active) override { m_switch.SetActive(active); }
    void SetVisible(bool visible) override { m_switch.SetVisible(visible); }
    bool IsVisible() const override { return m_switch.IsVisible(); }

    // Of the digits under the number switch's own state.
    int GetValue() const override;
    bool IsShowPlus() const override;
    // On every set of digits.
    void SetValue(int value) override;
    void SetShowPlus(bool show) override;

    // Which digits are shown: 0 normal, 1 warning, -1 none.
    void SelectDigits(int which) { m_switch.SetState(which); }
    int GetSelectedDigits() const { return m_switch.GetState(); }
    CNumberObject* Normal() { return m_normal; }
    CNumberObject* Warning() { return m_warning; }
    // A further set of digits under the next key (2, 3 ...), owned by the switch.
    CNumberObject* AddDigits();
    int DigitSetCount() const { return static_cast<int>(m_switch.Children().size()) - 1; }

private:
    CNumberBase* Current() const;

    mutable CGuiSwitch m_switch;
    CNumberObject* m_normal;
    CNumberObject* m_warning;
};

// The "<remain" element: current / max with a slash between.
class CRemainObject : public CNumberBase {
public:
    CRemainObject();

    // Draw pass: the slash, the max, then the current value on top.
    void Draw(CSceneContext& ctx) override;

    int GetValue() const override { return m_current.GetValue(); }
    // Both digit sets, then the warning test.
    void SetValue(int value) override;
    // current / max; 0 when the max is 0.
    double Ratio() const;

    CNumberSwitch& Current() { return m_current; }
    CNumberObject& Max() { return m_max; }
    CGraphicObject& Slash() { return m_slash; }
    int GetThreshold() const { return m_threshold; }
    void SetThreshold(int percent) { m_threshold = percent; }

private:
    CNumberSwitch m_current;
    CNumberObject m_max;
    CGraphicObject m_slash;
    int m_threshold = 0;
};

// The "<gage" element: a bar scaled by the counter's ratio, and the counter itself.
class CGauge : public CNumberBase {
public:
    CGauge();
    ~CGauge() override { delete m_counter; }

    // Draw pass: the bar, then the counter.
    void Draw(CSceneContext& ctx) override;

    int GetValue() const override { return m_counter ? m_counter->GetValue() : 0; }
    // The counter only; the bar waits for UpdateBar.
    void SetValue(int value) override
    {
        if (m_counter)
            m_counter->SetValue(value);
    }
    void SetMaxAndValue(int value, int max);
    void UpdateBar();

    // Takes ownership of the counter (a CRemainObject in practice) and becomes its parent.
    void SetCounter(CNumberBase* counter);
    CNumberBase* GetCounter() const { return m_counter; }
    CSizeGraphic& Bar() { return m_bar; }
    bool IsLeftAnchored() const { return m_leftAnchored; }
    void SetLeftAnchored(bool left) { m_leftAnchored = left; }
    // The counter's current, max and slash parts (null without a counter of that kind).
    CNumberSwitch* GetCounterPart1();
    CNumberObject* GetCounterPart2();
    CGraphicObject* GetCounterPart3();
    void SetVisibleParts(bool visible);

private:
    CRemainObject* Remain() const { return dynamic_cast<CRemainObject*>(m_counter); }

    CNumberBase* m_counter = nullptr;
    CSizeGraphic m_bar;
    bool m_leftAnchored = true;
};

// The full-screen fade: a 640 x 480 plane blended over everything at the overlay's alpha.
class CFadeOverlay : public CDrawObject {
public:
    using Handler = orvascoEngine::function_callback<void(CSceneContext&)>;
    enum : int { kIdle = 0, kFading = 1 };  // the overlay's state

    // Invisible and idle; the plane comes from the thread's plane factory (none without one).
    CFadeOverlay();

    // While fading: one step; at the end the handler is called (after a fade to 0 the overlay
    // is hidden and leaves its layer first).
    void Update(CSceneContext& ctx) override;
    void Draw(CSceneContext& ctx) override;

    void FadeOut(int frames);
    void FadeIn(int frames);
    void SetHandler(const Handler& handler) { m_handler = handler; }
    const Handler& GetHandler() const { return m_handler; }
    // Fills the plane with a colour (0x00RRGGBB).
    void SetColor(std::uint32_t color);
    int GetDirection() const { return m_direction; }
    orvascoEngine::IPlaneSurface* GetPlane() const { return m_plane.get(); }

private:
    orvascoEngine::CPlane m_plane{static_cast<orvascoEngine::IPlaneSurface*>(nullptr)};
    orvascoEngine::CTweenCounter m_counter;
    int m_direction = 1;
    Handler m_handler;
};

} // namespace VDR
