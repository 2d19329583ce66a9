#include "game/gui/symbol_manager.h"

namespace VDR {

CSymbolManager::CSymbolManager() = default;

CSymbolManager::~CSymbolManager() { Clear(); }

void CSymbolManager::LoadFileWithPrefix(const std::string& path, const std::string& prefix)
{
    {
        CIncludeScope scope(m_chain, "symbol", path);
        if (scope.Entered()) {
            std::string text;
            ReadDefinitionText(path, &text);
            if (!ParseText(text, prefix))
                LogDefinitionStop("symbol", path, m_stopOffset);
        }
    }
    m_loaded = true;
}

void CSymbolManager::Clear()
{
    m_definitions.clear();
    m_sprites.Clear();
    m_names.Clear();
    m_loaded = false;
}

const CSymbolDef* CSymbolManager::FindDef(std::int32_t id) const
{
    auto it = m_definitions.find(id);
    return it == m_definitions.end() ? nullptr : it->second.get();
}

CSymbolDef* CSymbolManager::DefineSymbol(const std::string& name, std::unique_ptr<CSymbolDef> def,
                                         std::unique_ptr<CSymbolDef>* rejected)
{
    if (m_names.Find(name) >= 0) {
        *rejected = std::move(def);
        return nullptr;
    }
    std::int32_t id = static_cast<std::int32_t>(m_names.Size());
    m_names.Add(name, id);
    CSymbolDef* filed = def.get();
    m_definitions[id] = std::move(def);
    return filed;
}

} // namespace VDR
