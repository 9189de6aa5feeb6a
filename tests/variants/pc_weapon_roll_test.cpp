#include "variants/pc_weapon_roll.h"

#include <gtest/gtest.h>

#include "cases/odds.h"
#include "support/shipped_cases.h"
#include "variants/variant_rig.h"

namespace casesim {
namespace {

using testing::DesktopRig;

const Content& content() { return testing::gameContent(); }

// Every case has a set of its own: the elite cases' pictures differ from the standard ones, and
// no two cases share a material.
TEST(PC_WeaponRoll, EachCaseHasItsOwnMaterialSetFromTheContent) {
  DesktopRig rig;
  PC_WeaponRoll& roll = rig.roll();
  std::set<const Material*> all;
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    const std::vector<Material*>& set = roll.gunScreenMaterialsOf(c);
    ASSERT_EQ(set.size(), static_cast<std::size_t>(kKindCount));
    const std::vector<std::string>& pictures = content().art.gunScreens(content().cases.desktop.materialSets[c]);
    for (std::size_t k = 0; k < set.size(); ++k) {
      EXPECT_EQ(set[k]->texture, pictures[k]) << "case " << c << " kind " << k;
      all.insert(set[k]);
    }
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kShippedCases * kKindCount));
}

// Seeded, so the outcome is fixed; a wrong boundary or span would move a kind's share far more
// than the threshold allows.
TEST(PC_WeaponRoll, StepsOfEveryCaseFollowItsKindTable) {
  constexpr std::int64_t kSteps = 100'000;
  SeededRandom random(4242);
  DesktopRig rig(&random);
  PC_WeaponRoll& roll = rig.roll();
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    rig.flag(c);
    std::array<std::int64_t, kKindCount> counts{};
    for (std::int64_t n = 0; n < kSteps; ++n) {
      roll.RollWeapon();
      ++counts[static_cast<std::size_t>(roll.weaponNumber)];
    }
    const testing::ChiSquare fit = testing::chiSquare(counts, kindChances(content().cases.kindTables[c]));
    ASSERT_EQ(fit.degreesOfFreedom, 17) << "case " << c << ": every kind can come";
    EXPECT_LT(fit.statistic, testing::kChiSquare17At999) << "case " << c;
  }
}

}  // namespace
}  // namespace casesim
