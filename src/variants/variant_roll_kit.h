#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cases/reveal.h"
#include "cases/roll_timing.h"
#include "content/content.h"
#include "items/item_manager.h"
#include "platform/color.h"
#include "platform/engine.h"
#include "platform/reflection.h"

namespace casesim {

class AudioSource;
class GameObject;
class Image;
class Random;
class Text;

// What the desktop and streaming rolls share beyond the phone's draw and reveal code: both mark
// the opened case with nine named flags and keep nine named tier-weight arrays, reveal without a
// price band and leave the win in the catalogue's hand-over slot.
namespace variants {

inline constexpr float kRevealDelay = 1.0f;

inline constexpr std::array<std::string_view, kCaseCount> kCaseFlagNames = {
    "isKingdomCase",  "isElitCase",          "isLotusCase",  "isKingdomV2Case", "isAtlasCase",
    "isKingdom2Case", "isKingdom2EliteCase", "isLegionCase", "isProtocolCase"};

inline constexpr std::array<std::string_view, kCaseCount> kTierFieldNames = {
    "kingdomTiers",  "elitTiers",          "lotusTiers",  "kingdomV2Tiers", "atlasTiers",
    "kingdom2Tiers", "kingdom2EliteTiers", "legionTiers", "protocolTiers"};

// The fields of both rolls, each under the name scripts and the inspector know it by. A roll
// lists its own fields between the two halves (visitRevealAndTiming, then
// visitFlagsToTierRates), so both keep the order of their data.
struct VariantRoll : RollTiming {
  Image* weaponImage = nullptr;
  Image* weaponShadow = nullptr;
  Text* weaponName = nullptr;
  Text* weaponNameShadow = nullptr;
  std::int32_t weaponTier = 0;
  Image* weaponTierImage = nullptr;
  Image* weaponTierSymbolImage = nullptr;
  std::vector<std::string> weaponTierSymbols;
  float weaponPrice = 0.0f;
  std::int32_t weaponNumber = 0;
  std::int32_t weaponRateNumber = 0;
  ItemManager* ItemManagerScript = nullptr;
  // rollRate, timer, rollTimer, rollCount and maxRoll come from RollTiming.
  bool isCaseOpened = false;
  bool isKingdomCase = false;
  bool isElitCase = false;
  bool isLotusCase = false;
  bool isKingdomV2Case = false;
  bool isAtlasCase = false;
  bool isKingdom2Case = false;
  bool isKingdom2EliteCase = false;
  bool isLegionCase = false;
  bool isProtocolCase = false;
  GameObject* rollSound = nullptr;  // a template; each roll step spawns a copy that clicks
  AudioSource* caseOpenedSound = nullptr;
  AudioSource* revealSound = nullptr;
  AudioSource* knifeRevealSound = nullptr;
  std::vector<Color> tierColors;
  std::int32_t itemNumber = 0;
  std::vector<std::int32_t> list;
  std::vector<std::int32_t> kingdomTiers;
  std::vector<std::int32_t> elitTiers;
  std::vector<std::int32_t> lotusTiers;
  std::vector<std::int32_t> kingdomV2Tiers;
  std::vector<std::int32_t> atlasTiers;
  std::vector<std::int32_t> kingdom2Tiers;
  std::vector<std::int32_t> kingdom2EliteTiers;
  std::vector<std::int32_t> legionTiers;
  std::vector<std::int32_t> protocolTiers;
  std::vector<std::int32_t>* tierRates = nullptr;  // one of the nine above; null until a case rolls

  // The content's kind table of each case index.
  std::vector<KindTable> kindTables;

  // Case c's flag and tier-weight array.
  bool& caseFlag(std::size_t c);
  std::vector<std::int32_t>& tierWeightsOf(std::size_t c);

  // Calls `visit(c)` for every marked case in ascending order; with several marked, the last
  // call (the highest index) is the one whose results stay.
  template <class Visit>
  void forEachMarkedCase(Visit&& visit) {
    for (std::size_t c = 0; c < kCaseCount; ++c)
      if (caseFlag(c)) visit(c);
  }

  // The kind draw by case c's kind table: the rate, then the kind of its row.
  void drawKindByTable(std::size_t c, Random& random);
  // The weights in force point at the marked case's own array; nothing is copied.
  void selectTierWeights();

  reveal::Display revealDisplay() const;
  // The shared reveal, and the won skin at its catalogue price in the hand-over slot. Nothing
  // reaches the inventory.
  void revealAtCataloguePrice(Engine& engine);
  std::int32_t openedCase(const PreferenceStore& store);

  // Reveal display, draw results, roll timing.
  void visitRevealAndTiming(FieldVisitor& v);
  // The roll flag and case flags, sounds, tier colours, the win, the candidate list and the
  // tier weights.
  void visitFlagsToTierRates(FieldVisitor& v);
};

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

// Both rolls answer to the same operations, by the same names.
template <class Roll>
std::span<const Operation> rollOperations() {
  static constexpr Operation ops[] = {
      CASESIM_OPERATION(Roll, RollWeapon),
      CASESIM_OPERATION(Roll, GetRandomSkin),
  };
  return ops;
}

// The reveal of the free case scenes: the opener's hook first, then the shared reveal.
template <class Opener, class Roll>
void revealWithCataloguePrice(Roll& roll) {
  if (Opener* opener = roll.engine().template find<Opener>()) opener->GetSkin();
  roll.revealAtCataloguePrice(roll.engine());
}

}  // namespace variants
}  // namespace casesim
