// What a screen asks of the game root and of the controller that runs it, kept for the test
// to assert: the quit asked for, the tooltips put up and taken down; the scenes called (and
// whether the caller is kept), returned from, jumped to and left.
#pragma once

#include <string>
#include <vector>

#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"

namespace VDR::test {

class CRecordingRoot : public IGameRoot {
public:
    void RequestQuit() override { ++quits; }
    void ShowTip(CTooltipArea* area, CSceneContext&) override { tips.push_back(area); }
    void HideTip() override { ++hides; }
    IFaceSource* GetFaceTable() override { return nullptr; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }

    int quits = 0;
    std::vector<CTooltipArea*> tips;
    int hides = 0;
};

class CRecordingRequests : public ISceneRequests {
public:
    void CallScene(int type, bool keep) override
    {
        log.push_back("call " + std::to_string(type) + (keep ? " keep" : ""));
        calls.push_back(type);
    }
    void ReturnScene() override
    {
        log.push_back("return");
        ++returns;
    }
    void JumpScene(int type) override
    {
        log.push_back("jump " + std::to_string(type));
        jumps.push_back(type);
    }
    void ExitScenes() override
    {
        log.push_back("exit");
        ++exits;
    }

    std::vector<std::string> log;
    std::vector<int> calls;
    std::vector<int> jumps;
    int returns = 0;
    int exits = 0;
};

} // namespace VDR::test
