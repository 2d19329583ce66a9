#include "game/data/ability_effect.h"

namespace VDR {

CAbilityRegistry::CAbilityRegistry() = default;

CAbilityRegistry::~CAbilityRegistry()
{
    m_look.reset();
}

void CAbilityRegistry::LoadIcons(const std::string& path)
{
    if (m_look)
        m_look->LoadFile(path);
}

const std::string* CAbilityRegistry::KeyOf(int id) const
{
    if (id < 0)
        return nullptr;
    const CAbilityEffect* effect = Find(id);
    return effect ? &effect->GetKey() : nullptr;
}

const CAbilityEffect* CAbilityRegistry::Find(int id) const
{
    auto it = m_effects.find(id);
    return it == m_effects.end() ? nullptr : it->second.get();
}

void CAbilityRegistry::File(int id, std::unique_ptr<CAbilityEffect> effect)
{
    m_effects[id] = std::move(effect);
}

int CAbilityRegistry::GetLevelValue(int id, int level) const
{
    const CAbilityEffect* effect = Find(id);
    return effect ? effect->GetLevelValue(level) : 0;
}

int CAbilityRegistry::GetLevelValue2(int id, int level) const
{
    const CAbilityEffect* effect = Find(id);
    return effect ? effect->GetLevelValue2(level) : 0;
}

void CAbilityRegistry::ApplyToStatus(CUnitStatus* status, int value, int id) const
{
    if (const CAbilityEffect* effect = Find(id))
        effect->ApplyToStatus(status, value);
}

void CAbilityRegistry::ApplyToUnit(CMapUnit* unit, int value, int id) const
{
    const CAbilityEffect* effect = Find(id);
    if (effect && m_unitHooks)
        m_unitHooks->ApplyToUnit(*effect, id, unit, value);
    else if (effect)
        effect->ApplyToUnit(unit, value);
}

void CAbilityRegistry::RemoveFromStatus(CUnitStatus* status, int value, int id) const
{
    if (const CAbilityEffect* effect = Find(id))
        effect->RemoveFromStatus(status, value);
}

void CAbilityRegistry::ApplyToWeapon(CWeapon* weapon, int value, int id) const
{
    if (const CAbilityEffect* effect = Find(id))
        effect->ApplyToWeapon(weapon, value);
}

bool CAbilityRegistry::RollTrigger(CMapUnit* unit, CMapUnit* opponent, int value, CSlgWorld* world,
                                   int id) const
{
    const CAbilityEffect* effect = Find(id);
    if (effect && m_unitHooks)
        return m_unitHooks->RollTrigger(*effect, id, unit, opponent, value, world);
    return effect && effect->RollTrigger(unit, opponent, value, world);
}

bool CAbilityRegistry::CanActivate(CMapUnit* unit, int value, CSlgWorld* world, int id) const
{
    const CAbilityEffect* effect = Find(id);
    if (effect && m_unitHooks)
        return m_unitHooks->CanActivate(*effect, id, unit, value, world);
    return effect && effect->CanActivate(unit, value, world);
}

bool CAbilityRegistry::CanTarget(CMapUnit* unit, int value, CSlgWorld* world, int id) const
{
    const CAbilityEffect* effect = Find(id);
    if (effect && m_unitHooks)
        return m_unitHooks->CanTarget(*effect, id, unit, value, world);
    return effect && effect->CanTarget(unit, value, world);
}

void CAbilityRegistry::Use(CMapUnit* unit, int value, CSlgWorld* world, int id) const
{
    const CAbilityEffect* effect = Find(id);
    if (effect && m_unitHooks)
        m_unitHooks->Use(*effect, id, unit, value, world);
    else if (effect)
        effect->Use(unit, value, world);
}

} // namespace VDR
