// The name lists an author writes (characters, weapons, flags, music, sound effects): one name
// a line, numbered by line from 0.
#pragma once

#include <string>

#include "engine/core/text_util.h"

namespace orvascoEngine {

// Adds each line of the list at path to table with its line's number, and returns the file's
// Read result. A name listed again keeps its first number (its later line's number gets no
// name), and a file that shows it is not Shift-JIS (a UTF-8 byte-order mark, or a name saved
// as UTF-8) is read as it is: each is said in the log, naming the list and the line.
int LoadNameList(CNameTable* table, const std::string& path);

} // namespace orvascoEngine
