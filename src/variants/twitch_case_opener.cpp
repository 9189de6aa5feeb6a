#include "variants/twitch_case_opener.h"

#include <algorithm>

#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "variants/twitch_weapon_roll.h"

namespace casesim {

std::int32_t Twitch_CaseOpener::offeredCase(const PreferenceStore& store) const {
  const std::int32_t stored = store.getInt(keys::activeCase);
  if (std::find(offeredCases.begin(), offeredCases.end(), stored) != offeredCases.end()) return stored;
  return offeredCases.empty() ? 0 : offeredCases.front();
}

// A fresh store shows the first case and writes nothing.
void Twitch_CaseOpener::start() { showChosenCase(); }

// Every offered case is kept in step, so a choice shows its model from the next frame.
void Twitch_CaseOpener::update() { showChosenCase(); }

std::size_t Twitch_CaseOpener::chosenCase() const { return static_cast<std::size_t>(offeredCase(engine().store())); }

variants::VariantRoll* Twitch_CaseOpener::liveRoll() const { return engine().find<Twitch_WeaponRoll>(); }

void Twitch_CaseOpener::lockChoice() {
  for (Button* button : caseSelectButtons) button->enabled = false;
}

const ClassInfo& Twitch_CaseOpener::classInfo() const {
  static const ClassInfo info{"Twitch_CaseOpener", operations()};
  return info;
}

void Twitch_CaseOpener::visitFields(FieldVisitor& v) {
  visitModelsAndScreens(v);
  field(v, "caseSelectButtons", caseSelectButtons);
  visitSoundAndSpawn(v);
}

}  // namespace casesim
