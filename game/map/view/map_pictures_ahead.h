// The pictures of the map's panels and effects, asked of the picture store's worker by the scene
// before a map: the map's set-up frame then copies decoded pixels instead of reading ten files on
// the game thread. The files are those the map's definitions name, read once per process.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VDR {

class CMapPicturesAhead {
public:
    // The process's asks (one map is set up at a time).
    static CMapPicturesAhead& Instance();

    CMapPicturesAhead();
    ~CMapPicturesAhead();

    // Asks the worker for every picture of the panel definitions and the effect symbols (the
    // files the map reads them from): how many were asked. Each stays in the store until a plane
    // takes it, the map takes the rest over (HandOver) or LetGo lets it go.
    std::size_t Ask(const std::string& panels, const std::string& effects);
    // The map is set up: its plane caches have taken over what is still held.
    void HandOver() { m_asked.clear(); }
    // The map does not come: what was asked and not taken leaves the store.
    void LetGo();
    const std::vector<std::string>& Asked() const { return m_asked; }

private:
    // The picture files of a pair of definition files, in the order the map asks for them.
    const std::vector<std::string>& PicturesOf(const std::string& panels, const std::string& effects);

    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_pictures;
    std::vector<std::string> m_asked;
};

} // namespace VDR
