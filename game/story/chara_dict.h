// The two dictionaries of a cleared game: the character dictionary's entries and context, the
// sound dictionary's, the readers of both files and the paging of their texts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/gui/scene_context.h"
#include "game/map/world/map_unit.h"

namespace VDR {

class CSymbolManager;

// One <chara> block of the character dictionary file, with the unit and symbols the list
// builds for it. The entry owns its unit and its two symbol managers.
class CCharaDictEntry {
public:
    CCharaDictEntry();
    ~CCharaDictEntry();
    CCharaDictEntry(const CCharaDictEntry&) = delete;
    CCharaDictEntry& operator=(const CCharaDictEntry&) = delete;

    // Stores the id; the unit is a player's (side 0) when the id holds "PLAYER_" anywhere,
    // else an enemy's (side 1).
    void SetId(const std::string& text);

    int number = -1;
    std::string id;
    std::string name;
    std::string ruby;
    std::string origin;
    std::string ncv;
    std::string profile;
    std::string intro;
    std::string comment;
    // Where the file names the entry's character ("character dictionary file \"x\", line l,
    // column c" of its <id>), for the message of a key that gives no character.
    std::string where;
    // 1-based place in the character list; 0 until the list is built.
    int listPosition = 0;
    CMapUnit unit;
    // The character's map symbol file: its chip, its picture "DEFO" and its map clips; shared
    // by the entries that name the same file.
    std::shared_ptr<CSymbolManager> mapSymbols;
};

// The character dictionary scene's own context: the entries by number and the selected one.
class CCharaDictContext : public CSceneContext {
public:
    using EntryMap = std::map<int, std::unique_ptr<CCharaDictEntry>>;

    // A new entry numbered number becomes the current one (the one the grammar fills); it is
    // filed unless the number is filed already, and then only the first one stays.
    void AddEntry(int number);
    // The entry the grammar fills now; null before the first <no>.
    CCharaDictEntry* Current() const { return m_current; }
    CCharaDictEntry* FindEntry(int number) const;
    // Takes an entry out of the list (one that cannot be built); the selection moves on when
    // it pointed there.
    void DropEntry(int number);

    // Selects the entry filed under number (the end position when there is none).
    void Select(int number);
    // The selected entry; null when nothing is selected.
    CCharaDictEntry* Selected() const;
    // One entry forward or back, wrapping at both ends.
    void SelectNext();
    void SelectPrevious();

    // An entry drawn at random whose unit is on another side than side: draws k = random %
    // entries and walks k entries from the first, again until the side differs. Null, without
    // a draw, when no entry is on another side.
    CCharaDictEntry* PickOpponent(int side, orvascoEngine::CMtRandom& random) const;

    const EntryMap& Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    EntryMap m_entries;
    EntryMap::iterator m_selected = m_entries.end();
    // A block whose number was filed already is read into this entry and then forgotten.
    std::unique_ptr<CCharaDictEntry> m_unfiled;
    CCharaDictEntry* m_current = nullptr;
};

// One <sound> block of the sound dictionary file.
struct CSoundDictEntry {
    int number = -1;
    std::string id;
    std::string title;
    std::string composer;
    std::string use;
    std::string comment;
};

// The sound room's own context: the tracks by number and the one last played.
class CSoundDictContext : public CSceneContext {
public:
    using EntryMap = std::map<int, std::unique_ptr<CSoundDictEntry>>;

    // As CCharaDictContext::AddEntry.
    void AddEntry(int number);
    CSoundDictEntry* Current() const { return m_current; }
    CSoundDictEntry* FindEntry(int number) const;
    const EntryMap& Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }

    // The entry last played; null until the first play.
    CSoundDictEntry* selected = nullptr;

private:
    EntryMap m_entries;
    std::unique_ptr<CSoundDictEntry> m_unfiled;
    CSoundDictEntry* m_current = nullptr;
};

// Appends the pages of a dictionary text to pages: the two bytes "\" "n" end a line (found
// only where a character starts, so the trail byte 0x5C of a double-byte character is text),
// seven lines make a page, a line is never wrapped. What follows the last marker closes the
// last page; a text whose last marker ends a seventh line gets one more, empty page; an empty
// text is one empty page.
void SplitTextPages(const std::string& text, std::vector<std::string>* pages);

// The lines of a data file joined without separators; empty when it cannot be read.
std::string ReadJoinedLines(const std::string& path);

namespace Dict {

// The grammars of the two dictionary files over joined text. What was read before a fault
// stays in the context; a fault is logged with source (a file name), the line and the column
// (lineStarts: where the file's joined lines start, from ReadDefinitionText; null, the text's
// own line feeds), and so is the place of each character entry's key. True when the whole text
// matched.
bool ParseCharaDict(const std::string& text, CCharaDictContext* target, const std::string& source,
                    const std::vector<std::size_t>* lineStarts = nullptr);
bool ParseSoundDict(const std::string& text, CSoundDictContext* target, const std::string& source,
                    const std::vector<std::size_t>* lineStarts = nullptr);

} // namespace Dict

} // namespace VDR
