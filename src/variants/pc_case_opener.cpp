#include "variants/pc_case_opener.h"

#include "cases/active_case.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "variants/pc_weapon_roll.h"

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

std::size_t PC_CaseOpener::chosenCase() const {
  return static_cast<std::size_t>(storedActiveCase(engine().store(), caseObjects.size()));
}

variants::VariantRoll* PC_CaseOpener::liveRoll() const { return engine().find<PC_WeaponRoll>(); }

const ClassInfo& PC_CaseOpener::classInfo() const {
  static const ClassInfo info{"PC_CaseOpener", operations()};
  return info;
}

void PC_CaseOpener::visitFields(FieldVisitor& v) {
  visitModelsAndScreens(v);
  visitSoundAndSpawn(v);
  field(v, "caseSelectBar", caseSelectBar);
}

}  // namespace casesim
