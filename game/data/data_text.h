// Reading a definition file for the game-data loaders: the whole file through CDataFile, its
// lines joined without separators; and the chain of files open through includes, so a file
// that includes itself (directly or through others) or a chain deeper than 16 stops there.
#pragma once

#include <string>
#include <vector>

namespace VDR {

// Reads name and joins its lines (CR LF or LF). Returns CDataFile::Read's result (0 read);
// a file that cannot be read gives an empty text.
int ReadDataText(const std::string& name, std::string* text);

class CLoadChain {
public:
    static constexpr size_t kMaxDepth = 16;

    // Enters name: false (with one error-log line naming the chain) when name is already open
    // in the chain or the chain is full.
    bool Enter(const std::string& name);
    void Leave() { m_open.pop_back(); }
    size_t Depth() const { return m_open.size(); }

private:
    std::vector<std::string> m_open;
};

// Logs a parse that stopped before the end of its text: file kind, file and offset.
void LogStoppedParse(const char* kind, const std::string& name, size_t offset, size_t size);

} // namespace VDR
