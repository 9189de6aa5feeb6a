/*
 * Checks the history of case openings kept in the preference store: a ring of the latest entries,
 * running totals and the best drop. The first test plays two real openings and compares the
 * entries with the inventory records; the next ones append made-up entries directly to pass the
 * ring's limit, reset the progress or plant bad values. The last test needs no scene and checks
 * which key names belong to the history, their types and their ranges. The scene tests work on the
 * fixture's game and its store, and they read back through the history functions as well as
 * through the raw keys.
 */
#include "cases/opening_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "cases/case_opener.h"
#include "economy/clicker_manager.h"
#include "economy/keys.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "scenes/phone_scene_support.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::gameContent;
using OpeningHistory = testing::PhoneScene;

constexpr int kClickerScene = 0;
constexpr int kCaseScene = 1;
// A second before the roll, the roll itself and a second before the reveal, with room to spare.
constexpr int kFramesToReveal = 500;

// Makes an entry from its number alone, so a test can rebuild what it appended instead of storing
// it. Number 3 gives case 3, kind 3, tier 4, value 4 and 0 KP; number 4 costs 115 KP. The cycles
// have different lengths, so neighbouring entries differ.
history::Entry entryNumber(std::int32_t n) {
  return {n % kShippedCases, pack(n % 17, 0), 1 + n % kTierCount, 1.0f + static_cast<float>(n % 7),
          n % 3 == 0 ? 0.0f : 115.0f};
}

TEST_F(OpeningHistory, APaidAndAnAdOpeningAreEntriesBesideTheirInventoryRecords) {
  game.store.setInt(keys::activeCase, 0);
  game.load(kCaseScene);
  game.live<CaseOpener>().OpenCase();
  game.frames(kFramesToReveal);
  // Loading the scene again gives the second opening a fresh CaseOpener; the store carries on, so
  // both openings end up in the same history.
  game.load(kCaseScene);
  game.live<CaseOpener>().OpenCaseWithAds();
  game.frames(kFramesToReveal);

  ASSERT_EQ(game.store.getInt(keys::itemCount), 2);
  const std::vector<history::Entry> kept = history::readLatest(game.store);
  ASSERT_EQ(kept.size(), 2u);
  const float cost = static_cast<float>(gameContent().cases.caseCosts[0]);
  const float kps[] = {0.0f, cost};  // newest first: the ad opening, then the paid one
  float valueSum = 0.0f;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Inventory records count up from 1 while the history is read newest first, so entry 0 matches
    // record 2 and entry 1 matches record 1.
    const auto record = static_cast<std::int32_t>(2 - i);
    EXPECT_EQ(kept[i].caseIndex, 0);
    EXPECT_EQ(kept[i].itemNumber, game.store.getInt(keys::itemKey(record)));
    EXPECT_EQ(kept[i].value, game.store.getFloat(keys::itemValueKey(record)));
    // The packed item number holds the kind and the skin's index within it, which lead to the tier
    // in the catalogue that the entry must agree with.
    const ItemAddress a = unpack(kept[i].itemNumber);
    EXPECT_EQ(kept[i].tier,
              gameContent().catalogue.kinds[static_cast<std::size_t>(a.kind)].tiers[static_cast<std::size_t>(a.index)]);
    EXPECT_EQ(kept[i].kp, kps[i]);
    EXPECT_EQ(kept[i].byAd(), i == 0);
    valueSum += kept[i].value;
  }
  const history::Totals totals = history::readTotals(game.store);
  EXPECT_EQ(totals.count, 2);
  EXPECT_EQ(totals.openings.openingsByCase[0], 2);
  EXPECT_EQ(totals.openings.kpSpent, cost);
  // The total is a double and the sum here was added up in float, so both are compared at float
  // precision.
  EXPECT_FLOAT_EQ(static_cast<float>(totals.openings.valueWon), valueSum);
  std::int64_t tiers = 0;
  for (const std::int64_t t : totals.openings.tiersWon) tiers += t;
  EXPECT_EQ(tiers, 2);
  ASSERT_TRUE(totals.best);
  const auto best = std::max_element(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.value < b.value; });
  EXPECT_EQ(totals.best->itemNumber, best->itemNumber);
  EXPECT_EQ(totals.best->value, best->value);
}

