/*
 * Connects displays with the planes that belong to them through a list of plain pointers. A
 * display walks that list to restore its planes, or to detach them when it is destroyed. Which
 * display is current is kept per thread, in one map.
 */
#include "engine/draw/planes/plane_display.h"

#include <algorithm>

#include "engine/draw/blend_tables.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/runtime/per_thread_map.h"

namespace orvascoEngine {

CPlaneDisplayBase::~CPlaneDisplayBase()
{
    for (CFastPlane* plane : m_planes)
        plane->ForgetDisplay(this);
}

void CPlaneDisplayBase::RemovePlane(CFastPlane* plane)
{
    // A plane that is not listed is ignored; one added twice keeps its later entry.
    auto it = std::find(m_planes.begin(), m_planes.end(), plane);
    if (it != m_planes.end())
        m_planes.erase(it);
}

int CPlaneDisplayBase::RestoreAll()
{
    int result = 0;
    // Restore leaves the list alone, so walking it is safe.
    for (CFastPlane* plane : m_planes)
        result |= plane->Restore();
    // One failing plane does not stop the rest. Results of 1 and 2 merge into 3, so only zero
    // against nonzero is meaningful.
    return result;
}

CFixedPlaneDisplay::CFixedPlaneDisplay(SurfaceType type, int width, int height)
    : m_type(type), m_width(width), m_height(height)
{
    EnsureWeightTables();
}

int CFixedPlaneDisplay::ChangeDisplay(SurfaceType type, int width, int height)
{
    // Set before RestoreAll, so a plane asking during its Restore gets the new values.
    m_type = type;
    m_width = width;
    m_height = height;
    return RestoreAll();
}

namespace {
CPerThreadMap<IPlaneDisplay*>& Displays()
{
    static CPerThreadMap<IPlaneDisplay*> map;
    return map;
}
} // namespace

bool CFastDrawRegistry::IsAbsent() { return !Displays().Has(); }

IPlaneDisplay* CFastDrawRegistry::GetCurrent() { return Displays().Get(); }

void CFastDrawRegistry::SetCurrent(IPlaneDisplay* display) { Displays().Set(display); }

} // namespace orvascoEngine
