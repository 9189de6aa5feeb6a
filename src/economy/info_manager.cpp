/*
 * Polls the store every frame and rewrites all five labels, so the screen follows any change
 * without being notified. Whole counts are written as plain digits, while money goes through the
 * engine's number culture with two decimals.
 */
#include "economy/info_manager.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

void setCountLabel(Text& label, std::string_view caption, std::int32_t value) {
  // The longest int32, -2147483648, takes 11 characters, so to_chars cannot run out of room and
  // its error code needs no check.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  label.text.assign(caption);
  label.text.append(digits, end);
}

void setMoneyLabel(Text& label, std::string_view caption, float value, const NumberCulture& culture) {
  label.text.assign(caption);
  appendNumber(label.text, value, "0.00", culture);
}

}  // namespace

void InfoManager::update() {
  const PreferenceStore& store = engine().store();
  const std::int32_t clicks = store.getInt(keys::totalClick);
  const float collected = stored::finiteFloat(store, keys::totalCollectedMoney);
  const std::int32_t opened = store.getInt(keys::totalCaseOpened);
  const float spent = stored::finiteFloat(store, keys::totalSpendedMoney);
  const float earned = stored::finiteFloat(store, keys::totalEarnedMoney);

  const NumberCulture& culture = engine().culture();
  // Labels are found by position: infoTexts needs at least five non-null entries, in the order
  // clicks, collected, opened, spent, earned.
  setCountLabel(*infoTexts[0], "TOTAL CLICK \n", clicks);
  setMoneyLabel(*infoTexts[1], "TOTAL COLLECTED MONEY \n", collected, culture);
  setCountLabel(*infoTexts[2], "TOTAL CASE OPENED \n", opened);
  setMoneyLabel(*infoTexts[3], "TOTAL SPENDED MONEY \n", spent, culture);
  setMoneyLabel(*infoTexts[4], "TOTAL EARNED MONEY \n", earned, culture);
}

const ClassInfo& InfoManager::classInfo() const {
  static const ClassInfo info{"InfoManager", {}};
  return info;
}

void InfoManager::visitFields(FieldVisitor& v) { field(v, "infoTexts", infoTexts); }

}  // namespace casesim
