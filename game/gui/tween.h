// Frame-counted tweens with easing: a whole draw state (CDrawStateTween) or one angle that
// places the output on a circle (CValueTween). The fraction, the easing term and the product
// are fixed point with wide intermediates, so long tweens and large edgings do not wrap.
#pragma once

#include <cstdint>

#include "game/gui/gui_object.h"

namespace VDR {

// The eased value between a and b at frame of length (16.16 fraction, edging in percent). A
// length below 1 counts as 1; a value beyond the int range gives INT32_MAX or INT32_MIN.
std::int32_t TweenInterpolate(std::int32_t a, std::int32_t b, std::int32_t frame, std::int32_t length,
                              std::int32_t edging);

class CTween {
public:
    virtual ~CTween() = default;
    // One frame on; true when it was already at the end (the output is then the end).
    virtual bool StepForward() { return true; }
    virtual bool StepBackward() { return true; }
    virtual bool IsAtStart() const { return true; }
    virtual bool IsAtEnd() const { return true; }
    virtual void Rewind(bool toEnd) { frame = toEnd ? length : 0; }
    virtual void Recompute() {}

    std::int32_t length = 1;
    std::int32_t edging = 0;
    CDrawState output;
    std::int32_t frame = 0;

protected:
    std::int32_t Interpolate(std::int32_t a, std::int32_t b) const { return TweenInterpolate(a, b, frame, length, edging); }
};

class CDrawStateTween : public CTween {
public:
    bool StepForward() override;
    bool StepBackward() override;
    bool IsAtStart() const override { return output == start; }
    bool IsAtEnd() const override { return output == end; }
    void Rewind(bool toEnd) override;
    void Recompute() override;

    CDrawState start;
    CDrawState end;
};

// An angle (1/512 turn) whose output x and y lie on the circle of radius around the centre;
// the other output fields belong to the owner.
class CValueTween : public CTween {
public:
    bool StepForward() override;
    bool StepBackward() override;
    bool IsAtStart() const override { return current == startValue; }
    bool IsAtEnd() const override { return current == endValue; }
    void Rewind(bool toEnd) override;
    void Recompute() override { current = Interpolate(startValue, endValue); }
    void PlaceOnCircle();

    std::int32_t startValue = 0;
    std::int32_t endValue = 0;
    std::int32_t radius = 0;
    std::int32_t centerX = 0;
    std::int32_t centerY = 0;
    std::int32_t current = 0;
};

// round(CosTable[angle] * radius / 65536), halves upward, the product in 64 bits.
std::int32_t CircleX(std::int32_t angle, std::int32_t radius);
std::int32_t CircleY(std::int32_t angle, std::int32_t radius);

} // namespace VDR
