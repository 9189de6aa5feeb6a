/*
 * Checks the counters and the rank label of the statistics scene, first on an empty store and then
 * after a purchase made in the store scene. The second test shows the data's path: the tap writes
 * the spending to the store, the scene change loads the statistics, and their label shows the
 * stored sum.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/info_manager.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "economy/store_manager.h"
#include "platform/number_format.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::gameContent;
using StatisticsScene = testing::PhoneScene;

constexpr int kStoreScene = 2;
constexpr int kStatisticsScene = 4;

// Keeps the order of infoTexts: clicks, collected, cases opened, spent, earned. The spending is
// therefore at index 3.
std::vector<std::string> counters(testing::TestGame& game) {
  std::vector<std::string> texts;
  for (const Text* t : game.live<InfoManager>().infoTexts) texts.push_back(t->text);
  return texts;
}

TEST_F(StatisticsScene, FreshInstallShowsZeroCountersAndTheFirstRank) {
  game.load(kStatisticsScene);
  const std::vector<std::string> expected = {"TOTAL CLICK \n0", "TOTAL COLLECTED MONEY \n0.00", "TOTAL CASE OPENED \n0",
                                             "TOTAL SPENDED MONEY \n0.00", "TOTAL EARNED MONEY \n0.00"};
  EXPECT_EQ(counters(game), expected);
  const RankManager& rank = game.live<RankManager>();
  ASSERT_NE(rank.rankNameTxt, nullptr);
  EXPECT_EQ(rank.rankNameTxt->text, gameContent().ranks[0].name);
  EXPECT_TRUE(rank.rankNameTxt->gameObject().activeInHierarchy());
}

TEST_F(StatisticsScene, ShowsWhatAPurchaseSpent) {
  const StorePack& pack = gameContent().economy.packs[0];
  // Exactly the price, the smallest wallet that can still buy the pack.
  game.store.setFloat(keys::moneyValue, pack.kpCost);
  game.load(kStoreScene);
  touch(*testing::componentsOf<StoreManager>(scene())[0]->gameObject().getComponent<Button>());
  touch("SceneChanger", "Open_InfoScene");
  // The frame inside touch only handles the tap; this one brings in the statistics scene.
  game.frame();
  // Repeats the game's sum, with 0.005 added to the cost, in the same order of float operations,
  // so that both round alike before formatting.
  EXPECT_EQ(counters(game)[3], "TOTAL SPENDED MONEY \n" + formatNumber(0.0f + (pack.kpCost + 0.005f), "0.00", {}));
}

}  // namespace
}  // namespace casesim
