/*
 * Checks the calculated odds of a case opening: the chance of each kind, of each skin within a
 * kind, and the money and KP value that follow from them. Some tests read the shipped content
 * through shipped(), which loads it once; others build small kinds or a two-kind content whose
 * odds can be worked out by hand. The chain under test runs from the kind table to kind chances,
 * then tier weights to skin chances, then price bands to expected value, and last the best KP pack
 * to the return on the price. The tests share only the loaded content, which they read through a
 * const reference, so their order doesn't matter.
 */
#include "cases/odds.h"

#include <gtest/gtest.h>

#include <numeric>

#include "cases/draw.h"
#include "content/content.h"
#include "support/scripted_random.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

// Absolute tolerance for sums and products of doubles. It leaves room for rounding in fractions
// such as 25.0 / 3 but not for a wrong weight.
constexpr double kExact = 1e-12;

// The function-local static loads the content on the first call, and later calls return a
// reference to the same object. The expectation runs on each call and doesn't stop the test, so a
// failed load is reported in each test that asks for the content.
const Content& shipped() {
  static const LoadResult result = loadContent();
  EXPECT_TRUE(result.ok());
  return result.content;
}

// Percent per kind group that each phone case's kind table yields, as exact fractions.
// Groups: 0-2, 3-4, 5-7, 8-10, 11-12, 13, 14, 15-16, 17.
struct KindPercents {
  int caseIndex;
  // Each figure is the percent of one kind in the group, not of the group as a whole. For case 0,
  // the first group has three kinds at 25/3, which makes 25 percent together.
  double percents[9];
};

// First and last kind of each group, both inclusive. Together the ranges cover kinds 0 to 17
// without a gap or overlap, so the test below checks each kind once.
constexpr int kGroupFirst[9] = {0, 3, 5, 8, 11, 13, 14, 15, 17};
constexpr int kGroupLast[9] = {2, 4, 7, 10, 12, 13, 14, 16, 17};

class KindTableOdds : public ::testing::TestWithParam<KindPercents> {};

