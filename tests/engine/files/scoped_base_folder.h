// The game's folder (the base folder every data name is read from) for a test's own fixtures.
// Names leading outside that folder are refused, so a test whose files live in a folder of
// their own makes that folder the game's folder while it reads or writes them.
#pragma once

#include <string>

#include "engine/files/data_file.h"

namespace vdr_test {

// Makes folder the base folder while it lives and then puts back the one before.
class ScopedBaseFolder {
public:
    explicit ScopedBaseFolder(const std::string& folder) : m_previous(orvascoEngine::GetBaseFolder())
    {
        orvascoEngine::SetBaseFolder(folder);
    }
    ~ScopedBaseFolder() { orvascoEngine::SetBaseFolder(m_previous); }
    ScopedBaseFolder(const ScopedBaseFolder&) = delete;
    ScopedBaseFolder& operator=(const ScopedBaseFolder&) = delete;

private:
    std::string m_previous;
};

} // namespace vdr_test
