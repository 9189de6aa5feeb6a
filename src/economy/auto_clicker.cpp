/*
 * Re-reads the stored level every frame and gathers time; once a full second has passed, it adds
 * the pay to both the stored wallet and the lifetime total. Each sum is read from the store just
 * before it is written.
 */
#include "economy/auto_clicker.h"

#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/engine.h"

namespace casesim {

void AutoClicker::update() {
  PreferenceStore& store = engine().store();
  autoClickerLvl = stored::finiteFloat(store, keys::moneyUpdateAutoLvl);
  timer = timer + engine().deltaTime();
  if (timer < 1.0f) return;
  // Level 25 pays 0.025 per tick.
  const float pay = autoClickerLvl / 1000.0f;
  store.setFloat(keys::moneyValue, stored::add(stored::finiteFloat(store, keys::moneyValue), pay));
  store.setFloat(keys::totalCollectedMoney, stored::add(stored::finiteFloat(store, keys::totalCollectedMoney), pay));
  // The excess over the second is dropped, as the clicker's own tick does.
  timer = 0.0f;
}

const ClassInfo& AutoClicker::classInfo() const {
  static const ClassInfo info{"AutoClicker", {}};
  return info;
}

void AutoClicker::visitFields(FieldVisitor& v) {
  field(v, "autoClickerLvl", autoClickerLvl);
  field(v, "timer", timer);
}

}  // namespace casesim
