/*
 * Plays the market through simulated touches and checks the cards and the buy screen that result.
 * The fixture loads the inventory scene and opens the collection page before a test body runs, so
 * the market object is already live there. Expected texts, colours and sprites are read from the
 * game's own catalogue and tuning, so a change of prices or names needs no change here.
 */
#include <gtest/gtest.h>

#include <string>

#include "items/collection_manager.h"
#include "items/inventory_manager.h"
#include "items/item_card.h"
#include "items/market_loader.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::buttonBoundTo;
using testing::gameContent;

constexpr std::size_t kInventorySceneIndex = 3;

// The market on the inventory scene's collection page, played by finger.
class MarketPage : public testing::PhoneScene {
 protected:
  void SetUp() override {
    PhoneScene::SetUp();
    game.load(kInventorySceneIndex);
    touch("InventoryManager", "OpenCollection");
  }
  MarketLoader& market() { return game.live<MarketLoader>(); }
  GameObject& cards() { return *market().itemSpawnLocation; }
  const CatalogueKind& kind(std::int32_t k) { return gameContent().catalogue.kinds[static_cast<std::size_t>(k)]; }

  // Compares the cards from child `first` on with the items of kind `k`, in catalogue order.
  // Callers assert the child count beforehand, because the children are dereferenced here without
  // a check.
  void expectListed(std::size_t first, std::int32_t k) {
    const MarketTuning& tuning = gameContent().tuning.market;
    for (std::size_t i = 0; i < kind(k).count(); ++i) {
      const GameObject& card = *cards().child(first + i);
      // Tiers count from 1 and the tuning arrays from 0, so tier 1 reads tierColors[0] and
      // tierPrices[0].
      const auto t = static_cast<std::size_t>(kind(k).tiers[i] - 1);
      EXPECT_EQ(card.child(card::kTierPlate)->getComponent<Image>()->color, tuning.tierColors[t]) << i;
      EXPECT_EQ(card.child(card::kPriceLabel)->getComponent<Text>()->text, std::to_string(tuning.tierPrices[t])) << i;
      EXPECT_EQ(card.child(card::kItemImage)->getComponent<Image>()->sprite, kind(k).sprites[i]) << i;
      EXPECT_EQ(card.child(card::kNameLabel)->getComponent<Text>()->text, kind(k).names[i]) << i;
    }
  }
};

TEST_F(MarketPage, ListsALineByFingerAndAppendsTheNext) {
  ASSERT_TRUE(market().gameObject().activeInHierarchy());
  touch("MarketLoader", "LoadTarns");
  ASSERT_EQ(cards().childCount(), kind(MarketLoader::kTarnKind).count());
  expectListed(0, MarketLoader::kTarnKind);
  touch("MarketLoader", "LoadCorvels");
  ASSERT_EQ(cards().childCount(), kind(MarketLoader::kTarnKind).count() + kind(MarketLoader::kCorvelKind).count());
  // The second line's cards start right after the first line's, so the offset is the Tarn count.
  expectListed(kind(MarketLoader::kTarnKind).count(), MarketLoader::kCorvelKind);
}

TEST_F(MarketPage, SecondaryClickOpensTheBuyScreenAndItsOwnButtonClosesIt) {
  GameObject& buyScreen = *market().buyScreen;
  EXPECT_FALSE(buyScreen.activeInHierarchy());
  // An ordinary touch at the same point must not open the screen, which ties the opening below to
  // the secondary button.
  touch({540, 1000});
  EXPECT_FALSE(buyScreen.activeInHierarchy());
  game.engine->pointerDown({540, 1000}, MarketLoader::kSecondaryPointerButton);
  game.engine->pointerUp({540, 1000}, MarketLoader::kSecondaryPointerButton);
  game.frame();
  EXPECT_TRUE(buyScreen.activeInHierarchy());
  game.frames(5);
  EXPECT_TRUE(buyScreen.activeInHierarchy());
  Button* close = nullptr;
  testing::forEachObject(scene().root(), [&close](GameObject& o) {
    if (o.name == "BuyClose") close = o.getComponent<Button>();
  });
  ASSERT_NE(close, nullptr);
  touch(*close);
  EXPECT_FALSE(buyScreen.activeInHierarchy());
}

TEST_F(MarketPage, CollectionManagerSitsOnThePageAndItsTransferChangesNothing) {
  touch("MarketLoader", "LoadTarns");
  CollectionManager& collection = game.live<CollectionManager>();
  ASSERT_EQ(collection.transferObject, &cards());
  const std::size_t listed = cards().childCount();
  // Queued, so the transfer runs within the frame below and not between frames.
  game.engine->queueAction([&collection] { collection.TransferToCollection(); });
  game.frame();
  EXPECT_EQ(collection.transferObject, &cards());
  EXPECT_EQ(cards().childCount(), listed);
  EXPECT_TRUE(cards().activeInHierarchy());
}

}  // namespace
}  // namespace casesim
