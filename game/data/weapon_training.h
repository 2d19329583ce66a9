// What training and the unit's skills do to a weapon's figures when it enters a map: the
// upgrade table of power per training step by rank, the collaboration average, the
// ammunition and EN savings, and the icon names of kinds and attributes.
#pragma once

#include <vector>

namespace VDR {

// Power added by training step 1..10 of each rank (A 0 .. F 5).
int UpgradeStep(int rank, int step);
// Sum of the first n steps of the rank's row; n is clamped to 0..10 first.
int UpgradePower(int rank, int n);
// The training level that counts for a unit: the record's level, plus ENEMY_TRAIN for an
// enemy on a hand-over play, clamped to 0..10.
int EffectiveTrainingLevel(int recordLevel, bool enemyOnHandover, int enemyTrain);
// Collaboration weapons: the average x of the partners' levels (each clamped to 0..10) gives
// the sum of the first floor(x) steps plus the fraction of the next step, truncated.
int CollabUpgradePower(int rank, const std::vector<int>& partnerLevels);

// BALLETSAVE: ammunition x 3 / 2 rounded up.
int SavedAmmunition(int ammunition);
// MAGICSAVE: EN cost x 40 / 50.
int SavedEnCost(int enCost);

// Icon names for the command and status panels; GetWeaponAttrIconName gives null when no
// attribute is set.
const char* GetWeaponKindIconName(int kind);
const char* GetWeaponAttrIconName(bool p, bool m, bool t, bool f);

} // namespace VDR
