/*
 * Runs the desktop scene's weapon roll, in which each of the nine cases has its own picture list
 * and its own gun screen. Tables of member pointers turn a case index into the matching fields, so
 * the per-case work is done in loops. Once a case is open, fixedUpdate keeps the screens on and
 * hands the pacing to the shared roll code, while RollWeapon draws a kind and puts it on all of
 * them.
 */
#include "variants/pc_weapon_roll.h"

#include <array>
#include <string_view>

#include "platform/rendering.h"
#include "variants/pc_case_opener.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

namespace {

using Roll = PC_WeaponRoll;

// The position is the case index. This table, kRendererFields and kCasePrefixes must keep the same
// order, or a case would get another's screen or field names.
constexpr std::array<std::vector<Material*> Roll::*, kCaseCount> kMaterialFields = {
    &Roll::gunScreenMaterials,
    &Roll::elitGunScreenMaterials,
    &Roll::lotusGunScreenMaterials,
    &Roll::kingdomV2GunScreenMaterials,
    &Roll::atlasGunScreenMaterials,
    &Roll::kingdom2GunScreenMaterials,
    &Roll::kingdom2EliteGunScreenMaterials,
    &Roll::legionGunScreenMaterials,
    &Roll::protocolGunScreenMaterials};

constexpr std::array<MeshRenderer * Roll::*, kCaseCount> kRendererFields = {&Roll::gunScreenRenderer,
                                                                            &Roll::elitGunScreenRenderer,
                                                                            &Roll::lotusGunScreenRenderer,
                                                                            &Roll::kingdomV2GunScreenRenderer,
                                                                            &Roll::atlasGunScreenRenderer,
                                                                            &Roll::kingdom2GunScreenRenderer,
                                                                            &Roll::kingdom2EliteGunScreenRenderer,
                                                                            &Roll::legionGunScreenRenderer,
                                                                            &Roll::protocolGunScreenRenderer};

constexpr std::array<std::string_view, kCaseCount> kCasePrefixes = {
    "", "elit", "lotus", "kingdomV2", "atlas", "kingdom2", "kingdom2Elite", "legion", "protocol"};

// "gunScreenMaterials" for Kingdom, else the case's prefix and "GunScreenMaterials".
struct PairNames {
  std::string materials, renderer;
};
// Built on the first call and kept for the rest of the program, so the names handed to the field
// visitor stay valid.
const std::array<PairNames, kCaseCount>& pairNames() {
  static const auto names = [] {
    std::array<PairNames, kCaseCount> n;
    for (std::size_t c = 0; c < kCaseCount; ++c) {
      const std::string prefix(kCasePrefixes[c]);
      // The capital letter changes with the prefix: index 3 gives "kingdomV2GunScreenMaterials",
      // index 0 plain "gunScreenMaterials".
      const std::string stem = prefix.empty() ? "gunScreen" : prefix + "GunScreen";
      n[c] = {stem + "Materials", stem + "Renderer"};
    }
    return n;
  }();
  return names;
}

}  // namespace

// Returns the field itself, not a copy, so visitFields can pass the real member on. The index is
// not checked and must be below kCaseCount.
std::vector<Material*>& PC_WeaponRoll::gunScreenMaterialsOf(std::size_t c) { return this->*kMaterialFields[c]; }
MeshRenderer*& PC_WeaponRoll::gunScreenRendererOf(std::size_t c) { return this->*kRendererFields[c]; }

void PC_WeaponRoll::fixedUpdate() {
  if (!isCaseOpened) return;
  // Switches on all nine screens, not just the opened case's, so every renderer field must be set
  // before a case opens.
  for (std::size_t c = 0; c < kCaseCount; ++c) gunScreenRendererOf(c)->enabled = true;
  variants::advanceRoll(*this);
}

// Every screen shows the drawn kind in its own pictures, whichever case is open.
void PC_WeaponRoll::RollWeapon() {
  // The draw must come before the loop below, which reads weaponNumber.
  forEachMarkedCase([this](std::size_t c) { drawKindByTable(c, engine().random()); });
  selectTierWeights();
  // One weaponNumber indexes all nine lists without a bounds check, so each list needs an entry
  // for every kind that can be drawn, in the same order of kinds.
  for (std::size_t c = 0; c < kCaseCount; ++c)
    gunScreenRendererOf(c)->setMaterial(gunScreenMaterialsOf(c)[static_cast<std::size_t>(weaponNumber)]);
}

void PC_WeaponRoll::GetRandomSkin() { variants::revealWithCataloguePrice<PC_CaseOpener>(*this); }

const ClassInfo& PC_WeaponRoll::classInfo() const {
  static const ClassInfo info{"PC_WeaponRoll", variants::rollOperations<PC_WeaponRoll>()};
  return info;
}

void PC_WeaponRoll::visitFields(FieldVisitor& v) {
  visitRevealAndTiming(v);
  // Each case's materials are visited just before its renderer, in case order, between the two
  // groups of shared fields.
  for (std::size_t c = 0; c < kCaseCount; ++c) {
    field(v, pairNames()[c].materials, gunScreenMaterialsOf(c));
    field(v, pairNames()[c].renderer, gunScreenRendererOf(c));
  }
  visitFlagsToTierRates(v);
}

}  // namespace casesim
