#include "variants/twitch_weapon_roll.h"

#include <charconv>

#include "cases/odds.h"
#include "economy/keys.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "variants/twitch_case_opener.h"
#include "variants/variant_roll_kit.h"

namespace casesim {

void Twitch_WeaponRoll::fixedUpdate() {
  showCaseCount();
  if (!isCaseOpened) return;
  for (MeshRenderer* screen : gunScreenRenderers) screen->enabled = true;
  variants::advanceRoll(*this);
}

// Rewritten at every fixed step, so it must not allocate: the label keeps its capacity.
void Twitch_WeaponRoll::showCaseCount() {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, engine().store().getInt(keys::caseCount));
  std::string& text = caseCountText->text;
  text.assign(kCaseCountPrefix);
  text.append(digits, written.ptr);
}

void Twitch_WeaponRoll::RollWeapon() {
  forEachMarkedCase([this](std::size_t c) {
    if (c < kFixedOddsCases)
      drawKindWithFixedOdds(c);
    else
      drawKindByTable(c, engine().random());
  });
  selectTierWeights();
  for (MeshRenderer* screen : gunScreenRenderers)
    screen->setMaterial(gunScreenMaterials[static_cast<std::size_t>(weaponNumber)]);
}

// Until the final step the reel only entertains: any kind, a knife included, wins nothing. The
// final step wins a knife only on the top draw of [1, n), one chance in n - 1.
void Twitch_WeaponRoll::drawKindWithFixedOdds(std::size_t c) {
  Random& random = engine().random();
  if (rollCount < maxRoll - 1) {
    weaponNumber = random.range(0, kKindCount);
    return;
  }
  const std::int32_t n = kStreamingFinalKnifeOneIn[c] + 1;
  kingdomWeaponNumber = random.range(1, n);
  weaponNumber = kingdomWeaponNumber == n - 1 ? kKnivesKind : random.range(0, kKnivesKind);
}

void Twitch_WeaponRoll::GetRandomSkin() { variants::revealWithCataloguePrice<Twitch_CaseOpener>(*this); }

const ClassInfo& Twitch_WeaponRoll::classInfo() const {
  static const ClassInfo info{"Twitch_WeaponRoll", variants::rollOperations<Twitch_WeaponRoll>()};
  return info;
}

void Twitch_WeaponRoll::visitFields(FieldVisitor& v) {
  visitRevealAndTiming(v);
  field(v, "kingdomWeaponNumber", kingdomWeaponNumber);
  field(v, "gunScreenMaterials", gunScreenMaterials);
  field(v, "gunScreenRenderers", gunScreenRenderers);
  visitFlagsToTierRates(v);
  field(v, "caseCountText", caseCountText);
}

}  // namespace casesim
