/*
 * Drives WeaponRoll through its two halves: the timed roll, which picks a kind at each step and
 * points tierRates at the opened case's weights, and the reveal, which picks a skin of that kind,
 * values it and records it. Timing tests set maxRoll and rollRate, call startRoll and count
 * frames; table tests call RollWeapon directly; many reveal tests use revealKind to skip the roll.
 * Where exact draws matter, a ScriptedRandom is filled in the order the code draws and handed to
 * the rig, and its call log then shows the bounds that were asked for.
 */
#include "cases/weapon_roll.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cases/case_opener.h"
#include "cases/case_rig.h"
#include "economy/keys.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/number_format.h"
#include "platform/rendering.h"
#include "support/scripted_random.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::framesIn;
using testing::rigKind;

// Starts the roll at once, as the case opener does one second after an opening.
void startRoll(CaseRig& rig, std::size_t c) {
  // Both flags are set in one act, so the roll already knows its case when it starts. The act also
  // lets the roll run, so a fast enough rollRate makes the first step in here.
  rig.act([&] {
    rig.roll().activeCase[c] = true;
    rig.roll().isCaseOpened = true;
  });
}

// Looks at direct children alone, not at the whole tree below root.
int countCopies(GameObject& root, const std::string& name) {
  int n = 0;
  for (std::size_t i = 0; i < root.childCount(); ++i) n += root.child(i)->name == name ? 1 : 0;
  return n;
}

TEST(WeaponRoll, NormalRollMakesMaxRollStepsAndClicksAndWinsTheLastKindShown) {
  for (const std::int32_t n : {1, 3, 7}) {
    SCOPED_TRACE(n);
    CaseRig rig;
    rig.load();
    WeaponRoll& roll = rig.roll();
    roll.maxRoll = n;
    // Slower than the 0.02 that steps at every fixed step, so startRoll returns before the first
    // step and the loop below sees all n of them.
    roll.rollRate = 0.04f;
    const std::string click = roll.rollSound->getComponent<AudioSource>()->clip;
    // Reading the sounds also empties the log, so what was played while loading is not counted as
    // clicks.
    rig.sounds();
    startRoll(rig, 0);

    std::vector<std::int32_t> kinds;
    int clicks = 0;
    // The limit of 200 frames makes a roll that does not end fail the checks below instead of
    // hanging the test.
    for (int f = 0; f < 200 && roll.isCaseOpened; ++f) {
      const std::int32_t before = roll.rollCount;
      rig.frame();
      clicks += CaseRig::count(rig.sounds(), click);
      if (roll.rollCount != before) kinds.push_back(roll.weaponNumber);
    }
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(roll.rollCount, n);
    EXPECT_EQ(clicks, n);
    // Each step leaves its own copy of the click sound object directly under the scene root, so
    // the copies count the steps a second way.
    EXPECT_EQ(countCopies(rig.engine().scene()->root(), roll.rollSound->name), n);

    ASSERT_GT(rig.untilReveal(), 0);
    EXPECT_EQ(roll.rollCount, n);
    // The kind was settled by the last step; the reveal adds a skin to it and does not roll the
    // kind again.
    EXPECT_EQ(unpack(rig.items().ItemNumber).kind, kinds.back());
    const auto& pictures = roll.gunScreenMaterials;
    EXPECT_EQ(roll.gunScreenRenderers[0]->material(), pictures[static_cast<std::size_t>(kinds.back())]);
  }
}

TEST(WeaponRoll, FastOpenEndsAfterTheFirstStepWhateverMaxRollIs) {
  for (const std::int32_t maxRoll : {1, 24, 500}) {
    SCOPED_TRACE(maxRoll);
    CaseRig rig;
    rig.load();
    WeaponRoll& roll = rig.roll();
    roll.maxRoll = maxRoll;
    roll.isFastOpen = true;
    startRoll(rig, 3);
    while (roll.rollCount == 0) rig.frame();
    // The step itself does not close the roll; the check that ends it comes one frame later, even
    // with maxRoll 1.
    EXPECT_TRUE(roll.isCaseOpened);
    rig.frame();
    EXPECT_FALSE(roll.isCaseOpened);
    // Long enough for the reveal to come and go, to show that no late step follows.
    rig.seconds(3.0f);
    EXPECT_EQ(roll.rollCount, 1);
  }
}