TEST_F(OpeningHistory, TheRingKeepsTheLast500AndTheTotalsKeepEverything) {
  // More than twice the ring's 500 slots, so the slots are overwritten repeatedly and the last
  // write falls in the middle of the ring, not at its end.
  constexpr std::int32_t kAppended = 1234;
  history::Entry best = entryNumber(3);
  for (std::int32_t n = 0; n < kAppended; ++n) {
    history::Entry e = entryNumber(n);
    if (n == 3) e.value = best.value = 999.0f;  // the best drop rolls off the ring long before the end
    history::append(game.store, e);
  }
  const std::vector<history::Entry> kept = history::readLatest(game.store);
  ASSERT_EQ(kept.size(), 500u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Entry 0 must be number 1233, the last one appended, and entry 499 must be number 734, the
    // oldest that survives.
    const history::Entry expected = entryNumber(kAppended - 1 - static_cast<std::int32_t>(i));
    EXPECT_EQ(kept[i].itemNumber, expected.itemNumber) << i;
    EXPECT_EQ(kept[i].caseIndex, expected.caseIndex) << i;
    EXPECT_EQ(kept[i].value, expected.value) << i;
  }
  EXPECT_EQ(history::readLatest(game.store, 10).size(), 10u);

  const history::Totals totals = history::readTotals(game.store);
  EXPECT_EQ(totals.count, kAppended);
  std::int64_t opened = 0, won = 0;
  double kp = 0.0, value = 0.0;
  for (std::int32_t n = 0; n < kAppended; ++n) {
    kp += entryNumber(n).kp;
    // Entry 3 was appended with 999 in place of its usual 4, so the recomputed sum has to make the
    // same exception.
    value += n == 3 ? 999.0 : entryNumber(n).value;
  }
  for (const std::int64_t c : totals.openings.openingsByCase) opened += c;
  for (const std::int64_t t : totals.openings.tiersWon) won += t;
  EXPECT_EQ(opened, kAppended);
  EXPECT_EQ(won, kAppended);
  // Tier 1 comes from the numbers divisible by 5. Adding 4 before the division rounds up: 1238 / 5
  // gives 247, for 0, 5 and so on up to 1230.
  EXPECT_EQ(totals.openings.tiersWon[0], (kAppended + 4) / 5);
  EXPECT_DOUBLE_EQ(totals.openings.kpSpent, kp);
  // The tolerance is a thousandth of the sum: the values add up to 5926, so the stored total may
  // be off by about 6.
  EXPECT_NEAR(totals.openings.valueWon, value, 1e-3 * value);
  ASSERT_TRUE(totals.best);
  EXPECT_EQ(totals.best->value, 999.0f);
  EXPECT_EQ(totals.best->itemNumber, best.itemNumber);

  // The ring never grows past its 500 slots.
  std::size_t slotKeys = 0;
  game.store.forEach([&](std::string_view key, const PrefValue&) {
    // The cut is limited to the key's length because substr throws when it starts past the end,
    // and the store also holds keys shorter than the prefix.
    const std::string_view rest = key.substr(std::min(key.size(), keys::history::kPrefix.size()));
    // A digit straight after the prefix marks a ring slot, as in history12Value; totals such as
    // historyCount go on with a letter and aren't counted. The cast is needed because isdigit is
    // undefined for negative char values.
    if (key.starts_with(keys::history::kPrefix) && !rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])))
      ++slotKeys;
  });
  EXPECT_EQ(slotKeys, 500u * keys::history::kEntryMembers.size());
}

