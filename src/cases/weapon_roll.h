#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cases/odds.h"
#include "cases/pending_opening.h"
#include "cases/reveal.h"
#include "cases/roll_timing.h"
#include "content/content.h"
#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

class AudioSource;
class GameObject;
class Image;
class InventoryManager;
class ItemManager;
class RevealGrid;
class Material;
class MeshRenderer;
class Text;

// The phone case scene's roll and reveal: once the case opener starts it, every fixed step
// advances the roll's pace and flips the opened case's gun screen through drawn weapon kinds;
// the kind of the last flip is won, and the reveal draws the skin of that kind by the case's
// tier weights, prices it in its tier's band, shows it and hands it to the inventory.
class WeaponRoll : public Component, public RollTiming {
 public:
  static constexpr float kRevealDelay = 1.0f;

  bool isCaseOpened = false;
  bool isFastOpen = false;
  std::vector<MeshRenderer*> gunScreenRenderers;
  std::vector<Material*> gunScreenMaterials;
  std::vector<Material*> elitGunScreenMaterials;
  GameObject* rollSound = nullptr;  // a template; each roll step spawns a copy that clicks

  std::vector<bool> activeCase;  // one mark per case
  std::int32_t weaponRateNumber = 0;
  std::int32_t weaponNumber = 0;
  // The tier weights of each case, each shown as a field named after its case (tierFieldName).
  std::vector<TierWeights> caseTierWeights;
  std::vector<std::int32_t>* tierRates = nullptr;  // one of caseTierWeights; null until the first roll step
  std::vector<std::int32_t> list;
  std::int32_t itemNumber = 0;
  std::int32_t weaponTier = 0;
  float weaponPrice = 0.0f;
  ItemManager* ItemManagerScript = nullptr;
  Image* weaponImage = nullptr;
  Image* weaponShadow = nullptr;
  Text* weaponName = nullptr;
  Text* weaponNameShadow = nullptr;
  Text* weaponPriceTxt = nullptr;
  Text* weaponPriceTxtShadow = nullptr;
  Image* weaponTierImage = nullptr;
  Image* weaponTierSymbolImage = nullptr;
  std::vector<Color> tierColors;
  std::vector<std::string> weaponTierSymbols;
  AudioSource* caseOpenedSound = nullptr;
  AudioSource* revealSound = nullptr;
  AudioSource* knifeRevealSound = nullptr;

  // Content tables by case index: the kind table of each case and the picture set of its gun screen.
  std::vector<KindTable> kindTables;
  std::vector<MaterialSet> materialSets;
  // How rare the win was, "1 in 412", from the exact odds of each case (by case index).
  Text* weaponOddsTxt = nullptr;
  std::vector<CaseOdds> caseChances;
  // Every skin the opening won: one, or one per opening of a multi-opening, the roll's first.
  std::vector<reveal::WonSkin> wonSkins;
  RevealGrid* RevealGridScript = nullptr;
  // A tier 4 or 5 win has its own moment: a burst in the tier's colour behind the card (its
  // animator's "RareBurst") and a rising sound, both left out under reduced motion.
  Image* rareBurst = nullptr;
  AudioSource* rareRevealSound = nullptr;

  void fixedUpdate() override;

  void RollWeapon();
  void GetRandomSkin();

  // Sizes the per-case marks and tier weights and names the weights' fields after the cases.
  void nameCases(const std::vector<std::string>& caseNames);
  // The tier weights of case c, the field named after the case.
  std::vector<std::int32_t>& tierWeightsOf(std::int32_t c);
  // The gun-screen pictures of case c's screen, by weapon kind.
  const std::vector<Material*>& picturesOf(std::size_t c) const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void rollStep();
  void handOver();
  void pinWonKind();
  void drawKinds();
  void showOnGunScreens();
  reveal::Display display() const;
  void recordWin();
  void record(InventoryManager& inventory, const reveal::WonSkin& won, const std::optional<pending::Opening>& opening);
  void revealTheRest(InventoryManager& inventory, const pending::Opening& opening);
  std::optional<reveal::WonSkin> drawAnother(std::int32_t c);
  void showRarity(std::int32_t s);
  void celebrateRareWins();
  std::int32_t markedCase() const;

  std::vector<std::string> tierFieldNames_;
  std::vector<std::int32_t> otherList_;  // the candidate list of each further opening, fresh each time
  // The opening being revealed was given up and refunded: its roll records nothing when it ends,
  // until a new opening is pending.
  bool openingGivenUp_ = false;
};

}  // namespace casesim
