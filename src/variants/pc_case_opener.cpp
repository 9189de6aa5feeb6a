#include "variants/pc_case_opener.h"

#include "economy/keys.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "variants/pc_weapon_roll.h"
#include "variants/variant_opener_kit.h"

namespace casesim {

void PC_CaseOpener::update() {
  toggleBarOnKey();
  showChosenCase();
}

// The test is on what the player sees, the change on the bar's own flag: while a parent hides
// the bar, every press sets its flag active.
void PC_CaseOpener::toggleBarOnKey() {
  if (!engine().keyWentDown(kBarKey)) return;
  caseSelectBar->setActive(!caseSelectBar->activeInHierarchy());
}

// A stored case outside 0..8 matches no index and changes nothing.
void PC_CaseOpener::showChosenCase() {
  const PreferenceStore& store = engine().store();
  for (std::int32_t v = 0; v < kCaseCount; ++v)
    if (store.getInt(keys::activeCase) == v) variants::showOnly(caseObjects, static_cast<std::size_t>(v));
}

void PC_CaseOpener::OpenCase() {
  isCaseOpened = true;
  variants::countOpening(engine().store());
  unlockButton->setActive(false);
  for (std::int32_t v = 0; v < kCaseCount; ++v)
    if (engine().store().getInt(keys::activeCase) == v)
      variants::markOpenedCase<PC_WeaponRoll>(*this, static_cast<std::size_t>(v));
  openingSound->play();
  engine().invoke(*this, "RollWeapon", variants::kRollDelay);
}

void PC_CaseOpener::RollWeapon() { variants::startRoll<PC_WeaponRoll>(*this); }

// The animation follows the case chosen now, which a choice during the roll may have changed;
// the odds stay those of the case flagged at the opening.
void PC_CaseOpener::GetSkin() {
  for (std::int32_t v = 0; v < kCaseCount; ++v)
    if (engine().store().getInt(keys::activeCase) == v) variants::showOpening(*this, static_cast<std::size_t>(v));
  weaponScreen->setActive(true);
}

void PC_CaseOpener::ReloadCase() { engine().loadScene(variants::kReloadBuildIndex); }

void PC_CaseOpener::ChangeToKingdomCase() { variants::chooseCase(*this, 0); }
void PC_CaseOpener::ChangeToElitCase() { variants::chooseCase(*this, 1); }
void PC_CaseOpener::ChangeToLotusCase() { variants::chooseCase(*this, 2); }
void PC_CaseOpener::ChangeToKingdomV2Case() { variants::chooseCase(*this, 3); }
void PC_CaseOpener::ChangeToAtlasCase() { variants::chooseCase(*this, 4); }
void PC_CaseOpener::ChangeToKingdom2Case() { variants::chooseCase(*this, 5); }
void PC_CaseOpener::ChangeToKingdom2EliteCase() { variants::chooseCase(*this, 6); }
void PC_CaseOpener::ChangeToLegionCase() { variants::chooseCase(*this, 7); }
void PC_CaseOpener::ChangeToProtocolCase() { variants::chooseCase(*this, 8); }

const ClassInfo& PC_CaseOpener::classInfo() const {
  static const ClassInfo info{"PC_CaseOpener", variants::openerOperations<PC_CaseOpener>()};
  return info;
}

void PC_CaseOpener::visitFields(FieldVisitor& v) {
  field(v, "caseObjects", caseObjects);
  field(v, "screenRenderers", screenRenderers);
  field(v, "unlockedMaterial", unlockedMaterial);
  field(v, "openingAnims", openingAnims);
  field(v, "unlockButton", unlockButton);
  field(v, "weaponScreen", weaponScreen);
  field(v, "openingSound", openingSound);
  field(v, "spawnPoint", spawnPoint);
  field(v, "isCaseOpened", isCaseOpened);
  field(v, "caseSelectBar", caseSelectBar);
}

}  // namespace casesim