TEST(WeaponRoll, FastOpenSwitchedOnMidRollEndsItAtTheNextFixedStep) {
  CaseRig rig;
  rig.load();
  WeaponRoll& roll = rig.roll();
  roll.maxRoll = 30;
  startRoll(rig, 0);
  while (roll.rollCount < 3) rig.frame();
  // The act is enough to end the roll: the flag is seen before another step is made, so the count
  // stays at 3.
  rig.act([&] { roll.isFastOpen = true; });
  EXPECT_FALSE(roll.isCaseOpened);
  rig.seconds(2.0f);
  EXPECT_EQ(roll.rollCount, 3);
}

TEST(WeaponRoll, HandOverMakesNoStepAndTheRevealFollowsOneSecondLater) {
  CaseRig rig;
  rig.load();
  WeaponRoll& roll = rig.roll();
  roll.maxRoll = 2;
  roll.rollRate = 0.02f;  // a step at every fixed step until the roll is over
  const std::string click = roll.rollSound->getComponent<AudioSource>()->clip;
  startRoll(rig, 0);  // first step
  rig.frame();        // second step
  ASSERT_EQ(roll.rollCount, 2);
  rig.sounds();
  rig.frame();  // the hand-over
  EXPECT_FALSE(roll.isCaseOpened);
  EXPECT_EQ(roll.rollCount, 2);
  EXPECT_EQ(CaseRig::count(rig.sounds(), click), 0);
  // One frame short of a full second after the hand-over the weapon screen must still be hidden;
  // the next frame shows it.
  rig.frames(framesIn(1.0f) - 1);
  EXPECT_FALSE(rig.opener().weaponScreen->activeSelf());
  rig.frame();
  EXPECT_TRUE(rig.opener().weaponScreen->activeSelf());
}

TEST(WeaponRoll, RollRateGrowsByHalfEverySecondUntilItReachesOne) {
  struct Case {
    float initial;
    std::vector<float> afterEachSecond;
  };
  // Each second multiplies a rate below 1 by 1.5. From 0.12 the sixth second takes 0.91125 to
  // 1.366875, past 1, and there it stays; rates that start at 1.0 or 1.7 do not grow at all.
  const Case cases[] = {
      {0.9f, {1.35f, 1.35f, 1.35f}},
      {1.0f, {1.0f, 1.0f, 1.0f}},
      {1.7f, {1.7f, 1.7f}},
      {0.12f, {0.18f, 0.27f, 0.405f, 0.6075f, 0.91125f, 1.366875f, 1.366875f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    CaseRig rig;
    rig.load();
    WeaponRoll& roll = rig.roll();
    // Far more steps than the test has time for, so the roll cannot end while the rate is being
    // sampled.
    roll.maxRoll = 100000;
    roll.rollRate = c.initial;
    startRoll(rig, 0);
    // Just before the first whole second the rate must be untouched, hence the exact comparison.
    rig.seconds(0.9f);
    EXPECT_EQ(roll.rollRate, c.initial);
    // Sampled a fifth of a second after each whole second of the roll.
    rig.seconds(0.3f);
    for (const float expected : c.afterEachSecond) {
      EXPECT_FLOAT_EQ(roll.rollRate, expected);
      rig.seconds(1.0f);
    }
  }
}

TEST(WeaponRoll, EveryGunScreenIsLitAtEveryStepButOnlyTheOpenedCasesPictureChanges) {
  constexpr std::size_t opened = 6;
  CaseRig rig;
  rig.load();
  WeaponRoll& roll = rig.roll();
  std::vector<Material*> before;
  for (MeshRenderer* screen : roll.gunScreenRenderers) {
    EXPECT_FALSE(screen->enabled);
    before.push_back(screen->material());
  }
  roll.rollRate = 0.04f;
  startRoll(rig, opened);
  for (int f = 0; f < 20; ++f) {
    rig.act([&] {
      // Darkens the screens by hand, so finding them lit after the act proves the roll lit them
      // again rather than once at the start.
      for (MeshRenderer* screen : roll.gunScreenRenderers) screen->enabled = false;
    });
    for (MeshRenderer* screen : roll.gunScreenRenderers) EXPECT_TRUE(screen->enabled);
  }
  // Without at least one step the picture comparison below would say nothing about the opened
  // case.
  ASSERT_GT(roll.rollCount, 0);
  for (std::size_t c = 0; c < roll.gunScreenRenderers.size(); ++c) {
    // Case 6 draws from the elite pictures; the other screens must still hold the material they
    // had before the roll.
    Material* expected =
        c == opened ? roll.elitGunScreenMaterials[static_cast<std::size_t>(roll.weaponNumber)] : before[c];
    EXPECT_EQ(roll.gunScreenRenderers[c]->material(), expected) << c;
  }
}

TEST(WeaponRoll, EachCaseShowsTheKindFromItsPictureSetAndSelectsItsTierWeights) {
  // Cases 1, 2, 6 and 8 show the elite pictures, the rest the plain ones.
  const bool elite[kShippedCases] = {false, true, true, false, false, false, true, false, true};
  CaseRig rig;
  rig.load();
  WeaponRoll& roll = rig.roll();
  // No weights are chosen until the first RollWeapon; a reveal before that has nothing to draw
  // from.
  EXPECT_EQ(roll.tierRates, nullptr);
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(c);
    rig.act([&] {
      // Clears the mark of the case before, because with two marks the higher index would decide.
      roll.activeCase.assign(kShippedCases, false);
      roll.activeCase[c] = true;
      roll.RollWeapon();
    });
    const auto& set = elite[c] ? roll.elitGunScreenMaterials : roll.gunScreenMaterials;
    EXPECT_EQ(roll.gunScreenRenderers[c]->material(), set[static_cast<std::size_t>(roll.weaponNumber)]);
    // Compares addresses: tierRates must point at the roll's own weights for this case, not at a
    // copy. The next check compares the values with the content.
    EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(static_cast<std::int32_t>(c)));
    EXPECT_EQ(*roll.tierRates, testing::gameContent().cases.tierWeights[c]);
  }
}

