#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

class Material;
class MeshRenderer;
class Text;

// The streaming case scene's roll and reveal. It keeps the opening counter on screen at every
// fixed step. Kingdom, Elit, Lotus and KingdomV2 flip through all kinds alike and decide the
// won kind only at the final step, with fixed knife odds; the other cases draw by their kind
// tables at every step. All gun screens share one set of pictures.
//
// The reveal display, draw results, timing, case flags, sounds and tier weights come from
// VariantRoll; only cases from kFixedOddsCases up use their kind tables.
class Twitch_WeaponRoll : public Component, public variants::VariantRoll {
 public:
  // Cases below this index have no kind table in this scene.
  static constexpr std::size_t kFixedOddsCases = 4;
  static constexpr std::string_view kCaseCountPrefix = "AÇILAN KASA : ";

  std::int32_t kingdomWeaponNumber = 0;
  std::vector<Material*> gunScreenMaterials;
  std::vector<MeshRenderer*> gunScreenRenderers;
  Text* caseCountText = nullptr;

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
