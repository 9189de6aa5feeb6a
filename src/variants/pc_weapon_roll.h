#pragma once

#include <cstddef>
#include <vector>

#include "platform/component.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

class Material;
class MeshRenderer;

// The desktop case scene's roll and reveal. Once PC_CaseOpener has flagged the opened case and
// started it, every fixed step advances the roll's pace; each roll step draws a kind by the
// flagged case's kind table and shows it on all nine gun screens, each in its own pictures. The
// reveal draws a skin of the last kind by the case's tier weights and leaves it, at its
// catalogue price, in the catalogue's hand-over slot.
//
// The reveal display, draw results, timing, case flags, sounds and tier weights come from
// VariantRoll; the per-case gun screens are this roll's own.
class PC_WeaponRoll : public Component, public variants::VariantRoll {
 public:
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
