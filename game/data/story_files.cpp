#include "game/data/story_files.h"

#include "engine/files/data_file.h"

namespace VDR {

void ContinueFilePath(std::string* out) { *out = "savedata\\data4.con"; }

int LoadLineTable(std::map<int, std::string>* table, const std::string& path)
{
    orvascoEngine::CDataFile file;
    int r = file.Read(path);
    if (r != 0)
        return r;
    std::string line;
    for (int n = 0; file.ReadLine(&line) == 0; ++n)
        (*table)[n] = line;
    return 0;
}

} // namespace VDR
