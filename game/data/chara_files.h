// The character file ("<chara>", one "<character" per character) and the status file
// ("<status>", the fifteen growth tables), read into the character database.
#pragma once

#include <string>

namespace VDR {

class CCharaDatabase;
class CIncludeChain;

// Read the whole file and parse it: 0, 1 the file cannot be read, 2 the parse stopped. A missing file changes nothing; a syntax error keeps what
// was read before it and is logged with the file and offset.
int LoadCharaFile(CCharaDatabase* database, const std::string& path);
int LoadStatusFile(CCharaDatabase* database, const std::string& path);

// The parse over joined text; true when the whole text matched. Includes met in the text are
// loaded within chain (a fresh chain when none is given).
bool ParseCharaText(CCharaDatabase* database, const std::string& text, CIncludeChain* chain = nullptr,
                    size_t* stop = nullptr);
bool ParseStatusText(CCharaDatabase* database, const std::string& text, size_t* stop = nullptr);

// Loads within an include chain (the include element re-enters here).
int LoadCharaFileIn(CCharaDatabase* database, const std::string& path, CIncludeChain* chain);

} // namespace VDR
