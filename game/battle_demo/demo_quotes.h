// Battle quotes: the quote file of an actor (numbered, named lists of quote slots) and the
// conditions that pick a list by the actor's HP, the other unit's character and chance.
//
//   <?xml version="1.0"?>
//   <demo_msg>
//     <msglist name="ATTACK_1" size="2" cond="0">
//       <msg side="LEFT" chara="HERO" face="ANGRY" mask="false">Stand aside!</msg>
//     </msglist>
//   </demo_msg>
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/text_util.h"

namespace VDR {

class CSceneContext;

struct CDemoQuote {
    // 0 left, 1 right.
    std::int32_t side = 0;
    // The face set of the speaker, -1 for an unknown key.
    std::int32_t faceNumber = -1;
    // The expression within that face, -1 when the face lacks the name.
    std::int32_t expression = -1;
    std::string text;
    // Shown without the speaker's name plate.
    bool mask = false;
};

class CDemoQuoteList {
public:
    // The largest size a list may declare.
    static constexpr int kMaxSize = 256;

    int Size() const { return static_cast<int>(m_slots.size()); }
    // The quote of a slot; null for an empty slot or one outside the list.
    const CDemoQuote* Get(int slot) const;

    // Used by the reader.
    void Resize(int size) { m_slots.resize(static_cast<size_t>(size)); }
    // Puts the quote into the slot; false (quote dropped) for a slot outside the list.
    bool Put(int slot, std::unique_ptr<CDemoQuote> quote);
    // The name the file gave the list, for messages.
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

private:
    std::string m_name;
    std::vector<std::unique_ptr<CDemoQuote>> m_slots;
};

class CDemoQuoteSet {
public:
    // The list of a number; null when there is none.
    const CDemoQuoteList* Find(std::int32_t number) const;
    // The number of a list name, -1 when absent.
    std::int32_t FindNumber(const std::string& name) const { return m_names.Find(name); }
    std::int32_t ListCount() const { return static_cast<std::int32_t>(m_lists.size()); }

    // Used by the reader: a new empty list under number (kept out, and null returned, when the
    // number is taken) and its name (a name already there keeps its first number).
    CDemoQuoteList* AddList(std::int32_t number, const std::string& name);
    // The number the next file's first list takes: after every list already held.
    std::int32_t NextNumber() const { return m_lists.empty() ? 0 : m_lists.rbegin()->first + 1; }

private:
    std::map<std::int32_t, std::unique_ptr<CDemoQuoteList>> m_lists;
    orvascoEngine::CNameTable m_names;
};

// Condition types of "type=": "HP", "CHARA", "RANDOM".
inline constexpr int kDemoCondHp = 0;
inline constexpr int kDemoCondChara = 1;
inline constexpr int kDemoCondRandom = 2;

struct CDemoQuoteCondition {
    std::int32_t type = kDemoCondRandom;
    // HP percentage, character id or percentage, by type.
    std::int32_t value = 100;
    // Chance in percent that a holding condition is taken.
    std::int32_t rand = 100;
    std::int32_t listNumber = -1;
};

class CDemoQuoteCondList {
public:
    // Draws two rolls of the shared generator (always, in this order), then gives the list
    // number of the first condition that holds; -1 when none does. otherChara -1: no other unit.
    std::int32_t Choose(std::int32_t hpPercent, std::int32_t otherChara, CSceneContext& ctx) const;

    std::vector<CDemoQuoteCondition> conditions;
};

// The HP percentage a unit has left after damage: (current HP - damage) x 100 / HP value,
// truncated; 0 for an HP value of 0 or below; kept within int range.
std::int32_t DemoHpPercent(std::int64_t currentHp, std::int64_t damage, std::int64_t hpValue);

// Reads a quote file into the set (the face keys and expressions are looked up through the
// context's game data). An unreadable file or a stopped parse is logged; the file's first list
// takes the number after those already in the set.
void LoadDemoQuoteFile(CDemoQuoteSet& set, const std::string& name, CSceneContext& ctx);
// The quote grammar over text (up to its first 0 byte); true when it read up to its closing
// tag (text after it is not looked at). The place where it stopped goes to *stop when given.
// file and lineStarts (of the joined text) place the messages of a face key that no table
// holds and of a refused list.
bool ParseDemoQuoteText(CDemoQuoteSet& set, const std::string& text, CSceneContext& ctx, std::size_t* stop,
                        const std::string& file = {}, const std::vector<std::size_t>* lineStarts = nullptr);

} // namespace VDR
