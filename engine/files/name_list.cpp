/*
 * Fills a name table from a text list, one entry a line, numbered by the line's index from 0. Each
 * line goes first to the encoding check, then to a map of the names already met, and last to the
 * table, so messages about a line are logged before its name is added. Neither check changes the
 * line or stops the load.
 */
#include "engine/files/name_list.h"

#include <cstddef>
#include <map>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"

namespace orvascoEngine {

namespace {

// The words of a UTF-8 name shown in its message: enough to find the line by.
constexpr std::size_t kMaxShownCharacters = 16;

} // namespace

void CListEncodingCheck::Line(int index, const std::string& line)
{
    // Every later line of the file is read the same way.
    if (m_said)
        return;
    // A line shorter than three bytes compares unequal here, so an empty first line passes.
    if (index == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_said = true;
        CErrorLog::Instance().Out("name list \"%s\", line 1, column 1: a UTF-8 byte-order mark: the file is not "
                                  "Shift-JIS; %s",
                                  m_path.c_str(), m_markEffect);
        return;
    }
    const std::size_t at = FindUtf8NotCp932(line);
    if (at == std::string::npos)
        return;
    m_said = true;
    CErrorLog::Instance().Out("name list \"%s\", line %d, column %zu: \"%s\" is UTF-8, not Shift-JIS; the file is read "
                              "as Shift-JIS and its names show as other characters",
                              m_path.c_str(), index + 1, at + 1, Utf8WordAsSjis(line, at, kMaxShownCharacters).c_str());
}

int LoadNameList(CNameTable* table, const std::string& path)
{
    CDataFile file;
    file.SetSizeLimit(kMaxTextFileBytes);
    const int result = file.Read(path);
    std::string line;
    // The line each name was first on.
    std::map<std::string, int> seen;
    CListEncodingCheck encoding(path, "the mark is read as part of the first name, so number 0 has no name");
    for (int index = 0; file.ReadLine(&line) == 0; ++index) {
        encoding.Line(index, line);
        const auto [first, fresh] = seen.emplace(line, index);
        if (!fresh && !line.empty())
            CErrorLog::Instance().Out("name list \"%s\", line %d: \"%s\" is listed again (first on line %d); it keeps "
                                      "number %d, and number %d has no name",
                                      path.c_str(), index + 1, line.c_str(), first->second + 1, first->second, index);
        table->Add(line, index);
    }
    file.Close();
    return result;
}

} // namespace orvascoEngine
