/*
 * Runs the clicker on member fields and treats the store as their mirror. start loads them; each
 * update saves them first, then derives the rates from the levels, pays the passive income and
 * redraws the labels. Taps and purchases change the fields between saves, so the wallet and levels
 * reach the store at the next update, while the tap count and lifetime totals are written at once.
 * The labels, sounds and RankManagerScript are used without a null check and must be wired up
 * beforehand.
 */
#include "economy/clicker_manager.h"

#include <array>
#include <string_view>

#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "economy/stored_values.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

constexpr Color kAffordable = Color::fromBytes(55, 217, 0, 255);
constexpr Color kUnaffordable = Color::fromBytes(217, 0, 0, 255);
constexpr float kClickPitchLow = 0.9f;
constexpr float kClickPitchHigh = 1.1f;

void setLabel(Text& label, std::string_view before, float value, std::string_view pattern, std::string_view after,
              const NumberCulture& culture) {
  label.text.assign(before);
  appendNumber(label.text, value, pattern, culture);
  label.text.append(after);
}

// The price follows the same level + 1 rule as buyUpgrade, so the two must change together. Level
// 4 shows 5.00$, green from a wallet of exactly 5; the cents are fixed text, not digits of the
// price.
void showPrice(Text& label, float level, float wallet, const NumberCulture& culture) {
  const float price = level + 1.0f;
  label.color = wallet >= price ? kAffordable : kUnaffordable;
  setLabel(label, "", price, "0", ".00$", culture);
}

}  // namespace

// Must run before the first update, whose SaveData would otherwise write the default zeros over
// the saved wallet and levels.
void ClickerManager::start() { LoadData(); }

void ClickerManager::update() {
  SaveData();
  // Rates are derived only here, so a tap between a purchase and the next update still pays the
  // old rate. Level 20 adds 0.020 to the base 0.01 per tap.
  moneyIncreaseValue = moneyUpgradeLvl / 1000.0f;
  moneyAutoIncreaseValue = moneyAutoUpgradeLvl / 1000.0f;
  payPassiveIncome();
  refreshLabels();
}

void ClickerManager::payPassiveIncome() {
  timer = timer + engine().deltaTime();
  // At most one payment per frame: a frame of 3 seconds still pays a single second's income.
  if (timer < 1.0f) return;
  moneyValue = stored::add(moneyValue, moneyAutoIncreaseValue);
  PreferenceStore& store = engine().store();
  store.setFloat(keys::totalCollectedMoney,
                 stored::add(stored::finiteFloat(store, keys::totalCollectedMoney), moneyAutoIncreaseValue));
  // The time beyond the second is dropped on purpose: a tick never comes early.
  timer = 0.0f;
}

void ClickerManager::refreshLabels() {
  const NumberCulture& culture = engine().culture();
  setLabel(*moneyStatusTxt, "$", moneyValue, "0.00", "", culture);
  setLabel(*moneyUpdateLvlTxt, "LVL.", moneyUpgradeLvl + 1.0f, "0", "", culture);
  setLabel(*moneyUpdateAutoLvlTxt, "LVL.", moneyAutoUpgradeLvl + 1.0f, "0", "", culture);
  setLabel(*moneyUpdateLvlInfoTxt, "$", moneyDefInc + moneyIncreaseValue, "0.000\n", "per click", culture);
  setLabel(*moneyUpdateAutoLvlInfoTxt, "$", moneyAutoUpgradeLvl / 1000.0f, "0.000\n", "per second", culture);
  showPrice(*moneyUpgradeLvlCostTxt, moneyUpgradeLvl, moneyValue, culture);
  showPrice(*moneyAutoUpgradeLvlCostTxt, moneyAutoUpgradeLvl, moneyValue, culture);
}

void ClickerManager::MoneyClicker() {
  // Every sum is left to right in float, as the wallet has always been summed.
  moneyValue = stored::add(stored::add(moneyValue, moneyDefInc), moneyIncreaseValue);

  clickSound->pitch = engine().random().range(kClickPitchLow, kClickPitchHigh);
  clickSound->play();

  clickCount = stored::increment(clickCount);
  // With nine taps counted, this one makes 10: one rank point, and the count restarts at 0 before
  // it is stored. Because of >=, a loaded count above 10 also gives one point and restarts.
  if (clickCount >= kTapsPerRankPoint) {
    RankManagerScript->rankPoint = stored::increment(RankManagerScript->rankPoint);
    clickCount = 0;
  }
  PreferenceStore& store = engine().store();
  store.setInt(keys::clickCount, clickCount);
  const float collected = stored::finiteFloat(store, keys::totalCollectedMoney);
  store.setFloat(keys::totalCollectedMoney, stored::add(stored::add(collected, moneyDefInc), moneyIncreaseValue));
  store.setInt(keys::totalClick, stored::increment(store.getInt(keys::totalClick)));
}

