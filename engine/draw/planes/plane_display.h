// What a plane needs of the display it belongs to: the display's pixel layout and size, and the
// list of live planes that the display rebuilds after a display change. The display device
// implements it; tests and tools use CFixedPlaneDisplay.
//
// Use: CFastDrawRegistry::SetCurrent(display) makes a display the calling thread's; planes made
// without an owner use that one. Planes add themselves to their display's live list when they
// get memory and leave it on Release.
#pragma once

#include <vector>

#include "engine/draw/surface_type.h"

namespace orvascoEngine {

class CFastPlane;

class IPlaneDisplay {
public:
    virtual ~IPlaneDisplay() = default;
    // The primary plane's layout; 0 when there is none yet.
    virtual SurfaceType GetDisplayType() = 0;
    virtual void GetDisplaySize(int* width, int* height) = 0;
    // Appends a plane to the live list.
    virtual void AddPlane(CFastPlane* plane) = 0;
    // Removes the first occurrence of a plane from the live list.
    virtual void RemovePlane(CFastPlane* plane) = 0;
};

// The live list shared by every display: planes in creation order. A display that goes
// before its planes tells them, so that a plane released later touches nothing of it.
class CPlaneDisplayBase : public IPlaneDisplay {
public:
    CPlaneDisplayBase() = default;
    CPlaneDisplayBase(const CPlaneDisplayBase&) = delete;
    CPlaneDisplayBase& operator=(const CPlaneDisplayBase&) = delete;
    ~CPlaneDisplayBase() override;
    void AddPlane(CFastPlane* plane) override { m_planes.push_back(plane); }
    void RemovePlane(CFastPlane* plane) override;
    const std::vector<CFastPlane*>& GetLivePlanes() const { return m_planes; }
    // Restores every live plane in list order (after a display change); the or of the results.
    int RestoreAll();

private:
    std::vector<CFastPlane*> m_planes;
};

// A display without a screen: a layout and a size that the owner sets.
class CFixedPlaneDisplay : public CPlaneDisplayBase {
public:
    // Builds the weighting tables, as every display does before the first blit.
    CFixedPlaneDisplay(SurfaceType type, int width, int height);
    SurfaceType GetDisplayType() override { return m_type; }
    void GetDisplaySize(int* width, int* height) override
    {
        *width = m_width;
        *height = m_height;
    }
    // Changes the layout (and size), then restores every live plane, as a display change does.
    int ChangeDisplay(SurfaceType type, int width, int height);

private:
    SurfaceType m_type;
    int m_width;
    int m_height;
};

// The calling thread's display (not owned), one per thread.
class CFastDrawRegistry {
public:
    static bool IsAbsent();
    // Null when the thread has none.
    static IPlaneDisplay* GetCurrent();
    static void SetCurrent(IPlaneDisplay* display);
};

} // namespace orvascoEngine