// Multiplies the chances by 100 to compare them with the percents. Weighted by group size, a row
// adds up to 100: case 0 gives 25 + 5 + 20 + 3 + 2 + 15 + 5 + 24 + 1.
TEST_P(KindTableOdds, GiveEachKindGroupItsPercent) {
  const KindPercents& expected = GetParam();
  std::array<double, kKindCount> chances =
      kindChances(shipped().cases.kindTables[static_cast<std::size_t>(expected.caseIndex)]);
  for (int g = 0; g < 9; ++g) {
    for (int k = kGroupFirst[g]; k <= kGroupLast[g]; ++k) {
      EXPECT_NEAR(chances[static_cast<std::size_t>(k)] * 100.0, expected.percents[g], kExact) << "kind " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NineCases, KindTableOdds,
                         ::testing::Values(KindPercents{0, {25.0 / 3, 2.5, 20.0 / 3, 1, 1, 15, 5, 12, 1}},
                                           KindPercents{1, {2, 10 + 2, 2, 2, 12.5 + 2, 2, 15 + 2, 2, 4 + 2}},
                                           KindPercents{2, {4, 4, 5, 5, 5, 10, 20, 4.5, 1}},
                                           KindPercents{3, {20.0 / 3, 5, 20.0 / 3, 2, 2, 10, 10, 9.5, 1}},
                                           KindPercents{4, {10.0 / 3, 7.5, 5.0 / 3, 6, 6, 5, 20, 5, 5}},
                                           KindPercents{5, {4, 4, 25.0 / 3, 3, 3, 10, 10, 9.5, 1}},
                                           KindPercents{6, {5.0 / 3, 7.5, 5.0 / 3, 10.0 / 3, 12.5, 5, 20, 2.5, 10}},
                                           KindPercents{7, {5.0 / 3, 7.5, 5.0 / 3, 10.0 / 3, 12.5, 5, 15, 2.5, 15}},
                                           KindPercents{8, {5.0 / 3, 5, 5.0 / 3, 5.0 / 3, 12.5, 5, 15, 2.5, 25}}),
                         [](const ::testing::TestParamInfo<KindPercents>& info) {
                           // Test names need a unique suffix of letters, digits or underscores, so
                           // the case index is joined to a plain word, as in "case4".
                           return "case" + std::to_string(info.param.caseIndex);
                         });

// The knife chance is taken first and the other 17 kinds share the rest equally. For case 0 that
// leaves 999/1000, or 999/17000 each; for case 2 it leaves 19/20, or 19/340 each.
TEST(Odds, StreamingFinalStepFollowsTheKnifeOdds) {
  CaseOdds kingdom = caseOdds(shipped(), 0, OddsBuild::Streaming);
  EXPECT_NEAR(kingdom.kinds[kKnivesKind], 1.0 / 1000, kExact);
  EXPECT_NEAR(kingdom.kinds[0], 999.0 / 17000, kExact);
  CaseOdds lotus = caseOdds(shipped(), 2, OddsBuild::Streaming);
  EXPECT_NEAR(lotus.kinds[kKnivesKind], 1.0 / 20, kExact);
  EXPECT_NEAR(lotus.kinds[16], 19.0 / 340, kExact);
  // From Atlas on the streaming scene uses the kind tables.
  CaseOdds atlas = caseOdds(shipped(), 4, OddsBuild::Streaming);
  EXPECT_NEAR(atlas.kinds[kKnivesKind], 0.05, kExact);
}

TEST(Odds, ChancesSumToOneInEveryCaseAndScene) {
  for (OddsBuild build : {OddsBuild::Phone, OddsBuild::Desktop, OddsBuild::Streaming}) {
    for (int c = 0; c < kShippedCases; ++c) {
      SCOPED_TRACE("case " + std::to_string(c) + " build " + std::to_string(static_cast<int>(build)));
      CaseOdds odds = caseOdds(shipped(), c, build);
      EXPECT_NEAR(std::accumulate(odds.kinds.begin(), odds.kinds.end(), 0.0), 1.0, kExact);
      // Starting the sum at otherTierChance adds the share of skins whose tier has no slot in the
      // tiers array; without it the sum could fall short of 1.
      EXPECT_NEAR(std::accumulate(odds.tiers.begin(), odds.tiers.end(), odds.otherTierChance), 1.0, kExact);
      double skins = 0.0;
      for (int k = 0; k < kKindCount; ++k) {
        // These chances are conditional on the kind having been drawn, so they add up to 1 within
        // each kind. skinChance joins them with the chance of the kind, so its sum reaches 1 only
        // over all kinds.
        const auto& given = odds.skins[static_cast<std::size_t>(k)];
        EXPECT_NEAR(std::accumulate(given.begin(), given.end(), 0.0), 1.0, kExact) << "kind " << k;
        for (std::size_t s = 0; s < given.size(); ++s) skins += odds.skinChance(k, s);
      }
      EXPECT_NEAR(skins, 1.0, kExact);
    }
  }
}

// Builds a kind whose sprite, name and price lists run parallel to its tiers. The lengths come
// from kind.tiers because the parameter has been moved from by then. Each price is 1 until a test
// replaces it.
CatalogueKind kindWithTiers(std::vector<std::int32_t> tiers) {
  CatalogueKind kind;
  kind.stem = "test";
  kind.tiers = std::move(tiers);
  kind.sprites.assign(kind.tiers.size(), "sprite");
  kind.names.assign(kind.tiers.size(), "name");
  kind.prices.assign(kind.tiers.size(), 1.0f);
  return kind;
}

// Tier 5 skins are drawn even when all four weights are 0, since the weights cover tiers 1 to 4
// only. Four equal candidates get 1/4 each under both sets of weights.
TEST(Odds, AllTierFiveKindGivesEqualChances) {
  CatalogueKind kind = kindWithTiers({5, 5, 5, 5});
  for (const TierWeights& weights : {TierWeights{60, 25, 8, 2}, TierWeights{0, 0, 0, 0}}) {
    std::vector<double> chances = skinChances(kind, weights, false);
    for (double chance : chances) EXPECT_NEAR(chance, 0.25, kExact);
  }
}

TEST(Odds, TierWeightsSetTheCandidateShares) {
  // Tier 1 has weight 0 and is never drawn; tiers 0 and 6 are never drawn at all; a negative
  // weight counts as none.
  CatalogueKind kind = kindWithTiers({1, 2, 3, 4, 5, 0, 6, 1});
  // The candidates left are tier 2 with weight 6, tier 4 with weight 2 and tier 5 with a fixed
  // weight of 1. The total is 9, hence the ninths below.
  std::vector<double> chances = skinChances(kind, {0, 6, -3, 2}, false);
  std::vector<double> expected = {0, 6.0 / 9, 0, 2.0 / 9, 1.0 / 9, 0, 0, 0};
  ASSERT_EQ(chances.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) EXPECT_NEAR(chances[s], expected[s], kExact) << "skin " << s;
}

// With the last argument true, tiers and weights are ignored: the tier 2 knife of weight 0 and the
// tier 0 knife still get 1/3 each.
TEST(Odds, EveryKnifeCanBeWon) {
  CatalogueKind knives = kindWithTiers({5, 2, 0});
  std::vector<double> chances = skinChances(knives, {1, 0, 0, 0}, true);
  for (double chance : chances) EXPECT_NEAR(chance, 1.0 / 3, kExact);
}

// Both skins have weight 0, so there is no total to divide by. The result keeps one entry per
// skin, each exactly 0 rather than not-a-number.
TEST(Odds, NoDrawableSkinGivesNoChance) {
  std::vector<double> chances = skinChances(kindWithTiers({1, 2}), {0, 0, 3, 3}, false);
  EXPECT_EQ(chances, (std::vector<double>{0.0, 0.0}));
}

// Half the openings give kind 0 (a $1 tier-1 skin weighing 3, a $10 tier-4 skin weighing 1),
// the other half the only knife ($100, tier 5).
Content twoKindContent() {
  Content content;
  // Fills all kind slots with empty kinds first, so that index 0 and the knives' index exist
  // before they are replaced.
  for (int k = 0; k < kKindCount; ++k) content.catalogue.kinds.push_back(kindWithTiers({}));
  content.catalogue.kinds[0] = kindWithTiers({1, 4});
  content.catalogue.kinds[0].prices = {1.0f, 10.0f};
  content.catalogue.kinds[kKnivesKind] = kindWithTiers({5});
  content.catalogue.kinds[kKnivesKind].prices = {100.0f};
  // Rolls 1 to 50 give kind 0 and rolls 51 to 100 give kind 17, so each has a chance of 0.5.
  KindTable table = {{1, 50, 0, 0}, {51, 100, 17, 17}};
  content.cases.kindTables.assign(kShippedCases, table);
  content.cases.tierWeights.assign(kShippedCases, {3, 0, 0, 1});
  content.cases.desktop.tierWeights = content.cases.tierWeights;
  content.cases.streaming.tierWeights = content.cases.tierWeights;
  content.cases.caseCosts.assign(kShippedCases, 1000);
  // The packs give 10, 13 and 10 KP per unit of money. The best one is neither first nor last, so
  // picking a pack by position would show up in the expected KP.
  content.economy.packs = {{"small", 1.0f, 10.0f}, {"large", 10.0f, 130.0f}, {"odd", 4.0f, 40.0f}};
  return content;
}

TEST(Odds, ExpectedValueUsesTheMidpointOfEachPriceBand) {
  Content content = twoKindContent();
  CaseOdds odds = caseOdds(content, 5);
  // Tier 1 band 0.5..1.1 (mean 0.8), tier 4 and 5 bands 0.9..1.3 (mean 1.1).
  double expected = 0.5 * (0.75 * 1.0 * 0.8 + 0.25 * 10.0 * 1.1) + 0.5 * 100.0 * 1.1;
  EXPECT_NEAR(odds.expectedValue, expected, kExact);
  EXPECT_NEAR(odds.minValue, 0.5, kExact);
  EXPECT_NEAR(odds.maxValue, 130.0, kExact);
  // Tier n is held at index n - 1. Tier 1 gets 0.5 * 3/4 = 0.375 and tier 4 gets 0.5 * 1/4 =
  // 0.125.
  EXPECT_NEAR(odds.tiers[0], 0.375, kExact);
  EXPECT_NEAR(odds.tiers[3], 0.125, kExact);
  EXPECT_NEAR(odds.tiers[4], 0.5, kExact);
  // The best pack gives 13 KP per unit of money.
  EXPECT_NEAR(odds.expectedKp, expected * 13.0, 1e-9);
  EXPECT_EQ(odds.price, 1000.0);
  EXPECT_NEAR(odds.evRatio, expected * 13.0 / 1000.0, 1e-12);
}

TEST(Odds, DesktopOpeningsRecordTheCataloguePriceForFree) {
  Content content = twoKindContent();
  CaseOdds odds = caseOdds(content, 5, OddsBuild::Desktop);
  EXPECT_NEAR(odds.expectedValue, 0.5 * (0.75 * 1.0 + 0.25 * 10.0) + 0.5 * 100.0, kExact);
  EXPECT_NEAR(odds.minValue, 1.0, kExact);
  EXPECT_NEAR(odds.maxValue, 100.0, kExact);
  // A free opening has no price to divide by, so the ratio is reported as 0.
  EXPECT_EQ(odds.price, 0.0);
  EXPECT_EQ(odds.evRatio, 0.0);
}

// The band the odds report is the one the draw draws a won value from (its figures are pinned
// once, in the draw's test), and a tier off the scale keeps the catalogue price.
TEST(Odds, PriceBandsAreTheBandsTheDrawDrawsFrom) {
  for (std::int32_t tier = 1; tier <= kTierCount; ++tier) {
    const PriceBand band = phonePriceBand(tier);
    const draw::TierReveal reveal = *draw::tierReveal(tier);
    // Random values of 0 and 1 give the two ends of the band. The tolerance grows with the price
    // because the drawn prices carry float rounding.
    UnitRandom zero(0.0f), one(1.0f);
    for (float price : {1.0f, 7.77f, 1385.0f}) {
      EXPECT_NEAR(draw::drawBandPrice(price, reveal, zero), price * band.low, 1e-6 * price) << tier;
      EXPECT_NEAR(draw::drawBandPrice(price, reveal, one), price * band.high, 1e-6 * price) << tier;
    }
  }
  for (std::int32_t tier : {0, 6, -1}) {
    EXPECT_EQ(phonePriceBand(tier).low, 1.0) << tier;
    EXPECT_EQ(phonePriceBand(tier).high, 1.0) << tier;
  }
}

TEST(Odds, ShippedCasesReturnSixtyToNinetyPercentOfTheirPrice) {
  for (int c = 0; c < kShippedCases; ++c) {
    CaseOdds odds = caseOdds(shipped(), c);
    EXPECT_GE(odds.evRatio, 0.60) << "case " << c;
    EXPECT_LE(odds.evRatio, 0.90) << "case " << c;
  }
}

TEST(Odds, DearerShippedCasesAreWorthMore) {
  std::vector<CaseOdds> odds;
  for (int c = 0; c < kShippedCases; ++c) odds.push_back(caseOdds(shipped(), c));
  for (const CaseOdds& cheap : odds) {
    for (const CaseOdds& dear : odds) {
      // The loops visit each pair in both orders, so this test keeps the dearer-against-cheaper
      // one and skips equal prices, a case against itself included.
      if (dear.price > cheap.price) {
        EXPECT_GT(dear.expectedValue, cheap.expectedValue) << dear.price << " KP against " << cheap.price << " KP";
      }
    }
  }
  // The dearest case gives the most knives and top-tier skins.
  const CaseOdds& protocol = odds[8];
  const CaseOdds& kingdom = odds[0];
  EXPECT_GT(protocol.tiers[3] + protocol.tiers[4], kingdom.tiers[3] + kingdom.tiers[4]);
}

}  // namespace
}  // namespace casesim
