/*
 * Checks the draws that decide an opening: a rate picks a row of the kind table, the row gives a
 * fixed kind or asks for a second draw, and the kind leads to a skin from a weighted candidate
 * list or to a knife. The skin's tier then sets the price band and the pitch of the reveal. Most
 * tests use ScriptedRandom, which answers with queued values and records the bounds it was asked
 * for, so the exact calls can be compared. The last two draw large seeded samples and compare them
 * with caseOdds by chi-square. Integer draws exclude their upper bound, so a rate from 1 to 100 is
 * asked for as {1, 101}.
 */
#include "cases/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cases/odds.h"
#include "content/content.h"
#include "platform/random.h"
#include "support/chi_square.h"
#include "support/scripted_random.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using IntCall = ScriptedRandom::Call<std::int32_t>;
using FloatCall = ScriptedRandom::Call<float>;

// The content is loaded once, on the first call, and the static keeps the returned reference valid
// for the rest of the run. The check runs on every call, so a failed load is reported in each test
// that uses it.
const Content& shipped() {
  static const LoadResult result = loadContent();
  EXPECT_TRUE(result.ok());
  return result.content;
}

// The index is not checked, so callers must stay within 0 to kShippedCases - 1.
const KindTable& phoneTable(int caseIndex) { return shipped().cases.kindTables[static_cast<std::size_t>(caseIndex)]; }

// The rows each of the nine phone kind tables must hold: rates [from, to] win a kind drawn
// uniformly in [kindFrom, kindTo].
struct Row {
  // Both ranges include their ends. The row {26, 30, 3, 4} takes five of the hundred rates and
  // shares them between kinds 3 and 4, which is 2.5% each.
  std::int32_t rateFrom, rateTo, kindFrom, kindTo;
};
// Written out as literals instead of being read from the content, so an unintended change to a
// shipped table shows up. Within each case the rows join without gap or overlap from 1 to 100.
// Kinds may repeat across rows: in the second case kind 17 is won by rates 61 to 64 and again as
// part of the span for 65 to 100.
const std::array<std::vector<Row>, kShippedCases> kExpectedRows = {{
    {{1, 25, 0, 2},
     {26, 30, 3, 4},
     {31, 50, 5, 7},
     {51, 55, 8, 12},
     {56, 70, 13, 13},
     {71, 75, 14, 14},
     {76, 99, 15, 16},
     {100, 100, 17, 17}},
    {{1, 20, 3, 4}, {21, 45, 11, 12}, {46, 60, 14, 14}, {61, 64, 17, 17}, {65, 100, 0, 17}},
    {{1, 20, 0, 4},
     {21, 35, 5, 7},
     {36, 60, 8, 12},
     {61, 70, 13, 13},
     {71, 90, 14, 14},
     {91, 99, 15, 16},
     {100, 100, 17, 17}},
    {{1, 20, 0, 2},
     {21, 30, 3, 4},
     {31, 50, 5, 7},
     {51, 60, 8, 12},
     {61, 70, 13, 13},
     {71, 80, 14, 14},
     {81, 99, 15, 16},
     {100, 100, 17, 17}},
    {{1, 10, 0, 2},
     {11, 25, 3, 4},
     {26, 30, 5, 7},
     {31, 60, 8, 12},
     {61, 65, 13, 13},
     {66, 85, 14, 14},
     {86, 95, 15, 16},
     {96, 100, 17, 17}},
    {{1, 20, 0, 4},
     {21, 45, 5, 7},
     {46, 60, 8, 12},
     {61, 70, 13, 13},
     {71, 80, 14, 14},
     {81, 99, 15, 16},
     {100, 100, 17, 17}},
    {{1, 5, 0, 2},
     {6, 20, 3, 4},
     {21, 25, 5, 7},
     {26, 35, 8, 10},
     {36, 60, 11, 12},
     {61, 65, 13, 13},
     {66, 85, 14, 14},
     {86, 90, 15, 16},
     {91, 100, 17, 17}},
    {{1, 5, 0, 2},
     {6, 20, 3, 4},
     {21, 25, 5, 7},
     {26, 35, 8, 10},
     {36, 60, 11, 12},
     {61, 65, 13, 13},
     {66, 80, 14, 14},
     {81, 85, 15, 16},
     {86, 100, 17, 17}},
    {{1, 5, 0, 2},
     {6, 15, 3, 4},
     {16, 20, 5, 7},
     {21, 25, 8, 10},
     {26, 50, 11, 12},
     {51, 55, 13, 13},
     {56, 70, 14, 14},
     {71, 75, 15, 16},
     {76, 100, 17, 17}},
}};

