#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cases/draw.h"
#include "cases/reveal.h"
#include "content/content.h"
#include "items/item_manager.h"
#include "platform/engine.h"
#include "platform/reflection.h"

// What the desktop and streaming rolls share beyond the phone's draw and reveal code: both mark
// the opened case with nine named flags and keep nine named tier-weight arrays, reveal without a
// price band and leave the win in the catalogue's hand-over slot.
namespace casesim::variants {

inline constexpr float kRevealDelay = 1.0f;

inline constexpr std::array<std::string_view, kCaseCount> kCaseFlagNames = {
    "isKingdomCase",  "isElitCase",          "isLotusCase",  "isKingdomV2Case", "isAtlasCase",
    "isKingdom2Case", "isKingdom2EliteCase", "isLegionCase", "isProtocolCase"};

inline constexpr std::array<std::string_view, kCaseCount> kTierFieldNames = {
    "kingdomTiers",  "elitTiers",          "lotusTiers",  "kingdomV2Tiers", "atlasTiers",
    "kingdom2Tiers", "kingdom2EliteTiers", "legionTiers", "protocolTiers"};

// The case flag of each case index.
template <class Roll>
inline constexpr std::array<bool Roll::*, kCaseCount> caseFlags = {
    &Roll::isKingdomCase,  &Roll::isElitCase,          &Roll::isLotusCase,  &Roll::isKingdomV2Case, &Roll::isAtlasCase,
    &Roll::isKingdom2Case, &Roll::isKingdom2EliteCase, &Roll::isLegionCase, &Roll::isProtocolCase};

// The tier-weight array of each case index.
template <class Roll>
inline constexpr std::array<std::vector<std::int32_t> Roll::*, kCaseCount> tierFields = {
    &Roll::kingdomTiers,  &Roll::elitTiers,          &Roll::lotusTiers,  &Roll::kingdomV2Tiers, &Roll::atlasTiers,
    &Roll::kingdom2Tiers, &Roll::kingdom2EliteTiers, &Roll::legionTiers, &Roll::protocolTiers};

template <class Roll>
bool& caseFlag(Roll& roll, std::size_t c) {
  return roll.*caseFlags<Roll>[c];
}
template <class Roll>
std::vector<std::int32_t>& tierWeightsOf(Roll& roll, std::size_t c) {
  return roll.*tierFields<Roll>[c];
}

// Calls `visit(c)` for every marked case in ascending order; with several marked, the last
// call (the highest index) is the one whose results stay.
template <class Roll, class Visit>
void forEachMarkedCase(Roll& roll, Visit&& visit) {
  for (std::size_t c = 0; c < kCaseCount; ++c)
    if (caseFlag(roll, c)) visit(c);
}

// The kind draw by case c's kind table: the rate, then the kind of its row.
template <class Roll>
void drawKindByTable(Roll& roll, std::size_t c) {
  if (const auto drawn = draw::drawKind(roll.kindTables[c], roll.engine().random())) {
    roll.weaponRateNumber = drawn->rate;
    roll.weaponNumber = drawn->kind;
  }
}

// The weights in force point at the marked case's own array; nothing is copied.
template <class Roll>
void selectTierWeights(Roll& roll) {
  forEachMarkedCase(roll, [&](std::size_t c) { roll.tierRates = &tierWeightsOf(roll, c); });
}

// One fixed step of a running roll: a step of the roll with its click once the interval is
// reached, and after the last step the hand-over to the reveal a second later.
template <class Roll>
void advanceRoll(Roll& roll) {
  roll.advance(
      roll.engine().fixedDeltaTime(), roll.finished(false),
      [&] {
        roll.RollWeapon();
        roll.gameObject().scene().spawn(*roll.rollSound);
      },
      [&] {
        roll.engine().invoke(roll, "GetRandomSkin", kRevealDelay);
        roll.isCaseOpened = false;
      });
}

template <class Roll>
reveal::Display revealDisplay(Roll& roll) {
  return {
      roll.weaponImage,      roll.weaponShadow,      roll.weaponName,
      roll.weaponNameShadow, roll.weaponTierImage,   roll.weaponTierSymbolImage,
      roll.tierColors,       roll.weaponTierSymbols, {roll.caseOpenedSound, roll.revealSound, roll.knifeRevealSound}};
}

// The reveal of the free case scenes: the opener's hook first, then the shared reveal, and the
// won skin at its catalogue price in the hand-over slot. Nothing reaches the inventory.
template <class Opener, class Roll>
void revealWithCataloguePrice(Roll& roll) {
  if (Opener* opener = roll.engine().template find<Opener>()) opener->GetSkin();
  const auto won = reveal::revealSkin(roll.engine(), revealDisplay(roll), *roll.ItemManagerScript, roll.weaponNumber,
                                      roll.tierRates, roll.list);
  if (!won) return;
  roll.itemNumber = won->itemNumber;
  roll.weaponTier = won->tier;
  roll.weaponPrice = won->price;
  roll.ItemManagerScript->ItemNumber = roll.itemNumber;
  roll.ItemManagerScript->ItemValue = roll.weaponPrice;
}

// The fields both rolls list first, in their order: reveal display, draw results, roll timing.
template <class Roll>
void visitRevealAndTiming(FieldVisitor& v, Roll& roll) {
  field(v, "weaponImage", roll.weaponImage);
  field(v, "weaponShadow", roll.weaponShadow);
  field(v, "weaponName", roll.weaponName);
  field(v, "weaponNameShadow", roll.weaponNameShadow);
  field(v, "weaponTier", roll.weaponTier);
  field(v, "weaponTierImage", roll.weaponTierImage);
  field(v, "weaponTierSymbolImage", roll.weaponTierSymbolImage);
  field(v, "weaponTierSymbols", roll.weaponTierSymbols);
  field(v, "weaponPrice", roll.weaponPrice);
  field(v, "weaponNumber", roll.weaponNumber);
  field(v, "weaponRateNumber", roll.weaponRateNumber);
  field(v, "ItemManagerScript", roll.ItemManagerScript);
  field(v, "rollRate", roll.rollRate);
  field(v, "timer", roll.timer);
  field(v, "rollTimer", roll.rollTimer);
  field(v, "rollCount", roll.rollCount);
  field(v, "maxRoll", roll.maxRoll);
}

// The fields both rolls list after their gun screens, in their order: the roll flag and case
// flags, sounds, tier colours, the win, the candidate list and the tier weights.
template <class Roll>
void visitFlagsToTierRates(FieldVisitor& v, Roll& roll) {
  field(v, "isCaseOpened", roll.isCaseOpened);
  for (std::size_t c = 0; c < kCaseCount; ++c) field(v, kCaseFlagNames[c], caseFlag(roll, c));
  field(v, "rollSound", roll.rollSound);
  field(v, "caseOpenedSound", roll.caseOpenedSound);
  field(v, "revealSound", roll.revealSound);
  field(v, "knifeRevealSound", roll.knifeRevealSound);
  field(v, "tierColors", roll.tierColors);
  field(v, "itemNumber", roll.itemNumber);
  field(v, "list", roll.list);
  for (std::size_t c = 0; c < kCaseCount; ++c) field(v, kTierFieldNames[c], tierWeightsOf(roll, c));
  // The weights the roll points at, shown as their values; none before the first roll step.
  if (roll.tierRates)
    field(v, "tierRates", *roll.tierRates);
  else
    v.array("tierRates", 0);
}

}  // namespace casesim::variants
