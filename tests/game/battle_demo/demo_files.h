// In-memory data files for the battle animation tests: each registered text is readable by
// name for the life of the holder.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/files/data_file.h"

namespace VDR::test {

class CMemoryFiles {
public:
    CMemoryFiles() = default;
    CMemoryFiles(const CMemoryFiles&) = delete;
    CMemoryFiles& operator=(const CMemoryFiles&) = delete;
    ~CMemoryFiles()
    {
        for (const std::string& name : m_names)
            orvascoEngine::UnregisterMemoryFile(name);
    }

    // The name under which text is read.
    std::string Add(const std::string& text)
    {
        m_texts.push_back(text);
        const std::string& kept = m_texts.back();
        m_names.push_back(orvascoEngine::RegisterMemoryFile(kept.data(), static_cast<std::uint32_t>(kept.size())));
        return m_names.back();
    }

private:
    // A list: the registered buffers never move.
    std::list<std::string> m_texts;
    std::list<std::string> m_names;
};

// A symbol file with one DEMO movie clip per name, each with one keyframe of the given length.
inline std::string DemoClipSymbols(std::initializer_list<const char*> names, int frames = 2)
{
    std::string body;
    for (const char* name : names)
        body += std::string("<movieclip name=\"") + name + "\" type=\"DEMO\"><layer><keyframe><no/><change value=\"" +
                std::to_string(frames) + "\"/></keyframe></layer></movieclip>";
    return "<symbol>" + body + "</symbol>";
}

} // namespace VDR::test
