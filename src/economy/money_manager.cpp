#include "economy/money_manager.h"

#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

void setNumberLabel(Text& label, float value, std::string_view pattern, const NumberCulture& culture) {
  label.text.clear();
  appendNumber(label.text, value, pattern, culture);
}

}  // namespace

void MoneyManager::start() {
  PreferenceStore& store = engine().store();
  // Only a missing key is a new player: a balance spent down to 0 stays 0.
  if (!store.hasKey(keys::kestrinPoint)) store.setFloat(keys::kestrinPoint, kStartingKestrinPoint);
}

void MoneyManager::update() {
  const PreferenceStore& store = engine().store();
  money = stored::finiteFloat(store, keys::moneyValue);
  // The case scene tests and lowers this copy, so a damaged balance is 0 there too and the next
  // payment or purchase writes a sound one back.
  kestrinPoint = stored::finiteFloat(store, keys::kestrinPoint);
  setNumberLabel(*moneyText, money, "0.00", engine().culture());
  setNumberLabel(*kestrinPointText, kestrinPoint, "0", engine().culture());
}

const ClassInfo& MoneyManager::classInfo() const {
  static const ClassInfo info{"MoneyManager", {}};
  return info;
}

void MoneyManager::visitFields(FieldVisitor& v) {
  field(v, "money", money);
  field(v, "kestrinPoint", kestrinPoint);
  field(v, "umbritPoint", umbritPoint);
  field(v, "moneyText", moneyText);
  field(v, "kestrinPointText", kestrinPointText);
  field(v, "umbritPointText", umbritPointText);
}

}  // namespace casesim
