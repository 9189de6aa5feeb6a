/*
 * Keeps the state a case roll carries from step to step and turns its last draw into a win.
 * nameCases has to run first, because the flags and tier weights live in the entries it creates.
 * During a roll, a draw sets weaponNumber and selectTierWeights points tierRates at the marked
 * case. The reveal reads both, puts the win in the hand-over slot of ItemManagerScript and appends
 * it to the opening history.
 */
#include "variants/variant_roll_kit.h"

#include "cases/active_case.h"
#include "cases/draw.h"
#include "cases/opening_history.h"
#include "content/case_names.h"

namespace casesim::variants {

// Call it before the first roll step: tierRates points into these entries, and rebuilding them
// invalidates that pointer.
void VariantRoll::nameCases(std::span<const std::string> caseNames) {
  cases.clear();
  for (const std::string& name : caseNames) cases.push_back({caseFlagName(name), tierFieldName(name), false, {}});
}

void VariantRoll::drawKindByTable(std::size_t c, Random& random) {
  // An empty draw leaves the rate and kind of the previous step in place.
  if (const auto drawn = draw::drawKind(kindTables[c], random)) {
    weaponRateNumber = drawn->rate;
    weaponNumber = drawn->kind;
  }
}

void VariantRoll::selectTierWeights() {
  // With no case marked, tierRates keeps its former value, which is null before the first roll.
  forEachMarkedCase([this](std::size_t c) { tierRates = &tierWeightsOf(c); });
}

reveal::Display VariantRoll::revealDisplay() const {
  return {weaponImage,      weaponShadow,      weaponName,
          weaponNameShadow, weaponTierImage,   weaponTierSymbolImage,
          tierColors,       weaponTierSymbols, {caseOpenedSound, revealSound, knifeRevealSound}};
}

void VariantRoll::revealAtCataloguePrice(Engine& engine) {
  const auto won = reveal::revealSkin(engine, revealDisplay(), *ItemManagerScript, weaponNumber, tierRates, list);
  // Without a win the fields, the hand-over slot and the history stay as they were.
  if (!won) return;
  itemNumber = won->itemNumber;
  weaponTier = won->tier;
  weaponPrice = won->price;
  ItemManagerScript->ItemNumber = itemNumber;
  ItemManagerScript->ItemValue = weaponPrice;
  history::appendFree(engine.store(), {openedCase(engine.store()), itemNumber, weaponTier});
}

// The marked case (the highest, as the draw goes); a streaming opening of a case it cannot mark
// counts for the chosen one.
std::int32_t VariantRoll::openedCase(const PreferenceStore& store) {
  std::optional<std::int32_t> opened;
  // Each marked case overwrites the one before: flags on 1 and 3 give 3.
  forEachMarkedCase([&](std::size_t c) { opened = static_cast<std::int32_t>(c); });
  return opened.value_or(storedActiveCase(store, cases.size()));
}

void VariantRoll::visitRevealAndTiming(FieldVisitor& v) {
  field(v, "weaponImage", weaponImage);
  field(v, "weaponShadow", weaponShadow);
  field(v, "weaponName", weaponName);
  field(v, "weaponNameShadow", weaponNameShadow);
  field(v, "weaponTier", weaponTier);
  field(v, "weaponTierImage", weaponTierImage);
  field(v, "weaponTierSymbolImage", weaponTierSymbolImage);
  field(v, "weaponTierSymbols", weaponTierSymbols);
  field(v, "weaponPrice", weaponPrice);
  field(v, "weaponNumber", weaponNumber);
  field(v, "weaponRateNumber", weaponRateNumber);
  field(v, "ItemManagerScript", ItemManagerScript);
  field(v, "rollRate", rollRate);
  field(v, "timer", timer);
  field(v, "rollTimer", rollTimer);
  field(v, "rollCount", rollCount);
  field(v, "maxRoll", maxRoll);
}

void VariantRoll::visitFlagsToTierRates(FieldVisitor& v) {
  field(v, "isCaseOpened", isCaseOpened);
  // The field names come from the content, so nameCases must have run for the flags to be listed.
  for (RollCase& c : cases) field(v, c.flagName, c.flag);
  field(v, "rollSound", rollSound);
  field(v, "caseOpenedSound", caseOpenedSound);
  field(v, "revealSound", revealSound);
  field(v, "knifeRevealSound", knifeRevealSound);
  field(v, "tierColors", tierColors);
  field(v, "itemNumber", itemNumber);
  field(v, "list", list);
  for (RollCase& c : cases) field(v, c.tierName, c.tiers);
  // The weights the roll points at, shown as their values; none before the first roll step.
  if (tierRates)
    field(v, "tierRates", *tierRates);
  else
    v.array("tierRates", 0);
}

}  // namespace casesim::variants
