/*
 * Moves values from a start to an end over a number of frames, with a cosine easing that vanishes
 * at both ends. A step changes the frame by one, recomputes through TweenInterpolate and returns
 * false; a step that finds the frame already at its limit sets the exact end value and returns
 * true. A tween of 3 frames therefore returns true on its fourth forward step.
 */
#include "game/gui/tween.h"

#include "engine/core/trig_table.h"

namespace VDR {

std::int32_t TweenInterpolate(std::int32_t a, std::int32_t b, std::int32_t frame, std::int32_t length,
                              std::int32_t edging)
{
    std::int64_t len = length < 1 ? 1 : length;
    std::int64_t t = std::int64_t{frame} * 65536 / len;
    // As the fraction goes from 0 to 1, k goes from -128 to 128, a quarter turn either side of the
    // cosine's peak, so the easing is zero at both ends and largest halfway. The mask below wraps
    // -128 to 384.
    std::int64_t k = ((t - (t < 0 ? 1 : 0) + 128) >> 8) - 128;
    std::int64_t s = orvascoEngine::CosTable(static_cast<int>(k & 511));
    // The factor is -1/(100 pi). Halfway, with edging 100 and a table peak of 65536, ease is
    // -20860 and t2 is 53628 instead of 32768, so a tween from 0 to 100 gives 82 rather than 50. A
    // negative edging lags behind instead.
    double ease = static_cast<double>(s * edging) * -0.0031830988618379067;
    std::int64_t t2 = t - static_cast<std::int64_t>(ease);
    // t2 reaches 2^48 and b - a 2^32: the product passes 64 bits. An eased value beyond the int
    // range (an edging far above 100 overshoots by that many times the span) stops at its end.
    __int128 p = static_cast<__int128>(a) * 65536 + static_cast<__int128>(t2) * (std::int64_t{b} - a);
    // Halves round away from zero: 0.5 gives 1 and -0.5 gives -1.
    __int128 r = (p - (p < 0 ? 1 : 0) + 32768) >> 16;
    if (r > INT32_MAX)
        return INT32_MAX;
    if (r < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

bool CDrawStateTween::StepForward()
{
    if (frame < length) {
        ++frame;
        Recompute();
        return false;
    }
    // IsAtEnd compares whole states, so the whole end state is copied and not just the fields
    // Recompute writes.
    output = end;
    return true;
}

bool CDrawStateTween::StepBackward()
{
    if (frame > 0) {
        --frame;
        Recompute();
        return false;
    }
    output = start;
    return true;
}

void CDrawStateTween::Rewind(bool toEnd)
{
    if (toEnd) {
        frame = length;
        output = end;
    } else {
        frame = 0;
        output = start;
    }
}

void CDrawStateTween::Recompute()
{
    output.x = Interpolate(start.x, end.x);
    output.y = Interpolate(start.y, end.y);
    output.alpha = Interpolate(start.alpha, end.alpha);
    output.width = Interpolate(start.width, end.width);
    output.height = Interpolate(start.height, end.height);
    output.angle = Interpolate(start.angle, end.angle);
}

std::int32_t CircleX(std::int32_t angle, std::int32_t radius)
{
    return static_cast<std::int32_t>((std::int64_t{orvascoEngine::CosTable(angle)} * radius + 32768) >> 16);
}

std::int32_t CircleY(std::int32_t angle, std::int32_t radius)
{
    return static_cast<std::int32_t>((std::int64_t{orvascoEngine::SinTable(angle)} * radius + 32768) >> 16);
}

void CValueTween::PlaceOnCircle()
{
    output.x = CircleX(current, radius) + centerX;
    output.y = CircleY(current, radius) + centerY;
}

bool CValueTween::StepForward()
{
    if (frame < length) {
        ++frame;
        Recompute();
        PlaceOnCircle();
        return false;
    }
    // The last counted frame already put the output at the end angle, because the easing is zero
    // there.
    current = endValue;
    // A tween without frames (a definition may give 0 or less) was never stepped onto its end.
    if (length <= 0)
        PlaceOnCircle();
    return true;
}

bool CValueTween::StepBackward()
{
    if (frame > 0) {
        --frame;
        Recompute();
        PlaceOnCircle();
        return false;
    }
    current = startValue;
    return true;
}

void CValueTween::Rewind(bool toEnd)
{
    frame = 0;
    current = toEnd ? endValue : startValue;
    PlaceOnCircle();
}

} // namespace VDR
