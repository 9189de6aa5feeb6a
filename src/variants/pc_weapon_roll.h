#pragma once

#include <cstdint>
#include <string>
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

// The desktop case scene's roll and reveal. Once PC_CaseOpener has flagged the opened case and
// started it, every fixed step advances the roll's pace; each roll step draws a kind by the
// flagged case's kind table and shows it on all nine gun screens, each in its own pictures. The
// reveal draws a skin of the last kind by the case's tier weights and leaves it, at its
// catalogue price, in the catalogue's hand-over slot.
class PC_WeaponRoll : public Component, public RollTiming {
 public:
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
  std::vector<Material*> gunScreenMaterials;
  MeshRenderer* gunScreenRenderer = nullptr;
  std::vector<Material*> elitGunScreenMaterials;
  MeshRenderer* elitGunScreenRenderer = nullptr;
  std::vector<Material*> lotusGunScreenMaterials;
  MeshRenderer* lotusGunScreenRenderer = nullptr;
  std::vector<Material*> kingdomV2GunScreenMaterials;
  MeshRenderer* kingdomV2GunScreenRenderer = nullptr;
  std::vector<Material*> atlasGunScreenMaterials;
  MeshRenderer* atlasGunScreenRenderer = nullptr;
  std::vector<Material*> kingdom2GunScreenMaterials;
  MeshRenderer* kingdom2GunScreenRenderer = nullptr;
  std::vector<Material*> kingdom2EliteGunScreenMaterials;
  MeshRenderer* kingdom2EliteGunScreenRenderer = nullptr;
  std::vector<Material*> legionGunScreenMaterials;
  MeshRenderer* legionGunScreenRenderer = nullptr;
  std::vector<Material*> protocolGunScreenMaterials;
  MeshRenderer* protocolGunScreenRenderer = nullptr;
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

  // The content's kind table of each case index, the phone's tables case for case.
  std::vector<KindTable> kindTables;

  void fixedUpdate() override;

  void RollWeapon();
  void GetRandomSkin();

  // Case c's material set and gun screen, the pair named after the case.
  std::vector<Material*>& gunScreenMaterialsOf(std::size_t c);
  MeshRenderer*& gunScreenRendererOf(std::size_t c);

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
