#include "variants/variant_opener_kit.h"

#include "content/case_names.h"
#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "variants/variant_roll_kit.h"

namespace casesim::variants {

void VariantOpener::OpenCase() {
  lockChoice();
  isCaseOpened = true;
  PreferenceStore& store = engine().store();
  store.setInt(keys::caseCount, stored::increment(store.getInt(keys::caseCount)));
  unlockButton->setActive(false);
  // The opened case's screen turns to the unlocked picture and the roll learns which case it is.
  const std::size_t chosen = chosenCase();
  screenRenderers[chosen]->setMaterial(unlockedMaterial);
  if (VariantRoll* roll = liveRoll()) roll->caseFlag(chosen) = true;
  openingSound->play();
  engine().invoke(*this, "RollWeapon", kRollDelay);
}

// The case screens go dark for the roll, and the roll starts from its next fixed step.
void VariantOpener::RollWeapon() {
  for (std::size_t i = 0; i < caseObjects.size(); ++i) screenRenderers[i]->enabled = false;
  if (VariantRoll* roll = liveRoll()) roll->isCaseOpened = true;
}

// The animation follows the case chosen now, which a choice during the roll may have changed;
// the odds stay those of the case flagged at the opening.
void VariantOpener::GetSkin() {
  openingAnims[chosenCase()]->setBool(kOpenedParameter, true);
  weaponScreen->setActive(true);
}

void VariantOpener::ReloadCase() { engine().loadScene(kReloadBuildIndex); }

std::span<const Operation> VariantOpener::operations() {
  static constexpr Operation ops[] = {
      CASESIM_OPERATION(VariantOpener, OpenCase),
      CASESIM_OPERATION(VariantOpener, RollWeapon),
      CASESIM_OPERATION(VariantOpener, GetSkin),
      CASESIM_OPERATION(VariantOpener, ReloadCase),
  };
  return ops;
}

void VariantOpener::nameCases(std::span<const std::string> caseNames) {
  choices_.assign(choiceOperationNames(caseNames), &invokeMemberAt<VariantOpener, &VariantOpener::chooseCase>);
}

const Operation* VariantOpener::findOperation(std::string_view name) const {
  const Operation* own = Component::findOperation(name);
  return own != nullptr ? own : choices_.find(name);
}

void VariantOpener::showChosenCase() {
  const std::size_t chosen = chosenCase();
  for (std::size_t i = 0; i < caseObjects.size(); ++i)
    if (i != chosen) caseObjects[i]->setActive(false);
  caseObjects[chosen]->setActive(true);
}

void VariantOpener::visitModelsAndScreens(FieldVisitor& v) {
  field(v, "caseObjects", caseObjects);
  field(v, "screenRenderers", screenRenderers);
  field(v, "unlockedMaterial", unlockedMaterial);
  field(v, "openingAnims", openingAnims);
  field(v, "unlockButton", unlockButton);
  field(v, "weaponScreen", weaponScreen);
}

void VariantOpener::visitSoundAndSpawn(FieldVisitor& v) {
  field(v, "openingSound", openingSound);
  field(v, "spawnPoint", spawnPoint);
  field(v, "isCaseOpened", isCaseOpened);
}

void VariantOpener::chooseCase(std::int32_t c) {
  engine().store().setInt(keys::activeCase, c);
  GameObject& model = *caseObjects[static_cast<std::size_t>(c)];
  model.position = spawnPoint->position;
  model.rotation = spawnPoint->rotation;
}

}  // namespace casesim::variants
