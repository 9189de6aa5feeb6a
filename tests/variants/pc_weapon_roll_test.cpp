#include "variants/pc_weapon_roll.h"

#include <gtest/gtest.h>

#include <optional>

#include "cases/draw.h"
#include "cases/odds.h"
#include "economy/keys.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "variants/pc_case_opener.h"
#include "variants/variant_rig.h"
#include "variants/variant_roll_kit.h"

namespace casesim {
namespace {

using casesim::ScriptedRandom;
using testing::VariantRig;
using IntCall = ScriptedRandom::Call<std::int32_t>;

struct DesktopRig : VariantRig<PC_CaseOpener, PC_WeaponRoll> {
  explicit DesktopRig(Random* random = nullptr) : VariantRig(makeDesktopBuild(testing::gameContent()), random) {}

  void flag(std::size_t c) {
    for (std::size_t i = 0; i < kCaseCount; ++i) variants::caseFlag(roll(), i) = i == c;
  }
  // Runs the opening to its reveal and gives back the sounds of the reveal's frame.
  std::vector<AudioEvent> revealSounds(std::int32_t maxRoll) {
    roll().maxRoll = maxRoll;
    touch("OpenCase");
    std::vector<AudioEvent> sounds;
    for (int i = 0; i < kFrameLimit && !opener().weaponScreen->activeSelf(); ++i) {
      game.frame();
      sounds = game.engine->takeAudioEvents();
    }
    EXPECT_TRUE(opener().weaponScreen->activeSelf());
    return sounds;
  }
};

const Content& content() { return testing::gameContent(); }

int countNamed(const GameObject& root, std::string_view name) {
  int n = 0;
  for (std::size_t i = 0; i < root.childCount(); ++i) n += root.child(i)->name == name ? 1 : 0;
  return n;
}

TEST(PC_WeaponRoll, EveryStepSetsAllNineGunScreensInTheirOwnPictures) {
  constexpr std::int32_t kSteps = 5;
  DesktopRig rig;
  PC_WeaponRoll& roll = rig.roll();
  roll.maxRoll = kSteps;
  rig.touch("ChangeToLotusCase");
  rig.touch("OpenCase");
  rig.runUntilRolling();
  for (std::size_t c = 0; c < kCaseCount; ++c) roll.gunScreenRendererOf(c)->sharedMaterials.clear();
  rig.game.engine->takeAudioEvents();

  int steps = 0;
  int clicks = 0;
  for (int i = 0; i < rig.kFrameLimit && roll.isCaseOpened; ++i) {
    const std::int32_t before = roll.rollCount;
    rig.game.frame();
    for (const AudioEvent& e : rig.game.engine->takeAudioEvents()) clicks += e.clip == "roll_tick" ? 1 : 0;
    if (roll.rollCount == before) continue;
    ++steps;
    for (std::size_t c = 0; c < kCaseCount; ++c) {
      MeshRenderer& screen = *roll.gunScreenRendererOf(c);
      EXPECT_TRUE(screen.enabled);
      EXPECT_EQ(screen.material(), roll.gunScreenMaterialsOf(c)[static_cast<std::size_t>(roll.weaponNumber)])
          << "screen " << c << " at step " << steps;
    }
  }
  EXPECT_EQ(steps, kSteps);
  EXPECT_EQ(clicks, kSteps);
  EXPECT_EQ(countNamed(rig.scene().root(), "RollSound"), kSteps);
  EXPECT_TRUE(roll.isLotusCase);
}

// Every case has a set of its own: the elite cases' pictures differ from the standard ones, and
// no two cases share a material.
TEST(PC_WeaponRoll, EachCaseHasItsOwnMaterialSetFromTheContent) {
  DesktopRig rig;
  PC_WeaponRoll& roll = rig.roll();
  std::set<const Material*> all;
  for (std::size_t c = 0; c < kCaseCount; ++c) {
    const std::vector<Material*>& set = roll.gunScreenMaterialsOf(c);
    ASSERT_EQ(set.size(), static_cast<std::size_t>(kKindCount));
    const std::vector<std::string>& pictures = content().art.gunScreens(content().cases.desktop.materialSets[c]);
    for (std::size_t k = 0; k < set.size(); ++k) {
      EXPECT_EQ(set[k]->texture, pictures[k]) << "case " << c << " kind " << k;
      all.insert(set[k]);
    }
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kCaseCount * kKindCount));
}

struct RateRow {
  std::size_t c;
  std::int32_t rate;
  std::optional<IntCall> span;  // the second draw of a uniform row; none for a fixed kind
  std::int32_t kind;            // what the roll shows: the fixed kind, or the top of the span
};

TEST(PC_WeaponRoll, KindTablesHoldAtTheirRateBoundaries) {
  const RateRow rows[] = {
      {0, 25, IntCall{0, 3}, 2},
      {0, 26, IntCall{3, 5}, 4},
      {0, 99, IntCall{15, 17}, 16},
      {0, 100, {}, 17},
      {1, 60, {}, 14},
      {1, 64, {}, 17},
      {1, 65, IntCall{0, 18}, 17},
      {4, 95, IntCall{15, 17}, 16},
      {4, 96, {}, 17},
      {5, 20, IntCall{0, 5}, 4},
      {5, 21, IntCall{5, 8}, 7},
      {7, 85, IntCall{15, 17}, 16},
      {7, 86, {}, 17},
      {8, 75, IntCall{15, 17}, 16},
      {8, 76, {}, 17},
  };
  for (const RateRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "case " << row.c << " rate " << row.rate);
    ScriptedRandom random;
    DesktopRig rig(&random);
    rig.flag(row.c);
    random.queueInts({row.rate});
    if (row.span) random.queueInts({row.kind});
    rig.roll().RollWeapon();
    EXPECT_EQ(rig.roll().weaponRateNumber, row.rate);
    EXPECT_EQ(rig.roll().weaponNumber, row.kind);
    std::vector<IntCall> expected{{1, 101}};
    if (row.span) expected.push_back(*row.span);
    EXPECT_EQ(random.intCalls, expected);
  }
}

