// Five or ten of a case in one press: the same openings as one at a time, charged together.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "cases/case_rig.h"
#include "cases/opening_history.h"
#include "cases/pending_opening.h"
#include "cases/reveal_grid.h"
#include "cases/skin_wins.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "items/item_number.h"
#include "platform/number_format.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::gameContent;
using State = std::map<std::string, PrefValue, std::less<>>;

constexpr std::int32_t kCase = 2;
constexpr float kBalance = 5000.0f;

float costOf(std::int32_t a) { return static_cast<float>(gameContent().cases.caseCosts[static_cast<std::size_t>(a)]); }

void readyToOpen(CaseRig& rig, float balance = kBalance) {
  rig.store().setInt(keys::activeCase, kCase);
  rig.store().setInt(keys::rankNumber, 24);
  rig.store().setFloat(keys::kestrinPoint, balance);
  rig.load();
  rig.frame();
}

std::int32_t sumOfWins(const PreferenceStore& store) {
  std::int32_t sum = 0;
  for (std::int32_t item = 0; item <= keys::kLastItemNumber; ++item) sum += wins::count(store, item);
  return sum;
}

TEST(MultiOpening, TenAtOnceChargeTenTimesThePriceOnceAndCountTenOfEverything) {
  CaseRig rig;
  readyToOpen(rig);
  const std::int32_t pointsBefore = rig.live<RankManager>().rankPoint;
  rig.touch(*rig.opener().tenUnlockButton->getComponent<Button>());

  // Charged and counted in the tap's frame, with one pending record for all ten.
  const float charged = kBalance - 10 * costOf(kCase);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), charged);
  EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), 10);
  EXPECT_EQ(rig.live<RankManager>().rankPoint,
            pointsBefore + 10 * gameContent().cases.caseRankPoints[static_cast<std::size_t>(kCase)]);
  EXPECT_EQ(rig.store().findFloat(keys::offer), 0.0f);
  const std::optional<pending::Opening> opening = pending::read(rig.store());
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->count, 10);
  EXPECT_EQ(opening->price, 10 * costOf(kCase));
  EXPECT_FALSE(rig.store().hasKey(keys::itemCount));

  // One roll, then ten records, ten history entries and ten wins, all in the reveal's frame.
  ASSERT_GT(rig.untilReveal(), 0);
  EXPECT_EQ(rig.roll().rollCount, rig.roll().maxRoll);
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 10);
  const history::Totals totals = history::readTotals(rig.store());
  EXPECT_EQ(totals.count, 10);
  EXPECT_EQ(totals.openings.openingsByCase[kCase], 10);
  EXPECT_EQ(std::accumulate(totals.openings.tiersWon.begin(), totals.openings.tiersWon.end(), 0), 10);
  EXPECT_EQ(totals.openings.kpSpent, 10.0 * costOf(kCase));
  EXPECT_EQ(sumOfWins(rig.store()), 10);
  EXPECT_FALSE(pending::read(rig.store()));
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), charged) << "charged once";
  EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), 10);

  // The history holds what the inventory holds, record by record.
  const std::vector<history::Entry> latest = history::readLatest(rig.store());
  for (std::int32_t n = 1; n <= 10; ++n) {
    const history::Entry& e = latest[static_cast<std::size_t>(10 - n)];
    EXPECT_EQ(e.itemNumber, rig.store().getInt(keys::itemKey(n)));
    EXPECT_EQ(e.value, rig.store().getFloat(keys::itemValueKey(n)));
    EXPECT_EQ(e.caseIndex, kCase);
  }
  // The first record is the roll's own win, of the kind the roll ended on.
  EXPECT_EQ(unpack(rig.store().getInt(keys::itemKey(1))).kind, rig.roll().weaponNumber);
}

