// A scene controller that keeps every scene it made alive between visits (the intermission
// pages, the character dictionary).
#pragma once

#include <map>
#include <vector>

#include "game/scene/scene_director.h"

namespace VDR {

class CSceneCache : public CSceneDirector {
public:
    struct HistoryEntry {
        int type = 0;
        bool released = false;
    };

    ~CSceneCache() override;

    void Draw(CSceneContext& ctx) override;

    int TopSceneId() const override;
    orvascoEngine::ref_ptr<IGuiContainer> TopScene() const override { return m_current; }
    bool IsEmpty() const override { return m_history.empty(); }

    // Shows the cached scene of type (made on first use), with Reset, and files it in the
    // history.
    virtual void ShowScene(int type, CSceneContext& ctx);

protected:
    // Makes a scene through the factory and caches it; empty when the factory has none.
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type, CSceneContext& ctx);
    const std::map<int, orvascoEngine::ref_ptr<IGuiContainer>>& Scenes() const { return m_scenes; }

private:
    void CarryOut(int kind, int target, CSceneContext& ctx) override;

    std::vector<HistoryEntry> m_history;
    std::map<int, orvascoEngine::ref_ptr<IGuiContainer>> m_scenes;
    orvascoEngine::ref_ptr<IGuiContainer> m_current;
};

} // namespace VDR
