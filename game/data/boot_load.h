// The boot load: every database named in the key table, read once in a fixed order (name
// lists before the definition files that use their keys), with no window or scene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/text_util.h"

namespace VDR {

class CFaceTable;
class CCharaDatabase;
class CScenarioTable;

// The root's databases that the load fills; a null target skips its load (reported).
struct CBootTargets {
    CFaceTable* faces = nullptr;
    CCharaDatabase* characters = nullptr;
    CScenarioTable* scenarios = nullptr;
};

// The readers that other parts of the game provide. Each returns 0 when its file was read
// and its parse (if any) reached the end, or its failure code.
struct CBootReaders {
    // One name per line, each under its line index (the sound-effect name loader).
    std::function<int(orvascoEngine::CNameTable* table, const std::string& path)> nameList;
    // Line n under key n (the story files' line-table loader).
    std::function<int(std::map<int, std::string>* table, const std::string& path)> lineTable;
    // The loads of the weapon table and of the skill, spirit and item registries, each bound
    // to its own target by whoever owns it.
    std::function<int(const std::string& path)> weapons;
    std::function<int(const std::string& path)> skills;
    std::function<int(const std::string& path)> spirits;
    std::function<int(const std::string& path)> items;
};

// One load that did not complete.
struct CBootFailure {
    enum Kind { kMissingKey, kUnreadable, kStoppedParse, kNoReader };
    int order = 0;  // 1..12, the load's place in the order
    std::string key;
    Kind kind = kMissingKey;
    int code = 0;   // the reader's result
};

// The key table's value for a key; empty when the key is absent.
using KeyLookup = std::function<std::string(const std::string& key)>;

// The boot keys in load order.
inline constexpr const char* kBootKeys[12] = {"FACE_MAP", "CHARA_ID",   "WEAPON_ID", "FLAG_ID",
                                              "SCENARIO", "CHARA_INIT", "CHARA_GROWTH", "WEAPON_INIT",
                                              "ABILITY",  "SPIRIT",     "ITEM_NAME", "ITEM"};

// Runs every load in order into the targets and the global name tables and returns what
// failed (missing key, unreadable file, stopped parse, no reader); every later load still
// runs, so the caller decides what to do with a partial load. A missing key is read as the
// empty path, so its reader runs all the same. Each failure is also logged.
std::vector<CBootFailure> LoadGameData(const KeyLookup& keys, const CBootTargets& targets, const CBootReaders& readers);

} // namespace VDR
