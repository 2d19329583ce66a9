// Fuzzes the weapon grammar with untrusted text. Include elements name files that do not
// exist, so the parse never leaves the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/data/weapon.h"
#include "game/data/weapon_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvascoEngine::CNameTable weapons, charas, bgm;
    if (weapons.Size() == 0) {
        weapons.Add("SWORD", 0);
        weapons.Add("LANCE", 1);
        charas.Add("ALDA", 0);
        charas.Add("BREN", 1);
        bgm.Add("BGM_CALM", 0);
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CWeaponTable table;
    VDR::ParseWeaponText(&table, text, {&weapons, &charas, &bgm});
    // Every record read must give an instance whose figures can be asked for.
    for (const auto& [id, info] : table.Records()) {
        std::unique_ptr<VDR::CWeapon> weapon = VDR::CreateWeapon(info->kind);
        weapon->definitionId = id;
        weapon->definition = *info;
        VDR::ApplyWeaponSkills(weapon.get(), true, true, false);
        VDR::AddWeaponTraining(weapon.get(), 10);
        weapon->GetMaxRange();
        weapon->GetHeightReach(true);
        weapon->IsInRange2(id);
    }
    return 0;
}