// At both ends of every row, the kind is the row's fixed kind without a further draw, or a second
// draw over exactly the row's span whose answer is taken as it comes.
TEST(Draw, KindForRateFollowsEveryRowBoundaryOfEveryPhoneCase) {
  for (int c = 0; c < kShippedCases; ++c) {
    for (const Row& row : kExpectedRows[static_cast<std::size_t>(c)]) {
      for (std::int32_t rate : {row.rateFrom, row.rateTo}) {
        // A span row is tried with its first and last kind as the answer. For a fixed row both
        // values are the same, and the check simply runs twice.
        for (std::int32_t answer : {row.kindFrom, row.kindTo}) {
          SCOPED_TRACE("case " + std::to_string(c) + " rate " + std::to_string(rate) + " answer " +
                       std::to_string(answer));
          ScriptedRandom random;
          const bool span = row.kindFrom != row.kindTo;
          // Nothing is queued for a fixed row, because kindForRate must settle it without asking.
          if (span) random.queueInts({answer});
          EXPECT_EQ(draw::kindForRate(phoneTable(c), rate, random), answer);
          // The + 1 turns the row's last kind into an exclusive bound: a row for kinds 0 to 2 must
          // ask for {0, 3}.
          const std::vector<IntCall> expectedCalls =
              span ? std::vector<IntCall>{{row.kindFrom, row.kindTo + 1}} : std::vector<IntCall>{};
          EXPECT_EQ(random.intCalls, expectedCalls);
        }
      }
    }
  }
}

TEST(Draw, RateOutsideEveryRowFindsNoKind) {
  // Rate 41 falls between the two rows, while 0 and 101 lie just outside the whole table.
  const KindTable gap = {{1, 40, 0, 0}, {42, 100, 1, 1}};
  ScriptedRandom random;
  for (std::int32_t rate : {0, 41, 101}) EXPECT_EQ(draw::kindForRate(gap, rate, random), std::nullopt) << rate;
  // A rate without a row must not use up a random number either.
  EXPECT_TRUE(random.intCalls.empty());
}

TEST(Draw, DrawKindDrawsTheRateFromOneToAHundredFirst) {
  struct Case {
    int caseIndex;
    std::vector<std::int32_t> answers;  // the rate, then the kind if the row has a span
    draw::KindDraw expected;
    std::vector<IntCall> calls;
  };
  // The rows sit on boundaries. In case 0, rate 100 is kind 17 with no second call, while rate 99
  // belongs to the row for kinds 15 and 16 and so asks for {15, 17}.
  const std::vector<Case> cases = {
      {0, {100}, {100, 17}, {{1, 101}}}, {0, {99, 16}, {99, 16}, {{1, 101}, {15, 17}}},
      {1, {64}, {64, 17}, {{1, 101}}},   {1, {65, 17}, {65, 17}, {{1, 101}, {0, 18}}},
      {4, {96}, {96, 17}, {{1, 101}}},   {8, {75, 15}, {75, 15}, {{1, 101}, {15, 17}}},
  };
  for (const Case& c : cases) {
    ScriptedRandom random;
    // Answers are handed out in the order queued, so the rate has to come before the kind.
    for (std::int32_t answer : c.answers) random.queueInts({answer});
    const std::optional<draw::KindDraw> drawn = draw::drawKind(phoneTable(c.caseIndex), random);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->rate, c.expected.rate);
    EXPECT_EQ(drawn->kind, c.expected.kind);
    EXPECT_EQ(random.intCalls, c.calls);
  }
}

