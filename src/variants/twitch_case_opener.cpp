#include "variants/twitch_case_opener.h"

#include "economy/keys.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "variants/twitch_weapon_roll.h"
#include "variants/variant_opener_kit.h"

namespace casesim {

std::int32_t Twitch_CaseOpener::offeredCase(const PreferenceStore& store) {
  const std::int32_t stored = store.getInt(keys::activeCase);
  return stored >= 0 && stored < kOfferedCases ? stored : 0;
}

// A fresh store shows the first case and writes nothing.
void Twitch_CaseOpener::start() { showChosenCase(); }

// Every offered case is kept in step, so a choice shows its model from the next frame.
void Twitch_CaseOpener::update() { showChosenCase(); }

void Twitch_CaseOpener::showChosenCase() {
  variants::showOnly(caseObjects, static_cast<std::size_t>(offeredCase(engine().store())));
}

// The choice cannot change once a case is open: the buttons stop reacting until the reload.
void Twitch_CaseOpener::OpenCase() {
  for (Button* button : caseSelectButtons) button->enabled = false;
  isCaseOpened = true;
  variants::countOpening(engine().store());
  unlockButton->setActive(false);
  variants::markOpenedCase<Twitch_WeaponRoll>(*this, static_cast<std::size_t>(offeredCase(engine().store())));
  openingSound->play();
  engine().invoke(*this, "RollWeapon", variants::kRollDelay);
}

void Twitch_CaseOpener::RollWeapon() { variants::startRoll<Twitch_WeaponRoll>(*this); }

void Twitch_CaseOpener::GetSkin() {
  variants::showOpening(*this, static_cast<std::size_t>(offeredCase(engine().store())));
  weaponScreen->setActive(true);
}

void Twitch_CaseOpener::ReloadCase() { engine().loadScene(variants::kReloadBuildIndex); }

void Twitch_CaseOpener::ChangeToKingdomCase() { variants::chooseCase(*this, 0); }
void Twitch_CaseOpener::ChangeToElitCase() { variants::chooseCase(*this, 1); }
void Twitch_CaseOpener::ChangeToLotusCase() { variants::chooseCase(*this, 2); }
void Twitch_CaseOpener::ChangeToKingdomV2Case() { variants::chooseCase(*this, 3); }
void Twitch_CaseOpener::ChangeToAtlasCase() { variants::chooseCase(*this, 4); }
void Twitch_CaseOpener::ChangeToKingdom2Case() { variants::chooseCase(*this, 5); }
void Twitch_CaseOpener::ChangeToKingdom2EliteCase() { variants::chooseCase(*this, 6); }
void Twitch_CaseOpener::ChangeToLegionCase() { variants::chooseCase(*this, 7); }
void Twitch_CaseOpener::ChangeToProtocolCase() { variants::chooseCase(*this, 8); }

const ClassInfo& Twitch_CaseOpener::classInfo() const {
  static const ClassInfo info{"Twitch_CaseOpener", variants::openerOperations<Twitch_CaseOpener>()};
  return info;
}

void Twitch_CaseOpener::visitFields(FieldVisitor& v) {
  field(v, "caseObjects", caseObjects);
  field(v, "screenRenderers", screenRenderers);
  field(v, "unlockedMaterial", unlockedMaterial);
  field(v, "openingAnims", openingAnims);
  field(v, "unlockButton", unlockButton);
  field(v, "weaponScreen", weaponScreen);
  field(v, "caseSelectButtons", caseSelectButtons);
  field(v, "openingSound", openingSound);
  field(v, "spawnPoint", spawnPoint);
  field(v, "isCaseOpened", isCaseOpened);
}

}  // namespace casesim
