#pragma once

#include <cstdint>
#include <span>
#include <string>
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
// the opened case with a flag per case and keep a tier-weight array per case, each named after
// its case, reveal without a price band and leave the win in the catalogue's hand-over slot.
namespace variants {

inline constexpr float kRevealDelay = 1.0f;

// One case as a roll knows it: the mark of the opened case and the case's tier weights, shown
// as the fields caseFlagName and tierFieldName make of its name.
struct RollCase {
  std::string flagName;
  std::string tierName;
  bool flag = false;
  std::vector<std::int32_t> tiers;
};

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
  GameObject* rollSound = nullptr;  // a template; each roll step spawns a copy that clicks
  AudioSource* caseOpenedSound = nullptr;
  AudioSource* revealSound = nullptr;
  AudioSource* knifeRevealSound = nullptr;
  std::vector<Color> tierColors;
  std::int32_t itemNumber = 0;
  std::vector<std::int32_t> list;
  std::vector<RollCase> cases;                     // by case index
  std::vector<std::int32_t>* tierRates = nullptr;  // the tiers of one of the cases; null until a case rolls

  // The content's kind table of each case index.
  std::vector<KindTable> kindTables;

  // One unmarked case per name, its fields named after it.
  void nameCases(std::span<const std::string> caseNames);
  // Case c's flag and tier-weight array.
  bool& caseFlag(std::size_t c) { return cases[c].flag; }
  std::vector<std::int32_t>& tierWeightsOf(std::size_t c) { return cases[c].tiers; }

  // Calls `visit(c)` for every marked case in ascending order; with several marked, the last
  // call (the highest index) is the one whose results stay.
  template <class Visit>
  void forEachMarkedCase(Visit&& visit) {
    for (std::size_t c = 0; c < cases.size(); ++c)
      if (cases[c].flag) visit(c);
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
