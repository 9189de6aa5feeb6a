// A tier 4 or 5 win has a moment of its own: a burst in its tier's colour behind the card and a
// rising sound; a common win, or any win under reduced motion, has neither.
#include <gtest/gtest.h>

#include "cases/case_rig.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "scenes/sound_clips.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::rigKind;

struct Row {
  std::int32_t tier;
  bool reducedMotion;
  bool moment;
};

TEST(RareReveal, OnlyATierFourOrFiveWinBurstsAndRisesAndNotUnderReducedMotion) {
  for (const Row row :
       {Row{5, false, true}, Row{4, false, true}, Row{3, false, false}, Row{1, false, false}, Row{5, true, false}}) {
    SCOPED_TRACE("tier " + std::to_string(row.tier) + (row.reducedMotion ? ", reduced motion" : ""));
    CaseRig rig;
    rig.engine().setPlayerOptions({.reducedMotion = row.reducedMotion});
    rig.load();
    // Every skin of every kind of this one tier, so whatever the roll lands on wins that tier.
    for (int k = 0; k < kKindCount; ++k) rig.items().kinds[static_cast<std::size_t>(k)] = rigKind(k, {row.tier});
    rig.store().setInt(keys::rankNumber, 24);
    rig.frame();
    rig.act([&] {
      rig.opener().FastOpenCase();
      rig.opener().OpenCase();
    });
    rig.sounds();
    int rises = 0;
    while (!rig.opener().weaponScreen->activeSelf()) {
      rig.frame();
      rises += CaseRig::count(rig.sounds(), clips::kRareReveal);
    }
    ASSERT_EQ(rig.roll().weaponTier, row.tier);
    const Image& burst = *rig.roll().rareBurst;
    EXPECT_EQ(burst.gameObject().activeInHierarchy(), row.moment);
    EXPECT_EQ(burst.gameObject().getComponent<Animator>()->getBool("RareBurst"), row.moment);
    EXPECT_EQ(rises, row.moment ? 1 : 0);
    if (row.moment) {
      const Color tierColor = rig.roll().tierColors[static_cast<std::size_t>(row.tier - 1)];
      EXPECT_EQ(burst.color.r, tierColor.r);
      EXPECT_EQ(burst.color.g, tierColor.g);
      EXPECT_EQ(burst.color.b, tierColor.b);
    }
  }
}

}  // namespace
}  // namespace casesim