// One expected lookup: in case c, this rate selects the kinds from the first to the last given.
// Equal ends stand for a row of a single kind.
struct RateRow {
  std::size_t c;
  std::int32_t rate;
  std::int32_t from;  // the kinds the rate's row gives, both ends included
  std::int32_t to;
};

TEST(WeaponRoll, EveryRateFallsInTheRowOfItsCasesKindTable) {
  // Rates are picked mostly at the edges of rows: in case 0, rate 25 still gives kinds 0 to 2 and
  // rate 26 already gives 3 to 4.
  const RateRow rows[] = {
      {0, 1, 0, 2},    {0, 25, 0, 2},   {0, 26, 3, 4},    {0, 99, 15, 16}, {0, 100, 17, 17}, {1, 1, 3, 4},
      {1, 60, 14, 14}, {1, 61, 17, 17}, {1, 64, 17, 17},  {1, 65, 0, 17},  {1, 100, 0, 17},  {2, 20, 0, 4},
      {2, 90, 14, 14}, {2, 91, 15, 16}, {2, 100, 17, 17}, {3, 80, 14, 14}, {3, 81, 15, 16},  {3, 100, 17, 17},
      {4, 30, 5, 7},   {4, 95, 15, 16}, {4, 96, 17, 17},  {5, 20, 0, 4},   {5, 21, 5, 7},    {5, 100, 17, 17},
      {6, 35, 8, 10},  {6, 36, 11, 12}, {6, 90, 15, 16},  {6, 91, 17, 17}, {7, 80, 14, 14},  {7, 85, 15, 16},
      {7, 86, 17, 17}, {8, 70, 14, 14}, {8, 75, 15, 16},  {8, 76, 17, 17},
  };
  for (const RateRow& row : rows) {
    for (const std::int32_t kind : {row.from, row.to}) {
      SCOPED_TRACE("case " + std::to_string(row.c) + " rate " + std::to_string(row.rate) + " kind " +
                   std::to_string(kind));
      ScriptedRandom random;
      random.queueInts({row.rate});
      // A row of one kind needs no second draw, so none is queued and none is expected in the call
      // log.
      if (row.from != row.to) random.queueInts({kind});
      CaseRig rig(&random);
      rig.load();
      WeaponRoll& roll = rig.roll();
      rig.act([&] {
        roll.activeCase[row.c] = true;
        roll.RollWeapon();
      });
      EXPECT_EQ(roll.weaponRateNumber, row.rate);
      EXPECT_EQ(roll.weaponNumber, kind);
      // The upper bound is exclusive, so {1, 101} yields rates 1 to 100. For the row of kinds 0 to
      // 2 the second call is {0, 3}.
      std::vector<ScriptedRandom::Call<std::int32_t>> expected = {{1, 101}};
      if (row.from != row.to) expected.push_back({row.from, row.to + 1});
      EXPECT_EQ(random.intCalls, expected);
    }
  }
}

