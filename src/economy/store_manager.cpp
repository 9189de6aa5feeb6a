#include "economy/store_manager.h"

#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// The statistic has always counted a little more than the price of each pack.
constexpr float kSpendingSurcharge = 0.005f;

}  // namespace

void StoreManager::update() {
  playerMoney = stored::finiteFloat(engine().store(), keys::moneyValue);
  if (auto* button = gameObject().getComponent<Button>()) button->interactable = !(playerMoney < kpCost);
}

void StoreManager::BuyKestrinPoint() {
  PreferenceStore& store = engine().store();
  // The wallet is read now rather than taken from the frame's copy: income credited since that
  // copy (the passive ticker pays between frames' updates) must not be written away.
  playerMoney = stored::finiteFloat(store, keys::moneyValue);
  if (playerMoney < kpCost) return;
  store.setFloat(keys::kestrinPoint, stored::add(stored::finiteFloat(store, keys::kestrinPoint), kpValue));
  playerMoney = playerMoney - kpCost;
  store.setFloat(keys::moneyValue, playerMoney);
  store.setFloat(keys::totalSpendedMoney,
                 stored::add(stored::finiteFloat(store, keys::totalSpendedMoney), kpCost + kSpendingSurcharge));
  buySoundEffect->play();
}

const ClassInfo& StoreManager::classInfo() const {
  static const Operation ops[] = {CASESIM_OPERATION(StoreManager, BuyKestrinPoint)};
  static const ClassInfo info{"StoreManager", ops};
  return info;
}

void StoreManager::visitFields(FieldVisitor& v) {
  field(v, "playerMoney", playerMoney);
  field(v, "kpCost", kpCost);
  field(v, "kpValue", kpValue);
  field(v, "buySoundEffect", buySoundEffect);
}

}  // namespace casesim
