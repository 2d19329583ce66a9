// The pictures of a screen the player may open next, asked of the picture store's worker by the
// screen he is on: the next screen's set-up then takes decoded pixels instead of reading and
// converting its full-screen pictures on the game thread. The files are those the next screen's
// definitions name for the object it builds, read once per process.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CScreenPicturesAhead {
public:
    // The process's lists (a screen asks for the next one's pictures now and then).
    static CScreenPicturesAhead& Instance();

    CScreenPicturesAhead();

    // Reads which pictures the object of definition name in the definition file shows, unless
    // read already: how many there are. Reading costs a parse of the file; a screen does it in
    // a frame with time to spare, so that Ask later costs only the asks.
    std::size_t Read(const std::string& file, const std::string& name);
    // Asks the worker for those pictures (reading them first when Read was not called): how
    // many were asked. They are held as the store holds any picture asked for ahead of its
    // screen: at most the store's limit, the oldest let go for newer asks, so only the first
    // the object meets (its own backgrounds before its panels' parts) are asked. A screen that
    // never comes leaves them to be let go that way.
    std::size_t Ask(const std::string& file, const std::string& name);
    const std::vector<std::string>& PicturesOf(const std::string& file, const std::string& name);
    // Posts the reading of that list into work as one step, for a screen that has frames to
    // spare before its player can open the next one (its fade-in): the step reads nothing when
    // the list is read by then. Nothing is posted for an empty file name; true when posted.
    bool PostRead(orvascoEngine::CFrameWorkQueue& work, const std::string& file, const std::string& name);
    // Whether the list of that object is read already (Read and Ask then read no file).
    bool Knows(const std::string& file, const std::string& name) const;
    // Forgets every list read, so that the next Read or Ask reads its file again (a game run
    // again in the same process, from a folder whose files may differ).
    void Forget() { m_pictures.clear(); }

private:
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_pictures;
};

} // namespace VDR