TEST(Draw, CandidateCopiesFollowTheTierWeights) {
  struct Case {
    std::int32_t tier;
    std::vector<std::int32_t> weights;
    std::int32_t copies;
  };
  // Tiers 1 to 4 read the weight at position tier - 1, so tier 3 with {3, 2, 7, 1} gives 7 copies.
  // Tier 5 gives one copy whatever the weights are, and tiers outside 1 to 5 give none.
  const std::vector<Case> cases = {
      {1, {3, 2, 7, 1}, 3},
      {2, {3, 2, 7, 1}, 2},
      {3, {3, 2, 7, 1}, 7},
      {4, {3, 2, 7, 1}, 1},
      {1, {0, 2, 7, 1}, 0},   // weight 0: never a candidate
      {3, {3, 2, -4, 1}, 0},  // a negative weight counts as none
      {5, {3, 2, 7, 1}, 1},
      {5, {0, 0, 0, 0}, 1},
      {5, {}, 1},  // tier 5 always once; element 4 is never read
      {5, {3, 2, 7, 1, 9}, 1},
      {0, {3, 2, 7, 1}, 0},
      {6, {3, 2, 7, 1, 9}, 0},
      {-1, {3, 2, 7, 1}, 0},
      {4, {3, 2, 7}, 0},  // the weight of tier 4 is missing
      {1, {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(draw::candidateCopies(c.tier, c.weights), c.copies)
        << "tier " << c.tier << " weights of " << c.weights.size();
  }
}

TEST(Draw, AppendCandidatesGoesSkinBySkinAndKeepsWhatTheListHeld) {
  std::vector<std::int32_t> list = {42};
  const std::vector<std::int32_t> tiers = {1, 5, 2, 0, 4, 6, 3, 1};
  const std::vector<std::int32_t> weights = {2, 1, 0, 3};
  // The entries added are skin indices, not tiers. Skin 0 has tier 1 and weight 2, so it goes in
  // twice; skin 1 has tier 5 and goes in once; skin 4 has tier 4 and goes in three times. Skins 3
  // and 5 have tiers outside the range and skin 6 has weight 0, so all three are left out.
  draw::appendCandidates(list, tiers, weights);
  EXPECT_EQ(list, (std::vector<std::int32_t>{42, 0, 0, 1, 2, 4, 4, 4, 7, 7}));
}

TEST(Draw, DrawCandidatePicksTheEntryAtTheDrawnIndex) {
  // Repeated entries are how the weights act: skin 4 fills three of the seven places and so wins
  // three draws in seven.
  const std::vector<std::int32_t> list = {0, 0, 1, 2, 4, 4, 4};
  for (auto [index, skin] : std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {2, 1}, {3, 2}, {6, 4}}) {
    ScriptedRandom random;
    random.queueInts({index});
    EXPECT_EQ(draw::drawCandidate(list, random), skin);
    EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{0, 7}}));
  }
  // An empty list has no entry to pick, so the result is nullopt and not an index.
  ScriptedRandom none;
  EXPECT_EQ(draw::drawCandidate({}, none), std::nullopt);
}

TEST(Draw, KnifeDrawRangesOverEveryKnifeIncludingTheLast) {
  ScriptedRandom last;
  // Index 9 is the last of ten knives and can be reached only when the exclusive bound is 10; a
  // bound of 9 would leave it out for good.
  last.queueInts({9});
  EXPECT_EQ(draw::drawKnife(10, last), 9);
  EXPECT_EQ(last.intCalls, (std::vector<IntCall>{{0, 10}}));

  ScriptedRandom single;
  single.queueInts({0});
  EXPECT_EQ(draw::drawKnife(1, single), 0);
  EXPECT_EQ(single.intCalls, (std::vector<IntCall>{{0, 1}}));

  // Without knives there is no valid index, so the caller gets nullopt.
  ScriptedRandom none;
  EXPECT_EQ(draw::drawKnife(0, none), std::nullopt);
}

