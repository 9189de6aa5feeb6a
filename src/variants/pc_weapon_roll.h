#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/component.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

class Material;
class MeshRenderer;

// The desktop case scene's roll and reveal. Once PC_CaseOpener has flagged the opened case and
// started it, every fixed step advances the roll's pace; each roll step draws a kind by the
// flagged case's kind table and shows it on every case's gun screen, each in its own pictures. The
// reveal draws a skin of the last kind by the case's tier weights and leaves it, at its
// catalogue price, in the catalogue's hand-over slot.
//
// The reveal display, draw results, timing, case flags, sounds and tier weights come from
// VariantRoll; the per-case gun screens are this roll's own.
class PC_WeaponRoll : public Component, public variants::VariantRoll {
 public:
  // A case's gun screen and its pictures, shown as a pair of fields named after the case
  // (gunScreenFieldStem + "Materials" and + "Renderer").
  struct GunScreen {
    std::string materialsName;
    std::string rendererName;
    std::vector<Material*> materials;
    MeshRenderer* renderer = nullptr;
  };
  std::vector<GunScreen> gunScreens;  // by case index

  // The cases' flags, tier weights and gun screens, named after the cases.
  void nameCases(std::span<const std::string> caseNames);

  void fixedUpdate() override;

  void RollWeapon();
  void GetRandomSkin();

  // Case c's material set and gun screen, the pair named after the case.
  std::vector<Material*>& gunScreenMaterialsOf(std::size_t c) { return gunScreens[c].materials; }
  MeshRenderer*& gunScreenRendererOf(std::size_t c) { return gunScreens[c].renderer; }

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
