// The backgrounds of an adventure scene: the pictures and place names that background files
// list under keys. Keys are numbered once per run of the program in the global background name
// table, so compiled scripts carry numbers that every later scene's table understands.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/frame_work_queue.h"
#include "game/defs/sprite_db.h"

namespace VDR {

class CGraphicObject;
class CTextObject;

struct CBackEntry {
    int spriteId = -1;
    std::string placeName;
};

class CBackTable {
public:
    // Gives picture the entry's sprite (nothing for sprite id -1) and text the place name; the
    // caller re-renders the text. A number without an entry changes neither. False then.
    bool Show(CGraphicObject* picture, CTextObject* placeText, int number);
    // Has the picture of the number's entry decoded ahead, off the game thread, for its Show
    // to take: true when asked (not for a number without an entry or whose plane is loaded).
    bool Prepare(int number);

    // The script's background commands, in the order they are compiled: what Show is likely
    // to be asked for next. The first kPreparedAhead are prepared as they are met, so their
    // decoding begins while the rest of the script compiles.
    void NoteScriptBack(int number);
    // Prepares the next kPreparedAhead backgrounds of the script after the one shown (from the
    // script's first for -1).
    void PrepareAfter(int shown);
    static constexpr std::size_t kPreparedAhead = 2;
    // The queue the asks of NoteScriptBack and PrepareAfter go into from now on, as steps run at
    // once (not owned; null: they are made directly).
    void PostInto(orvascoEngine::CFrameWorkQueue* work) { m_work = work; }

    const CBackEntry* Find(int number) const;
    std::map<int, CBackEntry>& Entries() { return m_entries; }
    CSpriteDb& Sprites() { return m_sprites; }

private:
    std::map<int, CBackEntry> m_entries;
    CSpriteDb m_sprites;
    std::vector<int> m_scriptOrder;
    // Where in the script order the next background is looked for.
    std::size_t m_scriptCursor = 0;
    orvascoEngine::CFrameWorkQueue* m_work = nullptr;
};

// The number of a background key; a key seen for the first time gets the next unused number.
int RegisterBackKey(const std::string& key);

// Reads a background file into table. A file that cannot be read adds nothing; a syntax error
// ends the reading (logged) and keeps what was read. Returns 0 when the whole file was read.
int LoadBackFile(CBackTable* table, const std::string& path);
// The grammar alone, on a joined text; *stop receives where the match ended.
bool ParseBackText(CBackTable* table, const std::string& text, std::size_t* stop);

} // namespace VDR
