// The character file ("<chara>", one "<character" per character) and the status file
// ("<status>", the fifteen growth tables), read into the character database.
#pragma once

#include <string>

namespace VDR {

class CCharaDatabase;
class CLoadChain;

// Read the whole file and parse it. A missing file changes nothing; a syntax error keeps what
// was read before it and is logged with the file and offset.
void LoadCharaFile(CCharaDatabase* database, const std::string& path);
void LoadStatusFile(CCharaDatabase* database, const std::string& path);

// The parse over joined text; true when the whole text matched. Includes met in the text are
// loaded within chain (a fresh chain when none is given).
bool ParseCharaText(CCharaDatabase* database, const std::string& text, CLoadChain* chain = nullptr,
                    size_t* stop = nullptr);
bool ParseStatusText(CCharaDatabase* database, const std::string& text, size_t* stop = nullptr);

// Loads within an include chain (the include element re-enters here).
void LoadCharaFileIn(CCharaDatabase* database, const std::string& path, CLoadChain* chain);

} // namespace VDR
