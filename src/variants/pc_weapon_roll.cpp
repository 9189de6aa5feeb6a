/*
 * Runs the desktop scene's roll: while a case is open, fixed steps advance the shared roll code,
 * and each draw puts the new kind's picture on all gun screens. The screens must be named first,
 * then given their materials and renderers, before a roll starts.
 */
#include "variants/pc_weapon_roll.h"

#include "content/case_names.h"
#include "platform/rendering.h"
#include "variants/pc_case_opener.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

void PC_WeaponRoll::nameCases(std::span<const std::string> caseNames) {
  VariantRoll::nameCases(caseNames);
  // Starting afresh drops materials and renderers set earlier, so they have to be assigned after
  // this call.
  gunScreens.clear();
  for (std::size_t c = 0; c < caseNames.size(); ++c) {
    const std::string stem = gunScreenFieldStem(caseNames[c], c);
    gunScreens.push_back({stem + "Materials", stem + "Renderer", {}, nullptr});
  }
}

void PC_WeaponRoll::fixedUpdate() {
  if (!isCaseOpened) return;
  for (GunScreen& screen : gunScreens) screen.renderer->enabled = true;
  variants::advanceRoll(*this);
}

// Every screen shows the drawn kind in its own pictures, whichever case is open.
void PC_WeaponRoll::RollWeapon() {
  forEachMarkedCase([this](std::size_t c) { drawKindByTable(c, engine().random()); });
  selectTierWeights();
  // The index is not checked, so each screen's set needs a picture for every kind that can be
  // drawn.
  for (GunScreen& screen : gunScreens)
    screen.renderer->setMaterial(screen.materials[static_cast<std::size_t>(weaponNumber)]);
}

void PC_WeaponRoll::GetRandomSkin() { variants::revealWithCataloguePrice<PC_CaseOpener>(*this); }

const ClassInfo& PC_WeaponRoll::classInfo() const {
  static const ClassInfo info{"PC_WeaponRoll", variants::rollOperations<PC_WeaponRoll>()};
  return info;
}

void PC_WeaponRoll::visitFields(FieldVisitor& v) {
  visitRevealAndTiming(v);
  // The field names come from nameCases, so no gun screen is listed until that has run.
  for (GunScreen& screen : gunScreens) {
    field(v, screen.materialsName, screen.materials);
    field(v, screen.rendererName, screen.renderer);
  }
  visitFlagsToTierRates(v);
}

}  // namespace casesim
