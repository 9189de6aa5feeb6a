/*
 * Checks the sort buttons of the inventory scene through the price labels, read in the order the
 * container holds the cards. Wins are written to the store first and the scene is loaded
 * afterwards, since the stored order is the date order that sorting starts from and returns to.
 * Sorting lasts only for the visit: loading the scene again lists the cards by date.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/inventory_sort_manager.h"
#include "scenes/phone_scene_support.h"

namespace casesim::testing {
namespace {

class InventorySortScene : public PhoneScene {
 protected:
  void storeWins(const std::vector<std::pair<std::int32_t, float>>& wins) {
    for (std::size_t i = 0; i < wins.size(); ++i) {
      game.store.setInt(keys::itemKey(static_cast<std::int32_t>(i + 1)), wins[i].first);
      game.store.setFloat(keys::itemValueKey(static_cast<std::int32_t>(i + 1)), wins[i].second);
    }
    game.store.setInt(keys::itemCount, static_cast<std::int32_t>(wins.size()));
  }
  // Child 3 of a card is its price label. Prices identify the cards here, so a test should give
  // its wins different values.
  std::vector<std::string> shownPrices() {
    std::vector<std::string> prices;
    const GameObject& list = *game.live<InventoryManager>().parentTransform;
    for (std::size_t i = 0; i < list.childCount(); ++i)
      prices.push_back(list.child(i)->child(3)->getComponent<Text>()->text);
    return prices;
  }
};

TEST_F(InventorySortScene, TheSortButtonsReorderTheCardsByFinger) {
  // The stored order 3, 1, 2 is neither rising nor falling, so the results of the three buttons
  // all differ and a button that did nothing would be noticed.
  storeWins({{0, 3.0f}, {1000, 1.0f}, {2000, 2.0f}});
  game.load(3);
  ASSERT_EQ(game.live<InventorySortManager>().itemValues, (std::vector<float>{3, 1, 2}));

  touch("InventorySortManager", "SortByValue");
  EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$3.00", "$2.00", "$1.00"}));
  touch("InventorySortManager", "SortByValueReverse");
  EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$1.00", "$2.00", "$3.00"}));
  touch("InventorySortManager", "SortByDate");
  EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$3.00", "$1.00", "$2.00"}));
}

TEST_F(InventorySortScene, OrderIsForgottenOnTheNextVisit) {
  // Stored with the cheaper item first, so that the sorted and the forgotten order cannot look the
  // same.
  storeWins({{0, 1.0f}, {1000, 5.0f}});
  game.load(3);
  touch("InventorySortManager", "SortByValue");
  ASSERT_EQ(shownPrices(), (std::vector<std::string>{"$5.00", "$1.00"}));
  game.load(3);
  EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$1.00", "$5.00"}));
}

TEST_F(InventorySortScene, EveryCardShowsItsTierSymbolBesideThePlate) {
  storeWins({{0, 1.0f}, {17003, 300.0f}});
  game.load(3);
  const Content& c = gameContent();
  const GameObject& list = *game.live<InventoryManager>().parentTransform;
  // Tiers count from 1 and the symbol array from 0, so tier 1 uses entry 0 and the gold tier, 5,
  // uses entry 4.
  const std::int32_t tarnTier = c.catalogue.kinds[0].tiers[0];
  EXPECT_EQ(list.child(0)->child(5)->getComponent<Image>()->sprite,
            c.tuning.weaponTierSymbols[static_cast<std::size_t>(tarnTier - 1)]);
  // A knife's plate is always gold, so its symbol is the gold tier's too.
  EXPECT_EQ(list.child(1)->child(5)->getComponent<Image>()->sprite, c.tuning.weaponTierSymbols[4]);
}

}  // namespace
}  // namespace casesim::testing
