// A symbol manager whose graphics record where they are drawn, and helpers to run frames.
#pragma once

#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"

namespace VDR::test {

struct DrawRecord {
    int sprite; // slot 0 of the graphic symbol
    CDrawState world;
};

// Draws nothing; records its sprite id and world state.
class DrawProbe : public CDrawObject {
public:
    DrawProbe(std::vector<DrawRecord>* log, int sprite) : m_log(log), m_sprite(sprite) {}
    void Draw(CSceneContext&) override
    {
        CDrawState s;
        GetDrawState(s, true);
        m_log->push_back({m_sprite, s});
    }
    void GetSize(int& w, int& h) const override
    {
        w = 10 + m_sprite;
        h = 20 + m_sprite;
    }

private:
    std::vector<DrawRecord>* m_log;
    int m_sprite;
};

class ProbeManager : public CSymbolManager {
public:
    CGuiObject* CreateGraphic(const CSymbolDef& def) override { return new DrawProbe(&drawn, def.slots[0]); }
    std::vector<DrawRecord> drawn;
};

// Graphics "G0" .. "G<n-1>" whose sprite slot holds their number (no sprite table needed:
// the slots are set after parsing).
inline std::string Graphics(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "<graphic name=\"G" + std::to_string(i) + "\"><sprite name=\"none\"/></graphic>";
    return out;
}

inline void NumberGraphics(CSymbolManager& m, int n)
{
    for (int i = 0; i < n; ++i)
        const_cast<CSymbolDef*>(m.FindDef(m.FindSymbolId("G" + std::to_string(i))))->slots[0] = i;
}

inline std::string Keyframe(const std::string& symbol, int length = 1, const std::string& draw = "")
{
    return "<keyframe><symbol name=\"" + symbol + "\"/><change value=\"" + std::to_string(length) + "\"/>" + draw +
           "</keyframe>";
}

inline std::string Draw(int x, int y)
{
    return "<draw x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>";
}

// One frame: the update pass, then the draw pass; returns the sprites drawn.
inline std::vector<int> Frame(CGuiObject& obj, CSceneContext& ctx, std::vector<DrawRecord>& log)
{
    log.clear();
    ctx.isUpdatePass = true;
    obj.Process(ctx);
    ctx.isUpdatePass = false;
    obj.Process(ctx);
    std::vector<int> sprites;
    for (const DrawRecord& r : log)
        sprites.push_back(r.sprite);
    return sprites;
}

} // namespace VDR::test