TEST(Draw, SeededKnifeDrawsReachEveryKnife) {
  SeededRandom random(7);
  std::array<int, 10> seen{};
  // 2000 draws over ten knives average 200 each, so a knife that is never seen points to a wrong
  // range and not to bad luck.
  for (int i = 0; i < 2000; ++i) {
    const std::optional<std::int32_t> knife = draw::drawKnife(seen.size(), random);
    ASSERT_TRUE(knife.has_value());
    // The range is asserted before the value is used as an index into seen.
    ASSERT_GE(*knife, 0);
    ASSERT_LT(*knife, 10);
    ++seen[static_cast<std::size_t>(*knife)];
  }
  for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "knife " << k;
}

// below and above are fractions of the skin's price, not amounts: 0.5 and 0.1 stand for half the
// price up to 1.1 times the price.
struct TierFigures {
  std::int32_t tier;
  float below, above, pitch;
};
constexpr std::array<TierFigures, kTierCount> kTierFigures = {{{1, 0.5f, 0.1f, 2.0f},
                                                               {2, 0.5f, 0.2f, 1.5f},
                                                               {3, 0.2f, 0.3f, 1.0f},
                                                               {4, 0.1f, 0.3f, 0.75f},
                                                               {5, 0.1f, 0.3f, 0.5f}}};

TEST(Draw, TierRevealTableAndNothingOutsideTheTiers) {
  for (const TierFigures& rule : kTierFigures) {
    const std::optional<draw::TierReveal> reveal = draw::tierReveal(rule.tier);
    ASSERT_TRUE(reveal.has_value()) << rule.tier;
    EXPECT_EQ(reveal->below, rule.below) << rule.tier;
    EXPECT_EQ(reveal->above, rule.above) << rule.tier;
    EXPECT_EQ(reveal->pitch, rule.pitch) << rule.tier;
  }
  // 0 and 6 are the nearest values outside tiers 1 to 5; each must give nullopt, not the figures
  // of a neighbouring tier.
  for (std::int32_t tier : {0, 6, -1, 17}) EXPECT_EQ(draw::tierReveal(tier), std::nullopt) << tier;
}

TEST(Draw, BandPriceReachesBothLimitsOfEveryTierInSinglePrecision) {
  for (const TierFigures& rule : kTierFigures) {
    // Prices such as 0.33 and 7.77 have no exact float form, so a different order of the
    // arithmetic could show up in the exact comparisons.
    for (float price : {0.33f, 1.0f, 7.77f, 1385.0f}) {
      SCOPED_TRACE("tier " + std::to_string(rule.tier) + " price " + std::to_string(price));
      const draw::TierReveal reveal = *draw::tierReveal(rule.tier);
      // The band is p + p * (-a) to p + p * b, each step rounded to float as the game computes it.
      const float low = price + price * -rule.below;
      // For tier 1 at price 1.0 the band runs from 0.5 to 1.1.
      const float high = price + price * rule.above;
      ScriptedRandom asked;
      asked.queueFloats({low});
      EXPECT_EQ(draw::drawBandPrice(price, reveal, asked), low);
      // The bounds passed to the generator are compared exactly, so they must be worked out in the
      // same float steps as above.
      EXPECT_EQ(asked.floatCalls, (std::vector<FloatCall>{{low, high}}));

      // Generators fixed at the two ends of the unit range, which must land exactly on the two
      // limits.
      UnitRandom zero(0.0f), one(1.0f);
      EXPECT_EQ(draw::drawBandPrice(price, reveal, zero), low);
      EXPECT_EQ(draw::drawBandPrice(price, reveal, one), high);
      // The ratio is checked with a tolerance because the division rounds again.
      EXPECT_NEAR(low / price, 1.0f - rule.below, 1e-6f);
      EXPECT_NEAR(high / price, 1.0f + rule.above, 1e-6f);
    }
  }
}

