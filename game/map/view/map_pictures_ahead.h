// The pictures of the map's panels and effects, asked of the picture store's worker by the scene
// before a map: the map's set-up frame then copies decoded pixels instead of reading ten files on
// the game thread. The files are those the map's definitions name, read once per process.
//
// Reading the definitions takes several milliseconds of the game thread, and they cannot be read
// on a worker (the grammars share their definitions between threads unguarded). A scene that has
// frames to spare before the map (an adventure) posts the asks instead: each definition file is
// then read as a step of frame work, one a frame, in the frames after the one that posted them
// that still have time to spare (RunFrameWork, called by the game root at each frame's end), and
// its pictures are asked for as soon as it is read. The panel definitions read so are kept for
// the map, which takes them whole (TakeDefinitions) instead of reading the file again in its
// set-up frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CGuiDef;

class CMapPicturesAhead {
public:
    // A step only starts in a frame that has used less than this so far (by the work clock).
    static constexpr std::uint32_t kFrameBudgetMs = 8;

    // The process's asks (one map is set up at a time).
    static CMapPicturesAhead& Instance();

    CMapPicturesAhead();
    ~CMapPicturesAhead();

    // Asks the worker for every picture of the panel definitions and the effect symbols (the
    // files the map reads them from) now: how many were asked. Each stays in the store until a
    // plane takes it, the map takes the rest over (HandOver) or LetGo lets it go. Steps posted
    // and not yet run are dropped first.
    std::size_t Ask(const std::string& panels, const std::string& effects);
    // The same asks as frame work: nothing is read or asked in this frame. The panel
    // definitions are read again for the map even when their pictures are known, and kept.
    void Post(const std::string& panels, const std::string& effects);
    // The panel definitions the posted steps read from the file panels, handed over whole (once);
    // null when none were read, or were read from another file. Asks, a new post, HandOver and
    // LetGo let them go.
    std::unique_ptr<CGuiDef> TakeDefinitions(const std::string& panels);
    // At a frame's end: runs the next posted step when the frame that began at frameStartMs (by
    // the work clock) is still within kFrameBudgetMs, unless the steps were posted in this frame.
    void RunFrameWork(std::uint32_t frameStartMs);
    // Posted steps not yet run.
    int Waiting() const { return m_work.Waiting(); }
    // The map is set up: its plane caches have taken over what is still held, and load what was
    // not asked for yet themselves.
    void HandOver();
    // The map does not come: what was asked and not taken leaves the store, and nothing more is
    // asked.
    void LetGo();
    const std::vector<std::string>& Asked() const { return m_asked; }

private:
    // The picture files of a pair of definition files, in the order the map asks for them.
    const std::vector<std::string>& PicturesOf(const std::string& panels, const std::string& effects);
    // Asks the worker for paths: how many were asked.
    std::size_t AskFor(const std::vector<std::string>& paths);

    // Lets the panel definitions read ahead go.
    void DropDefinitions();

    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_pictures;
    // The panel definitions read by a posted step, and the file they were read from.
    std::unique_ptr<CGuiDef> m_definitions;
    std::string m_definitionsFile;
    std::vector<std::string> m_asked;
    orvascoEngine::CFrameWorkQueue m_work;
    bool m_postedThisFrame = false;
};

} // namespace VDR
