// Small helpers of the story files: where the continue file lives and the reader of tables
// indexed by line number (item names, dictionary texts).
#pragma once

#include <map>
#include <string>

namespace VDR {

// "savedata\data4.con": the continue file that a map writes when the player interrupts it.
void ContinueFilePath(std::string* out);

// Fills table with the lines of the text file at path: line n (from 0, empty lines counted) is
// stored under key n, replacing what the table held there; other keys stay. Lines end in LF or
// CR LF; a last line without its end counts, a file ending with a line end has no empty line
// after it. Returns 0, or the data file's read result when the file cannot be read (the table
// is then unchanged).
int LoadLineTable(std::map<int, std::string>* table, const std::string& path);

} // namespace VDR