TEST(PC_WeaponRoll, EachCaseFlagSelectsItsOwnTierWeights) {
  for (std::size_t c = 0; c < kCaseCount; ++c) {
    SCOPED_TRACE(variants::kTierFieldNames[c]);
    DesktopRig rig;
    PC_WeaponRoll& roll = rig.roll();
    rig.flag(c);
    roll.RollWeapon();
    EXPECT_EQ(roll.tierRates, &variants::tierWeightsOf(roll, c));
    EXPECT_EQ(*roll.tierRates, content().cases.desktop.tierWeights[c]);
  }
}

TEST(PC_WeaponRoll, WithNoFlagAStepKeepsTheKindAndTheWeights) {
  ScriptedRandom random;
  DesktopRig rig(&random);
  rig.flag(kCaseCount);
  rig.roll().weaponNumber = 6;
  rig.roll().RollWeapon();
  EXPECT_TRUE(random.intCalls.empty());
  EXPECT_EQ(rig.roll().tierRates, nullptr);
  EXPECT_EQ(rig.roll().atlasGunScreenRenderer->material(), rig.roll().atlasGunScreenMaterials[6]);
}

// The desktop reveal keeps the catalogue price: the hand-over slot carries it unchanged and no
// inventory record or any other key is written.
TEST(PC_WeaponRoll, TheRevealHandsOverTheCataloguePriceAndRecordsNothing) {
  DesktopRig rig;
  rig.touch("ChangeToKingdomV2Case");
  rig.openAndReveal(4);
  const PC_WeaponRoll& roll = rig.roll();
  const ItemManager& items = *roll.ItemManagerScript;
  const ItemAddress won = unpack(roll.itemNumber);
  ASSERT_TRUE(items.hasEntry(won));
  EXPECT_EQ(won.kind, roll.weaponNumber);
  EXPECT_EQ(items.ItemNumber, roll.itemNumber);
  EXPECT_EQ(items.ItemValue, items.price(won));
  EXPECT_EQ(roll.weaponPrice, items.price(won));
  EXPECT_EQ(roll.weaponTier, items.tier(won));
  EXPECT_EQ(roll.weaponName->text, items.name(won));
  EXPECT_EQ(roll.weaponImage->sprite, items.sprite(won));
  EXPECT_EQ(roll.weaponShadow->sprite, roll.weaponImage->sprite);
  EXPECT_EQ(roll.weaponNameShadow->text, roll.weaponName->text);
  const auto t = static_cast<std::size_t>(roll.weaponTier - 1);
  EXPECT_EQ(roll.weaponTierImage->color, content().tuning.tierColors[t]);
  EXPECT_EQ(roll.weaponTierSymbolImage->sprite, content().tuning.weaponTierSymbols[t]);
  EXPECT_EQ(rig.storedKeys(), (std::set<std::string>{std::string(keys::caseCount), std::string(keys::activeCase)}));
}

