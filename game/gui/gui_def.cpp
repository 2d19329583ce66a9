#include "game/gui/gui_def.h"

#include "engine/core/error_log.h"

namespace VDR {

// The records go before the symbol manager they name.
CGuiDef::~CGuiDef() { m_definitions.clear(); }

void CGuiDef::LoadFile(const std::string& name)
{
    // A file read into this set already would only file records that its names keep.
    CIncludeScope scope(m_chain, "GUI definition", name, "");
    if (!scope.Entered())
        return;
    std::string text;
    std::vector<std::size_t> lineStarts;
    // An unreadable file defines nothing.
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("GUI definition file \"%s\" cannot be read%s", name.c_str(),
                                                 scope.IncludedAt().c_str());
        scope.Unread();
        return;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!Parse(text, &stop))
        LogDefinitionStop("GUI definition", name, lineStarts, watch.Stop(stop));
}

bool CGuiDef::Insert(const std::string& name, std::unique_ptr<CGuiDefNode>& record)
{
    if (m_definitions.count(name))
        return false;
    m_definitions.emplace(name, std::move(record));
    return true;
}

CGuiDefNode* CGuiDef::Find(const std::string& name) const
{
    auto it = m_definitions.find(name);
    return it == m_definitions.end() ? nullptr : it->second.get();
}

} // namespace VDR
