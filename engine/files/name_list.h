// The name lists an author writes (characters, weapons, flags, music, sound effects; the item
// names and the battle backgrounds are read line by line elsewhere): one name a line, numbered by
// line from 0.
#pragma once

#include <string>

#include "engine/core/text_util.h"

namespace orvascoEngine {

// Says in the log, once for a list, that the list is not Shift-JIS: a UTF-8 byte-order mark at
// its start, or its first line of UTF-8 text. The list is read on as it is.
class CListEncodingCheck {
public:
    // markEffect: what a byte-order mark does to the list's first line, as the log says it.
    CListEncodingCheck(const std::string& path, const char* markEffect) : m_path(path), m_markEffect(markEffect) {}
    // The line of number index (from 0), as read.
    void Line(int index, const std::string& line);

private:
    std::string m_path;
    const char* m_markEffect;
    bool m_said = false;
};

// Adds each line of the list at path to table with its line's number, and returns the file's
// Read result. A name listed again keeps its first number (its later line's number gets no
// name), and a file that shows it is not Shift-JIS (a UTF-8 byte-order mark, or a name saved
// as UTF-8) is read as it is: each is said in the log, naming the list and the line.
int LoadNameList(CNameTable* table, const std::string& path);

} // namespace orvascoEngine
