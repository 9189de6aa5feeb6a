/*
 * Checks the store scene from its labels to the effect of a purchase. The StoreManager components
 * come in hierarchy order, which is also the order of economy.packs, so index i means the same
 * pack in both. Each one shares its object with its Button, and the tests tap that button and read
 * the wallet, the points and the spending from the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/keys.h"
#include "economy/store_manager.h"
#include "platform/number_format.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::gameContent;
using StoreScene = testing::PhoneScene;

constexpr int kStoreScene = 2;

// The texts of the labels under an object, in hierarchy order.
std::vector<std::string> textsUnder(GameObject& o) {
  std::vector<std::string> texts;
  testing::forEachObject(o, [&](GameObject& g) {
    if (const auto* t = g.getComponent<Text>()) texts.push_back(t->text);
  });
  return texts;
}

TEST_F(StoreScene, OnePurchaseButtonPerPackLabelledWithAmountAndPrice) {
  game.load(kStoreScene);
  const auto& packs = gameContent().economy.packs;
  const auto stores = testing::componentsOf<StoreManager>(scene());
  // Fatal, because the loop indexes stores by the number of packs.
  ASSERT_EQ(stores.size(), packs.size());
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const StoreManager& store = *stores[i];
    EXPECT_EQ(store.kpCost, packs[i].kpCost);
    EXPECT_EQ(store.kpValue, packs[i].kpValue);
    ASSERT_NE(store.gameObject().getComponent<Button>(), nullptr);
    const auto& bindings = store.gameObject().getComponent<Button>()->onClick;
    // One binding only, aimed at this very component: a second would act twice on one tap, and
    // another target would sell a different pack.
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].target, &store);
    EXPECT_EQ(bindings[0].operation, "BuyKestrinPoint");

    // The labels are looked for from the button's parent down, as they need not lie under the
    // button itself.
    const std::vector<std::string> card = textsUnder(*store.gameObject().parent());
    const std::string amount = formatNumber(packs[i].kpValue, "0", {}) + " KP";
    const std::string price = "$" + formatNumber(packs[i].kpCost, "0.00", {});
    EXPECT_NE(std::find(card.begin(), card.end(), amount), card.end()) << amount;
    EXPECT_NE(std::find(card.begin(), card.end(), price), card.end()) << price;
    EXPECT_NE(std::find(card.begin(), card.end(), packs[i].label), card.end()) << packs[i].label;
  }
}

TEST_F(StoreScene, PacksAreUsableOnlyWhenTheWalletCoversThem) {
  const auto& packs = gameContent().economy.packs;
  // The wallet equals the price of pack 1, so the test covers the boundary: a pack that costs just
  // what the player has must be usable.
  game.store.setFloat(keys::moneyValue, packs[1].kpCost);
  game.load(kStoreScene);
  const auto stores = testing::componentsOf<StoreManager>(scene());
  for (std::size_t i = 0; i < packs.size(); ++i)
    EXPECT_EQ(stores[i]->gameObject().getComponent<Button>()->interactable, packs[i].kpCost <= packs[1].kpCost) << i;
}

TEST_F(StoreScene, TappingAPackConvertsMoneyIntoKestrinPoints) {
  const StorePack& pack = gameContent().economy.packs[0];
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.load(kStoreScene);
  // Drops whatever sounds the load queued, so that the list taken after the tap holds those of the
  // purchase alone.
  game.engine->takeAudioEvents();
  touch(*testing::componentsOf<StoreManager>(scene())[0]->gameObject().getComponent<Button>());

  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 25.0f - pack.kpCost);
  // 5000 is the starting grant, to which the pack's points are added.
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 5000.0f + pack.kpValue);
  // The spending is recorded with half a cent on top, although the wallet loses only the plain
  // cost.
  EXPECT_EQ(game.store.findFloat(keys::totalSpendedMoney), 0.0f + (pack.kpCost + 0.005f));
  const auto sounds = game.engine->takeAudioEvents();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, "buy");
}

TEST_F(StoreScene, AnEmptyWalletCannotTapAPack) {
  game.load(kStoreScene);
  // The tap goes through the pointer and not straight to the operation, so it is the button that
  // has to refuse it.
  touch(*testing::componentsOf<StoreManager>(scene())[0]->gameObject().getComponent<Button>());
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 5000.0f);
  // The key must be absent and not merely zero: a refused tap writes no spending at all.
  EXPECT_FALSE(game.store.hasKey(keys::totalSpendedMoney));
}

}  // namespace
}  // namespace casesim