TEST(PC_WeaponRoll, AnyKnifeCanBeWonAndItsSoundPlaysAtOnce) {
  const std::vector<std::string>& knives = content().catalogue.kinds[kKnivesKind].sprites;
  const auto last = static_cast<std::int32_t>(knives.size()) - 1;
  ScriptedRandom random;
  random.queueInts({100, last});  // Kingdom's rate 100 is a knife
  DesktopRig rig(&random);
  const std::vector<AudioEvent> sounds = rig.revealSounds(1);

  const PC_WeaponRoll& roll = rig.roll();
  EXPECT_EQ(random.intCalls.back(), (IntCall{0, last + 1}));
  EXPECT_EQ(roll.itemNumber, 17000 + last);
  EXPECT_EQ(roll.weaponName->text, content().catalogue.kinds[kKnivesKind].names.back());
  const std::vector<AudioEvent> expected = {{"case_opened", 1.0f, 0.0f}, {"knife_reveal", 1.0f, 0.0f}};
  EXPECT_EQ(sounds, expected);
  EXPECT_EQ(roll.revealSound->pitch, draw::tierReveal(roll.weaponTier)->pitch) << "the pitch still follows the tier";
}

TEST(PC_WeaponRoll, AnotherKindsRevealSoundFollowsASecondLaterAtItsTiersPitch) {
  ScriptedRandom random;
  random.queueInts({25, 0, 0});  // Kingdom, kind 0, the first candidate
  DesktopRig rig(&random);
  const std::vector<AudioEvent> sounds = rig.revealSounds(1);
  const float pitch = draw::tierReveal(rig.roll().weaponTier)->pitch;
  const std::vector<AudioEvent> expected = {{"case_opened", 1.0f, 0.0f}, {"reveal", pitch, 1.0f}};
  EXPECT_EQ(sounds, expected);
}

// Content changed under an old save can leave a kind with nothing the case may draw: the reveal
// then records nothing, says so once in the log, and the reload still works.
TEST(PC_WeaponRoll, AnEmptyCandidateListRecordsNothingAndLeavesTheSceneUsable) {
  constexpr std::int32_t kSable = 13;  // Kingdom's rate 56 is always this kind
  ScriptedRandom random;
  random.queueInts({56});
  DesktopRig rig(&random);
  PC_WeaponRoll& roll = rig.roll();
  for (std::int32_t& tier : roll.ItemManagerScript->kinds[kSable].tiers) tier = 1;
  roll.kingdomTiers[0] = 0;
  rig.openAndReveal(1);

  EXPECT_EQ(roll.ItemManagerScript->ItemNumber, 0);
  EXPECT_EQ(roll.ItemManagerScript->ItemValue, 0.0f);
  EXPECT_EQ(roll.weaponName->text, "");
  EXPECT_EQ(random.intCalls.size(), 1u) << "no pick from an empty list";
  const auto& lines = rig.game.engine->log().lines;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("Nothing to reveal"); }),
            1);

  rig.touch("ReloadCase");
  rig.game.frame();
  EXPECT_TRUE(rig.opener().unlockButton->activeSelf());
  EXPECT_FALSE(rig.opener().weaponScreen->activeSelf());
}

// Seeded, so the outcome is fixed; a wrong boundary or span would move a kind's share far more
// than the threshold allows.
TEST(PC_WeaponRoll, StepsOfEveryCaseFollowItsKindTable) {
  constexpr std::int64_t kSteps = 100'000;
  SeededRandom random(4242);
  DesktopRig rig(&random);
  PC_WeaponRoll& roll = rig.roll();
  for (std::size_t c = 0; c < kCaseCount; ++c) {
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