TEST_F(OpeningHistory, TheResetClearsItWithTheRestOfTheProgress) {
  for (std::int32_t n = 0; n < 3; ++n) history::append(game.store, entryNumber(n));
  // An entry in the separate free history, so that the reset is seen to clear both lists.
  history::appendFree(game.store, {1, 17000, 5});
  game.load(kClickerScene);
  game.live<ClickerManager>().ResetData();
  game.frame();
  EXPECT_TRUE(history::readLatest(game.store).empty());
  EXPECT_TRUE(history::readLatestFree(game.store).empty());
  const history::Totals totals = history::readTotals(game.store);
  EXPECT_EQ(totals.count, 0);
  EXPECT_FALSE(totals.best);
  EXPECT_EQ(totals.openings.kpSpent, 0.0);
  bool anyLeft = false;
  // Looks at the raw keys as well, because a reader guided by a count of 0 would not show slots
  // left behind. Both prefixes are needed: "freeHistory" does not start with "history".
  game.store.forEach([&](std::string_view key, const PrefValue&) {
    anyLeft |= key.starts_with("history") || key.starts_with("freeHistory");
  });
  EXPECT_FALSE(anyLeft);
}

TEST_F(OpeningHistory, TamperedCountsAndValuesReadAsNothing) {
  game.store.setInt(keys::historyCount, -7);
  EXPECT_TRUE(history::readLatest(game.store).empty());
  EXPECT_EQ(history::readTotals(game.store).count, 0);
  // The append treats the count of -7 as 0, so the entry goes into slot 0 and the count becomes 1,
  // not -6. The lines below spoil that same slot.
  history::append(game.store, entryNumber(1));
  EXPECT_EQ(game.store.getInt(keys::historyCount), 1) << "a negative count starts again from none";
  game.store.setFloat("history0Value", -5.0f);
  game.store.setFloat(keys::historyValueWon, std::numeric_limits<float>::quiet_NaN());
  // A negative value and a total that is not a number both read as 0, so neither can spread into
  // sums or displays.
  EXPECT_EQ(history::readLatest(game.store)[0].value, 0.0f);
  EXPECT_EQ(history::readTotals(game.store).openings.valueWon, 0.0);
}

// The position of the number tells the families apart: history3Tier is a field of ring slot 3,
// while historyTier3 would be the count of tier 3 wins. Slots run from 0 to 499 without sign or
// leading zero, cases from 0 to 8 and tiers from 1 to 5. The free history has no Value member, so
// that key is unknown.
TEST(HistoryKeys, EachFamilyMemberHasItsTypeAndOthersAreUnknown) {
  using Type = PrefValue::Type;
  struct Case {
    std::string_view key;
    std::optional<Type> type;
  };
  const Case cases[] = {
      {"historyCount", Type::Int},      {"history0Case", Type::Int},         {"history499Kp", Type::Float},
      {"history12Value", Type::Float},  {"history7Item", Type::Int},         {"history3Tier", Type::Int},
      {"history500Case", std::nullopt}, {"history01Case", std::nullopt},     {"history-1Case", std::nullopt},
      {"history3", std::nullopt},       {"historyCase", std::nullopt},       {"historyOpened0", Type::Int},
      {"historyOpened8", Type::Int},    {"historyOpened9", std::nullopt},    {"historyTier1", Type::Int},
      {"historyTier5", Type::Int},      {"historyTier0", std::nullopt},      {"historyTier6", std::nullopt},
      {"historyBestItem", Type::Int},   {"historyBestValue", Type::Float},   {"freeHistoryCount", Type::Int},
      {"freeHistory4Tier", Type::Int},  {"freeHistory4Value", std::nullopt}, {"freeHistory500Item", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keys::typeOf(c.key), c.type) << c.key;
  // Negative values and counters are raised to 0, but a case index of -1 passes through unchanged.
  EXPECT_EQ(keys::inRange("history5Value", PrefValue::ofFloat(-1.0f)), PrefValue::ofFloat(0.0f));
  EXPECT_EQ(keys::inRange("historyTier2", PrefValue::ofInt(-1)), PrefValue::ofInt(0));
  EXPECT_EQ(keys::inRange("history5Case", PrefValue::ofInt(-1)), PrefValue::ofInt(-1));
}

}  // namespace
}  // namespace casesim