using testing::chiSquare;
using testing::kChiSquareAt999;

// Large enough for rare kinds too: kind 17 in case 0 has one rate in a hundred, so about 2,000
// wins are expected.
constexpr std::int64_t kOpenings = 200'000;

// Seeded, so the outcome is fixed; a wrong boundary or span would move a kind's share by far more
// than the threshold allows.
TEST(Draw, WonKindsOfEveryPhoneCaseFollowTheExactOdds) {
  // One generator runs through all the cases, so a change in how many numbers one case uses also
  // changes the samples of the cases after it.
  SeededRandom random(20240601);
  for (int c = 0; c < kShippedCases; ++c) {
    std::array<std::int64_t, kKindCount> counts{};
    for (std::int64_t n = 0; n < kOpenings; ++n) {
      const std::optional<draw::KindDraw> drawn = draw::drawKind(phoneTable(c), random);
      ASSERT_TRUE(drawn.has_value());
      ++counts[static_cast<std::size_t>(drawn->kind)];
    }
    const std::array<double, kKindCount> exact = caseOdds(shipped(), c).kinds;
    const testing::ChiSquare fit = chiSquare(counts, exact);
    // Eighteen kinds give 17 degrees of freedom. Asserting that first also makes sure the
    // threshold looked up next is the one for this test.
    ASSERT_EQ(fit.degreesOfFreedom, 17) << "case " << c << ": every kind can be won";
    EXPECT_LT(fit.statistic, kChiSquareAt999.at(fit.degreesOfFreedom)) << "case " << c;
  }
}

// The candidate list and the knife draw together give each tier the share the exact odds give it.
TEST(Draw, WonTiersOfEveryPhoneCaseFollowTheExactOdds) {
  SeededRandom random(77);
  const Content& content = shipped();
  for (int c = 0; c < kShippedCases; ++c) {
    // A fresh scene builds the same list for a kind at every opening, so build each one once.
    std::array<std::vector<std::int32_t>, kKindCount> lists;
    // The knives kind gets no list, since its skins come from drawKnife. The weights differ by
    // case, which is why the lists are built inside the case loop.
    for (int k = 0; k < kKnivesKind; ++k)
      draw::appendCandidates(lists[static_cast<std::size_t>(k)],
                             content.catalogue.kinds[static_cast<std::size_t>(k)].tiers,
                             content.cases.tierWeights[static_cast<std::size_t>(c)]);
    std::array<std::int64_t, kTierCount> counts{};
    for (std::int64_t n = 0; n < kOpenings; ++n) {
      // The draw is dereferenced without a check, which relies on every shipped table covering the
      // rates 1 to 100.
      const auto kind = static_cast<std::size_t>(draw::drawKind(phoneTable(c), random)->kind);
      const CatalogueKind& skins = content.catalogue.kinds[kind];
      const std::optional<std::int32_t> skin =
          kind == kKnivesKind ? draw::drawKnife(skins.count(), random) : draw::drawCandidate(lists[kind], random);
      ASSERT_TRUE(skin.has_value()) << "case " << c << " kind " << kind;
      // Tiers count from 1 and the array from 0, so a tier 5 skin adds to counts[4].
      ++counts[static_cast<std::size_t>(skins.tiers[static_cast<std::size_t>(*skin)] - 1)];
    }
    const testing::ChiSquare fit = chiSquare(counts, caseOdds(content, c).tiers);
    // The number of degrees is not fixed here as it is for the kinds, so its entry is asserted
    // first; at() would throw on a missing key.
    ASSERT_TRUE(kChiSquareAt999.count(fit.degreesOfFreedom)) << "case " << c << " dof " << fit.degreesOfFreedom;
    EXPECT_LT(fit.statistic, kChiSquareAt999.at(fit.degreesOfFreedom)) << "case " << c;
  }
}

}  // namespace
}  // namespace casesim
