/*
 * Checks the five statistics labels: which key feeds each one, how it is formatted and what a
 * damaged float shows. The build has a scene with the info panel and a scene with a store button;
 * both work on the game's one store, so a purchase made in the second can be read in the first.
 * The tests compare labels by position, which makes the order of infoTexts part of what is
 * checked.
 */
#include "economy/info_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "economy/store_manager.h"
#include "platform/audio.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

constexpr int kStatisticsScene = 0;
constexpr int kStoreScene = 1;

BuildList statisticsAndStore() {
  BuildList build;
  build.scenes = {
      [](Scene& s) {
        GameObject& panel = s.createObject("Statistics");
        auto& info = panel.addComponent<InfoManager>();
        // The panel fills its texts by position: clicks, collected money, cases opened, spent
        // money, earned money. A missing or moved entry would shift the labels.
        for (int i = 0; i < 5; ++i) info.infoTexts.push_back(&testing::addElement<Text>(s, "Counter", panel));
      },
      [](Scene& s) {
        GameObject& button = s.createObject("Pack");
        auto& store = button.addComponent<StoreManager>();
        // Price and value differ, so adding the wrong one to the spent counter would show.
        store.kpCost = 10.0f;
        store.kpValue = 100.0f;
        store.buySoundEffect = &testing::addElement<AudioSource>(s, "Buy", button);
      },
  };
  return build;
}

// Copies the strings, so the result does not change when a later frame rewrites the labels.
std::vector<std::string> labels(TestGame& game) {
  std::vector<std::string> texts;
  for (const Text* t : game.live<InfoManager>().infoTexts) texts.push_back(t->text);
  return texts;
}

TEST(InfoManager, FreshInstallShowsFiveZeroCounters) {
  TestGame game(statisticsAndStore());
  game.load(kStatisticsScene);
  const std::vector<std::string> expected = {"TOTAL CLICK \n0", "TOTAL COLLECTED MONEY \n0.00", "TOTAL CASE OPENED \n0",
                                             "TOTAL SPENDED MONEY \n0.00", "TOTAL EARNED MONEY \n0.00"};
  EXPECT_EQ(labels(game), expected);
}

// The values are written after the load, so the labels can only match if the panel reads the store
// again in a later frame. Each value is different, which exposes swapped keys, and 3.004 and
// 99.999 show rounding to 3.00 and 100.00.
TEST(InfoManager, ShowsEachCounterFromItsKey) {
  TestGame game(statisticsAndStore());
  game.load(kStatisticsScene);
  game.store.setInt(keys::totalClick, 1234567);
  game.store.setFloat(keys::totalCollectedMoney, 12.5f);
  game.store.setInt(keys::totalCaseOpened, 42);
  game.store.setFloat(keys::totalSpendedMoney, 3.004f);
  game.store.setFloat(keys::totalEarnedMoney, 99.999f);
  game.frame();
  const std::vector<std::string> expected = {"TOTAL CLICK \n1234567", "TOTAL COLLECTED MONEY \n12.50",
                                             "TOTAL CASE OPENED \n42", "TOTAL SPENDED MONEY \n3.00",
                                             "TOTAL EARNED MONEY \n100.00"};
  EXPECT_EQ(labels(game), expected);
}

TEST(InfoManager, OnePackPricedTenShowsAsTenPointZeroOneSpent) {
  TestGame game(statisticsAndStore());
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.load(kStoreScene);
  auto& store = game.live<StoreManager>();
  // The purchase only waits in the queue here and runs inside the frame below, so that frame has
  // to come before the next load.
  game.engine->queueAction([&store] { store.BuyKestrinPoint(); });
  game.frame();

  game.load(kStatisticsScene);
  // The expected total lies 0.01 above the price of 10, so a counter that grew by the bare price
  // would fail here.
  EXPECT_EQ(labels(game)[3], "TOTAL SPENDED MONEY \n10.01");
}

// Each money counter gets a different non-finite value before the load, so the load frame itself
// has to show zeros.
TEST(InfoManager, DamagedMoneyCountersShowZero) {
  TestGame game(statisticsAndStore());
  game.store.setFloat(keys::totalCollectedMoney, std::numeric_limits<float>::quiet_NaN());
  game.store.setFloat(keys::totalSpendedMoney, std::numeric_limits<float>::infinity());
  game.store.setFloat(keys::totalEarnedMoney, -std::numeric_limits<float>::infinity());
  game.load(kStatisticsScene);
  const std::vector<std::string> expected = {"TOTAL CLICK \n0", "TOTAL COLLECTED MONEY \n0.00", "TOTAL CASE OPENED \n0",
                                             "TOTAL SPENDED MONEY \n0.00", "TOTAL EARNED MONEY \n0.00"};
  EXPECT_EQ(labels(game), expected);
}

}  // namespace
}  // namespace casesim
