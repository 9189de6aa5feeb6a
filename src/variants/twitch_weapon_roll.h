#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cases/roll_timing.h"
#include "content/content.h"
#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

class AudioSource;
class GameObject;
class Image;
class ItemManager;
class Material;
class MeshRenderer;
class Text;

// The streaming case scene's roll and reveal. It keeps the opening counter on screen at every
// fixed step. Kingdom, Elit, Lotus and KingdomV2 flip through all kinds alike and decide the
// won kind only at the final step, with fixed knife odds; the other cases draw by their kind
// tables at every step. All gun screens share one set of pictures.
class Twitch_WeaponRoll : public Component, public RollTiming {
 public:
  // Cases below this index have no kind table in this scene.
  static constexpr std::size_t kFixedOddsCases = 4;
  static constexpr std::string_view kCaseCountPrefix = "AÇILAN KASA : ";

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
  std::int32_t kingdomWeaponNumber = 0;
  std::vector<Material*> gunScreenMaterials;
  std::vector<MeshRenderer*> gunScreenRenderers;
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
  Text* caseCountText = nullptr;

  // The content's kind table of each case index; only cases from kFixedOddsCases up use theirs.
  std::vector<KindTable> kindTables;

  void fixedUpdate() override;

  void RollWeapon();
  void GetRandomSkin();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void showCaseCount();
  void drawKindWithFixedOdds(std::size_t c);
};

}  // namespace casesim