void ClickerManager::MoneyUpdate() { buyUpgrade(moneyUpgradeLvl); }

void ClickerManager::MoneyAutoUpdate() { buyUpgrade(moneyAutoUpgradeLvl); }

void ClickerManager::buyUpgrade(float& level) {
  const float price = level + 1.0f;
  // The negated >= makes a NaN wallet refuse the purchase too. A wallet equal to the price is
  // enough and ends at 0.
  if (!(moneyValue >= price)) return;
  moneyValue = moneyValue - price;
  // The price is also the new level: from level 4, 5 is paid and the level becomes 5.
  level = price;
  buySound->play();
  PreferenceStore& store = engine().store();
  store.setFloat(keys::totalSpendedMoney, stored::add(price, stored::finiteFloat(store, keys::totalSpendedMoney)));
}

void ClickerManager::LoadData() {
  const PreferenceStore& store = engine().store();
  moneyValue = stored::finiteFloat(store, keys::moneyValue);
  moneyUpgradeLvl = stored::finiteFloat(store, keys::moneyUpdateLvl);
  moneyAutoUpgradeLvl = stored::finiteFloat(store, keys::moneyUpdateAutoLvl);
  clickCount = store.getInt(keys::clickCount);
}

// The tap count is not saved here; MoneyClicker stores it itself.
void ClickerManager::SaveData() {
  PreferenceStore& store = engine().store();
  store.setFloat(keys::moneyValue, moneyValue);
  store.setFloat(keys::moneyUpdateLvl, moneyUpgradeLvl);
  store.setFloat(keys::moneyUpdateAutoLvl, moneyAutoUpgradeLvl);
}

// Empties the whole store, not just the clicker's keys. The reload must follow, or the next
// update's SaveData would put the old wallet and levels back.
void ClickerManager::ResetData() {
  engine().store().deleteAll();
  LoadData();
}

const ClassInfo& ClickerManager::classInfo() const {
  static constexpr std::array kOperations = {
      CASESIM_OPERATION(ClickerManager, MoneyClicker),    CASESIM_OPERATION(ClickerManager, MoneyUpdate),
      CASESIM_OPERATION(ClickerManager, MoneyAutoUpdate), CASESIM_OPERATION(ClickerManager, LoadData),
      CASESIM_OPERATION(ClickerManager, SaveData),        CASESIM_OPERATION(ClickerManager, ResetData)};
  static const ClassInfo info{"ClickerManager", kOperations};
  return info;
}

void ClickerManager::visitFields(FieldVisitor& v) {
  field(v, "moneyValue", moneyValue);
  field(v, "moneyDefInc", moneyDefInc);
  field(v, "moneyUpgradeLvl", moneyUpgradeLvl);
  field(v, "moneyAutoUpgradeLvl", moneyAutoUpgradeLvl);
  field(v, "moneyIncreaseValue", moneyIncreaseValue);
  field(v, "moneyAutoIncreaseValue", moneyAutoIncreaseValue);
  field(v, "moneyStatusTxt", moneyStatusTxt);
  field(v, "moneyUpdateLvlTxt", moneyUpdateLvlTxt);
  field(v, "moneyUpdateAutoLvlTxt", moneyUpdateAutoLvlTxt);
  field(v, "moneyUpdateLvlInfoTxt", moneyUpdateLvlInfoTxt);
  field(v, "moneyUpdateAutoLvlInfoTxt", moneyUpdateAutoLvlInfoTxt);
  field(v, "moneyUpgradeLvlCostTxt", moneyUpgradeLvlCostTxt);
  field(v, "moneyAutoUpgradeLvlCostTxt", moneyAutoUpgradeLvlCostTxt);
  field(v, "clickSound", clickSound);
  field(v, "timer", timer);
  field(v, "buySound", buySound);
  field(v, "RankManagerScript", RankManagerScript);
  field(v, "clickCount", clickCount);
}

}  // namespace casesim