TEST(MultiOpening, TheGridShowsEveryWinBestFirstWithTheRarestMarkedAndTheTotal) {
  CaseRig rig;
  readyToOpen(rig);
  rig.press(*rig.opener().tenUnlockButton);
  ASSERT_GT(rig.untilReveal(), 0);
  const RevealGrid& grid = rig.live<RevealGrid>();
  ASSERT_TRUE(grid.panel->activeInHierarchy());
  EXPECT_FALSE(grid.singleCard->activeInHierarchy());

  std::vector<float> values;
  for (std::int32_t n = 1; n <= 10; ++n) values.push_back(rig.store().getFloat(keys::itemValueKey(n)));
  std::sort(values.begin(), values.end(), std::greater<>());
  float total = 0.0f;
  for (const float v : values) total += v;
  int marked = 0;
  for (std::size_t i = 0; i < grid.cards.size(); ++i) {
    const GameObject& card = *grid.cards[i];
    ASSERT_TRUE(card.activeSelf());
    std::string price = "$";
    appendNumber(price, values[i], "0.00", {});
    EXPECT_EQ(card.child(3)->getComponent<Text>()->text, price) << "card " << i;
    EXPECT_TRUE(card.child(4)->getComponent<Text>()->text.starts_with("1 in "));
    marked += card.child(5)->activeSelf() ? 1 : 0;
  }
  EXPECT_EQ(marked, 1);
  std::string totalText = "Total $";
  appendNumber(totalText, total, "0.00", {});
  EXPECT_EQ(grid.totalTxt->text, totalText);
}

TEST(MultiOpening, TheButtonsAreUsableOnlyWhenTheKpCoverAllOfThem) {
  struct Row {
    float balanceInCases;
    bool five;
    bool ten;
  };
  for (const Row row :
       {Row{4.99f, false, false}, Row{5.0f, true, false}, Row{9.99f, true, false}, Row{10.0f, true, true}}) {
    SCOPED_TRACE(row.balanceInCases);
    CaseRig rig;
    readyToOpen(rig, row.balanceInCases * costOf(kCase));
    EXPECT_EQ(rig.opener().fiveUnlockButton->getComponent<Button>()->interactable, row.five);
    EXPECT_EQ(rig.opener().tenUnlockButton->getComponent<Button>()->interactable, row.ten);
    EXPECT_TRUE(rig.opener().unlockButton->getComponent<Button>()->interactable);
  }
}

// Each reveal counts towards the next interstitial as a single one does; one press shows one ad
// at most, and the counter then waits at its top for the next reveal.
TEST(MultiOpening, EachRevealCountsTowardsTheInterstitialWithOneAdAtMost) {
  struct Row {
    std::int32_t before;
    std::int32_t count;
    std::int32_t after;
  };
  for (const Row row : {Row{0, 10, 4}, Row{3, 10, 5}, Row{5, 10, 5}, Row{0, 5, 5}, Row{2, 5, 1}}) {
    SCOPED_TRACE(std::to_string(row.before) + " then x" + std::to_string(row.count));
    CaseRig rig;
    rig.store().setInt(keys::adsPlayTime, row.before);
    readyToOpen(rig);
    rig.press(row.count == 10 ? *rig.opener().tenUnlockButton : *rig.opener().fiveUnlockButton);
    ASSERT_GT(rig.untilReveal(), 0);
    EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), row.after);
  }
}

// The game closed at every frame of a x10 opening, from the tap to the reveal, and started again
// on what its store held: all ten are finished, once, and never charged again.
TEST(MultiOpening, AGameClosedAtAnyFrameOfATenOpeningFinishesAllTenOnce) {
  CaseRig first;
  readyToOpen(first);
  first.press(*first.opener().tenUnlockButton);
  std::vector<State> during;
  while (pending::read(first.store())) {
    State s;
    first.store().forEach([&](std::string_view key, const PrefValue& v) { s.emplace(key, v); });
    during.push_back(std::move(s));
    first.frame();
  }
  ASSERT_GT(during.size(), 100u);
  for (std::size_t i = 0; i < during.size(); i += 7) {
    SCOPED_TRACE("closed " + std::to_string(i) + " frames after the tap");
    CaseRig again;
    for (const auto& [key, v] : during[i])
      v.type == PrefValue::Type::Int ? again.store().setInt(key, v.i) : again.store().setFloat(key, v.f);
    again.game.load(0);
    for (int f = 0; f < 1000 && pending::read(again.store()); ++f) again.frame();
    again.frames(5);
    EXPECT_FALSE(pending::read(again.store()));
    EXPECT_EQ(again.store().findInt(keys::itemCount), 10);
    EXPECT_EQ(history::readTotals(again.store()).count, 10);
    EXPECT_EQ(sumOfWins(again.store()), 10);
    EXPECT_EQ(again.store().findFloat(keys::kestrinPoint), kBalance - 10 * costOf(kCase));
    EXPECT_EQ(again.store().findInt(keys::totalCaseOpened), 10);
  }
}

}  // namespace
}  // namespace casesim