TEST(WeaponRoll, WithTwoCasesMarkedTheHigherIndexDecides) {
  ScriptedRandom random;
  random.queueInts({100, 17, 50, 10});  // case 1: rate 100, a knife from its all-kinds row; case 4: rate 50, kind 10
  CaseRig rig(&random);
  rig.load();
  WeaponRoll& roll = rig.roll();
  // Marked cases are rolled in index order, each taking its own two draws. Case 4 comes last and
  // overwrites the rate, the kind and the weights left by case 1.
  rig.act([&] {
    roll.activeCase[1] = true;
    roll.activeCase[4] = true;
    roll.RollWeapon();
  });
  EXPECT_EQ(roll.weaponRateNumber, 50);
  EXPECT_EQ(roll.weaponNumber, 10);
  EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(4));
}

// A reveal of `kind` straight from the hook, with `weights` as the rolled case's tier weights.
void revealKind(CaseRig& rig, std::int32_t kind, std::vector<std::int32_t> weights) {
  WeaponRoll& roll = rig.roll();
  // Replaces case 0's weights in this rig and points tierRates at them below, standing in for what
  // a roll step would have set up.
  roll.tierWeightsOf(0) = std::move(weights);
  rig.act([&] {
    roll.weaponNumber = kind;
    roll.tierRates = &roll.tierWeightsOf(0);
    roll.GetRandomSkin();
  });
}

