// The one blit of every widget: a plane (or a rectangle of it) onto the destination, keyed or
// with alpha cells as the source's pixel type says, blended when alpha is below 255.
#pragma once

#include <cstdint>

#include "engine/draw/geometry.h"
#include "engine/draw/planes/plane_surface.h"

namespace VDR {

class CGuiObject;
class CTooltipArea;

// Told of every widget blit and every pointer area that runs while it is installed: the layout
// checks of the headless plays read a frame's draws through it. One at a time, on the thread
// that draws.
class IDrawWatch {
public:
    virtual ~IDrawWatch() = default;
    // who drew (null when unknown); the arguments are DrawPlane's.
    virtual void OnDraw(const CGuiObject* who, orvascoEngine::IPlaneSurface* destination,
                        orvascoEngine::IPlaneSurface* source, int x, int y, int alpha, const orvascoEngine::Size* size,
                        const orvascoEngine::Rect* rect) = 0;
    // An area whose pointer states ran in the update pass.
    virtual void OnPointerArea(const CTooltipArea& area) = 0;
    // The darkened screen under a modal panel, blended onto destination at level (0..255):
    // what was drawn before it is the screen behind the panel.
    virtual void OnBackdrop(orvascoEngine::IPlaneSurface* destination, int level)
    {
        (void)destination;
        (void)level;
    }
    // The map view's background and cells (tiles, range marks, unit tokens) are drawn onto
    // destination between a call with begin true and one with begin false: what lies under the
    // panels drawn after them is the map.
    virtual void OnMapView(orvascoEngine::IPlaneSurface* destination, bool begin)
    {
        (void)destination;
        (void)begin;
    }
};

// Installs watch (null removes it); returns the one it replaces.
IDrawWatch* SetDrawWatch(IDrawWatch* watch);
IDrawWatch* GetDrawWatch();

// Draws nothing without a destination or a source. size null: the rectangle's own size (a
// different size stretches); rect null: the whole source. who: the object drawing, for the watch.
void DrawPlane(orvascoEngine::IPlaneSurface* destination, orvascoEngine::IPlaneSurface* source, int x, int y,
               int alpha, const orvascoEngine::Size* size, const orvascoEngine::Rect* rect,
               const CGuiObject* who = nullptr);

// A plane that can be drawn from: present and not the null plane.
inline bool IsDrawable(orvascoEngine::IPlaneSurface* plane) { return plane && plane->GetPlaneKind() != 0; }

// Whether a surface type carries alpha cells.
bool HasAlphaCells(orvascoEngine::IPlaneSurface* plane);

// v * scale / 256 rounded to the nearest, halves away from 0 (the product in 64 bits).
inline std::int32_t ScaleRound(std::int64_t v, std::int64_t scale)
{
    std::int64_t p = v * scale;
    return static_cast<std::int32_t>(p < 0 ? (p - 1 + 128) >> 8 : (p + 128) >> 8);
}

} // namespace VDR