TEST(WeaponRoll, CandidatesFollowTheTierWeightsAndAWeightOfZeroNeverEnters) {
  struct Row {
    const char* what;
    std::vector<std::int32_t> tiers;
    std::vector<std::int32_t> weights;
    std::vector<std::int32_t> list;
  };
  // In the first row, skin 0 has tier 1 with weight 0 and is left out, skin 1 (tier 2) enters
  // twice, skin 3 (tier 4) twice, skin 4 (tier 3) three times and skin 5 (tier 5) once. The list
  // holds skin indexes, not tiers.
  const Row rows[] = {
      {"weights by tier", {1, 2, 1, 4, 3, 5}, {0, 2, 3, 2}, {1, 1, 3, 3, 4, 4, 4, 5}},
      {"tier 5 once whatever the fifth weight", {5, 1}, {1, 1, 1, 1, 40}, {0, 1}},
      {"tiers 0 and 6 never", {0, 2, 6, 2, 7, -1}, {1, 1, 1, 1}, {1, 3}},
      {"negative weight counts as none", {3, 4}, {1, 1, -5, 2}, {1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedRandom random;
    // Draws the last place in the list. With eight entries the call is {0, 8}, the answer 7, and
    // the win is skin 5 of kind 4.
    const auto last = static_cast<std::int32_t>(row.list.size()) - 1;
    random.queueInts({last}).queueFloats({10.0f});
    CaseRig rig(&random);
    rig.load();
    rig.items().kinds[4] = rigKind(4, row.tiers);
    revealKind(rig, 4, row.weights);
    EXPECT_EQ(rig.roll().list, row.list);
    ASSERT_FALSE(random.intCalls.empty());
    EXPECT_EQ(random.intCalls.front(), (ScriptedRandom::Call<std::int32_t>{0, last + 1}));
    EXPECT_EQ(rig.items().ItemNumber, pack(4, row.list.back()));
  }
}

TEST(WeaponRoll, AKindOfOnlyTierFiveSkinsIsUniformInEveryCase) {
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(c);
    ScriptedRandom random;
    random.queueInts({2}).queueFloats({9.0f});
    CaseRig rig(&random);
    rig.load();
    // Tier 5 enters once per skin whatever the weights are, so four such skins give four equal
    // places in all the shipped cases.
    rig.items().kinds[9] = rigKind(9, {5, 5, 5, 5});
    revealKind(rig, 9, testing::gameContent().cases.tierWeights[c]);
    EXPECT_EQ(rig.roll().list, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(random.intCalls.front(), (ScriptedRandom::Call<std::int32_t>{0, 4}));
    EXPECT_EQ(rig.items().ItemNumber, pack(9, 2));
  }
}

// What a tier does to a win: how far its value may fall below or rise above the catalogue price,
// as shares of that price, and the pitch of the reveal sound.
struct Band {
  std::int32_t tier;
  float below;
  float above;
  float pitch;
};
constexpr Band kBands[] = {
    {1, 0.5f, 0.1f, 2.0f}, {2, 0.5f, 0.2f, 1.5f}, {3, 0.2f, 0.3f, 1.0f}, {4, 0.1f, 0.3f, 0.75f}, {5, 0.1f, 0.3f, 0.5f}};

TEST(WeaponRoll, TheRecordedValueIsDrawnInTheTiersBandAndShownAsPrice) {
  constexpr float price = 37.5f;
  for (const Band& band : kBands) {
    // Tier 1 at 37.5 gives 18.75 to 41.25. The bounds are compared exactly with the recorded call,
    // so the order of the float operations matters here and should not be simplified.
    const float low = price + price * (-band.below);
    const float high = price + price * band.above;
    // Queues each end of the band in turn, to show that the drawn value is stored and displayed
    // without being changed.
    for (const float drawn : {low, high}) {
      SCOPED_TRACE("tier " + std::to_string(band.tier) + " value " + std::to_string(drawn));
      ScriptedRandom random;
      random.queueInts({0}).queueFloats({drawn});
      CaseRig rig(&random);
      rig.load();
      rig.items().kinds[2] = rigKind(2, {band.tier}, {price});
      revealKind(rig, 2, {1, 1, 1, 1});
      WeaponRoll& roll = rig.roll();
      ASSERT_EQ(random.floatCalls.size(), 1u);
      EXPECT_EQ(random.floatCalls[0], (ScriptedRandom::Call<float>{low, high}));
      EXPECT_EQ(roll.weaponTier, band.tier);
      EXPECT_EQ(roll.weaponPrice, drawn);
      // Cards are numbered from 1, so the first win in an empty store goes under key 1, with its
      // value under the matching value key.
      EXPECT_EQ(rig.store().findInt(keys::itemKey(1)), pack(2, 0));
      EXPECT_EQ(rig.store().findFloat(keys::itemValueKey(1)), drawn);
      const std::string shown = "$" + formatNumber(drawn, "0.00", {});
      EXPECT_EQ(roll.weaponPriceTxt->text, shown);
      EXPECT_EQ(roll.weaponPriceTxtShadow->text, shown);
      EXPECT_EQ(roll.revealSound->pitch, band.pitch);
      // Tiers run from 1 to 5 while the colours and symbols are indexed from 0.
      EXPECT_EQ(roll.weaponTierImage->color, roll.tierColors[static_cast<std::size_t>(band.tier - 1)]);
      EXPECT_EQ(roll.weaponTierSymbolImage->sprite, roll.weaponTierSymbols[static_cast<std::size_t>(band.tier - 1)]);
    }
  }
}

TEST(WeaponRoll, AKnifeRevealPlaysTheKnifeSoundAtOnceAndStillSetsThePitch) {
  ScriptedRandom random;
  random.queueInts({2}).queueFloats({20.0f});
  CaseRig rig(&random);
  rig.load();
  // The queued 2 picks the third knife, tier 4 at price 20; the tier decides the pitch and whether
  // the rare sound plays.
  rig.items().kinds[kKnivesKind] = rigKind(kKnivesKind, {5, 3, 4}, {10, 10, 20});
  WeaponRoll& roll = rig.roll();
  rig.sounds();
  revealKind(rig, kKnivesKind, {1, 1, 1, 1});
  const std::vector<AudioEvent> sounds = rig.sounds();
  // The knife is tier 4, so its rising sound follows.
  EXPECT_EQ(sounds, (std::vector<AudioEvent>{{roll.caseOpenedSound->clip, 1.0f, 0.0f},
                                             {roll.knifeRevealSound->clip, 1.0f, 0.0f},
                                             {roll.rareRevealSound->clip, 1.0f, 0.0f}}));
  // The ordinary reveal sound is absent from the list above, yet its pitch is still set for tier
  // 4.
  EXPECT_EQ(roll.revealSound->pitch, 0.75f);
  // The packed number is the kind times 1000 plus the skin: kind 17, skin 2.
  EXPECT_EQ(rig.items().ItemNumber, 17002);
}

TEST(WeaponRoll, AnyOtherKindPlaysTheRevealSoundOneSecondLaterAtItsTiersPitch) {
  ScriptedRandom random;
  random.queueInts({0}).queueFloats({10.0f});
  CaseRig rig(&random);
  rig.load();
  rig.items().kinds[7] = rigKind(7, {2});
  WeaponRoll& roll = rig.roll();
  rig.sounds();
  revealKind(rig, 7, {1, 1, 1, 1});
  const std::vector<AudioEvent> sounds = rig.sounds();
  // Tier 2 gives pitch 1.5, and the last field is the delay of one second. The tier is too low for
  // the rare sound, so the list ends here.
  EXPECT_EQ(sounds,
            (std::vector<AudioEvent>{{roll.caseOpenedSound->clip, 1.0f, 0.0f}, {roll.revealSound->clip, 1.5f, 1.0f}}));
}

TEST(WeaponRoll, EveryKnifeCanBeWonIncludingTheLastOne) {
  for (const std::int32_t knives : {1, 2, 9}) {
    SCOPED_TRACE(knives);
    ScriptedRandom random;
    // Queues the highest index there is: with nine knives the call is {0, 9}, the answer 8 and the
    // item 17008.
    random.queueInts({knives - 1}).queueFloats({9.0f});
    CaseRig rig(&random);
    rig.load();
    rig.items().kinds[kKnivesKind] =
        rigKind(kKnivesKind, std::vector<std::int32_t>(static_cast<std::size_t>(knives), 5));
    revealKind(rig, kKnivesKind, {1, 1, 1, 1});
    EXPECT_EQ(random.intCalls.front(), (ScriptedRandom::Call<std::int32_t>{0, knives}));
    EXPECT_EQ(rig.items().ItemNumber, 17000 + knives - 1);
    // Knives are drawn straight from their own count, so the weighted candidate list is not filled
    // for them.
    EXPECT_TRUE(rig.roll().list.empty());
  }
}

TEST(WeaponRoll, ASkinOffTheTierScaleIsRecordedAtItsCataloguePriceAndLeavesTheLabels) {
  ScriptedRandom random;
  // No float is queued, because tier 0 has no band and the value must come without a draw.
  random.queueInts({0});
  CaseRig rig(&random);
  rig.load();
  rig.items().kinds[kKnivesKind] = rigKind(kKnivesKind, {0}, {55.25f});
  WeaponRoll& roll = rig.roll();
  // Recognisable texts are put in place first, so that labels left alone can be told from labels
  // written anew.
  roll.weaponPriceTxt->text = "$1.00";
  roll.weaponPriceTxtShadow->text = "$1.00";
  const Color plate = roll.weaponTierImage->color;
  const std::string symbol = roll.weaponTierSymbolImage->sprite;
  const float pitch = roll.revealSound->pitch;
  revealKind(rig, kKnivesKind, {1, 1, 1, 1});
  EXPECT_TRUE(random.floatCalls.empty());
  EXPECT_EQ(roll.weaponTier, 0);
  EXPECT_EQ(rig.store().findFloat(keys::itemValueKey(1)), 55.25f);
  EXPECT_EQ(roll.weaponPriceTxt->text, "$1.00");
  EXPECT_EQ(roll.weaponPriceTxtShadow->text, "$1.00");
  EXPECT_EQ(roll.weaponTierImage->color, plate);
  EXPECT_EQ(roll.weaponTierSymbolImage->sprite, symbol);
  EXPECT_EQ(roll.revealSound->pitch, pitch);
  // The name does not depend on the tier, so it changes even though the price, plate, symbol and
  // pitch stay.
  EXPECT_EQ(roll.weaponName->text, rig.items().kinds[kKnivesKind].names[0]);
}

TEST(WeaponRoll, ARevealShowsTheSkinRecordsItAndCopiesTheShadows) {
  CaseRig rig;
  for (std::int32_t n = 1; n <= 4; ++n) {  // four cards already won
    rig.store().setInt(keys::itemKey(n), 0);
    rig.store().setFloat(keys::itemValueKey(n), 1.0f);
  }
  // The count must agree with the four cards above, as the next win is stored at count + 1, here
  // 5.
  rig.store().setInt(keys::itemCount, 4);
  rig.load();
  rig.openFastToReveal();
  WeaponRoll& roll = rig.roll();
  const ItemAddress won = unpack(roll.itemNumber);
  // The win comes from the rig's own generator, so the checks below look it up in the catalogue;
  // this makes sure the address exists there first.
  ASSERT_TRUE(rig.items().hasEntry(won));
  EXPECT_EQ(roll.weaponImage->sprite, rig.items().sprite(won));
  EXPECT_EQ(roll.weaponName->text, rig.items().name(won));
  EXPECT_EQ(roll.weaponTier, rig.items().tier(won));
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 5);
  EXPECT_EQ(rig.store().findInt(keys::itemKey(5)), roll.itemNumber);
  EXPECT_EQ(rig.store().findFloat(keys::itemValueKey(5)), roll.weaponPrice);
  EXPECT_EQ(rig.items().ItemValue, roll.weaponPrice);
  EXPECT_EQ(roll.weaponShadow->sprite, roll.weaponImage->sprite);
  EXPECT_EQ(roll.weaponNameShadow->text, roll.weaponName->text);
  // Holds only if the shadow texts are copied after the price label has been written.
  EXPECT_EQ(roll.weaponPriceTxtShadow->text, roll.weaponPriceTxt->text);
  EXPECT_EQ(roll.weaponPriceTxt->text, "$" + formatNumber(roll.weaponPrice, "0.00", {}));
}

TEST(WeaponRoll, ARevealWithNothingToDrawRecordsNothingAndTheScreenStillReloads) {
  struct Row {
    const char* what;
    std::function<void(CaseRig&)> spoil;
  };
  const Row rows[] = {
      {"no skin the case's weights allow, and no knife",
       [](CaseRig& rig) {
         for (int k = 0; k < kKnivesKind; ++k) rig.items().kinds[static_cast<std::size_t>(k)] = rigKind(k, {1, 1});
         rig.items().kinds[kKnivesKind] = rigKind(kKnivesKind, {});
         // Tier 1 now weighs nothing and the kinds 0 to 16 hold only tier 1 skins, so the
         // candidate list stays empty. Kind 17 has no skins at all, so a rolled knife finds
         // nothing either.
         rig.roll().tierWeightsOf(0) = {0, 4, 4, 4};
       }},
      {"no tier weights chosen before the reveal", [](CaseRig& rig) { rig.roll().maxRoll = 0; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseRig rig;
    rig.load();
    // Runs after loading, since it edits the loaded catalogue and roll. With maxRoll 0 the roll
    // ends before its first step, so tierRates is still null at the reveal.
    row.spoil(rig);
    rig.act([&] { rig.opener().OpenCase(); });
    ASSERT_GT(rig.untilReveal(), 0);
    rig.frame();
    // The count key must be missing altogether, not stored as 0.
    EXPECT_FALSE(rig.store().hasKey(keys::itemCount));
    EXPECT_EQ(rig.logCount("Nothing to reveal"), 1);
    EXPECT_EQ(rig.roll().weaponName->text, "");

    // Presses the button bound to ReloadCase in the scene rather than calling the method, so the
    // player's way back is tested as well.
    rig.touch(*testing::buttonsBoundTo(*rig.engine().scene(), "CaseOpener", "ReloadCase").front());
    rig.frame();
    EXPECT_FALSE(rig.opener().isCaseOpened);
    EXPECT_FALSE(rig.opener().weaponScreen->activeSelf());
    EXPECT_TRUE(rig.opener().unlockButton->activeSelf());
  }
}

}  // namespace
}  // namespace casesim
