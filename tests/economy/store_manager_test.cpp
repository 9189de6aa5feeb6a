/*
 * Checks the purchase of a premium pack: the price leaves the wallet, the pack's value joins the
 * premium balance, the total spent grows and a sound plays. The store is filled first, the scene
 * is loaded, and buy runs the purchase inside a frame. Several tests change the wallet between
 * load and purchase, because the component's copy from the last frame may then differ from the
 * store, and the store must win.
 */
#include "economy/store_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "platform/audio.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

struct Pack {
  float cost;
  float value;
};

// The scene lambda takes the pack by value because it runs later, when the game loads the scene,
// after this function has returned.
BuildList storeScene(Pack pack) {
  BuildList build;
  build.scenes = {[pack](Scene& s) {
    GameObject& button = s.createObject("Pack");
    button.addComponent<Image>();
    auto& store = button.addComponent<StoreManager>();
    button.addComponent<Button>().bind(store, "BuyKestrinPoint");
    store.kpCost = pack.cost;
    store.kpValue = pack.value;
    store.buySoundEffect = &testing::addElement<AudioSource>(s, "Buy", button);
    store.buySoundEffect->clip = "buy";
  }};
  return build;
}

// The purchase is queued and runs within the next frame, so the button state and the store can be
// checked as they stand once that frame is over.
void buy(TestGame& game) {
  auto& store = game.live<StoreManager>();
  game.engine->queueAction([&store] { store.BuyKestrinPoint(); });
  game.frame();
}

bool interactable(TestGame& game) {
  return game.live<StoreManager>().gameObject().getComponent<Button>()->interactable;
}

TEST(StoreManager, PackBoughtFromAWalletOfTwentyFive) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.store.setFloat(keys::kestrinPoint, 40.0f);
  game.store.setFloat(keys::totalSpendedMoney, 1.0f);
  game.load(0);
  EXPECT_TRUE(interactable(game));

  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 15.0f);
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 140.0f);
  // The total grows by the price plus 0.005. The inner sum is bracketed so that the float
  // additions round in the expected order.
  EXPECT_EQ(game.store.findFloat(keys::totalSpendedMoney), 1.0f + (10.0f + 0.005f));
  EXPECT_EQ(game.live<StoreManager>().buySoundEffect->playCount, 1);
}

// The price test includes equality: 10 against 10 buys and leaves 0. The button must already be
// off after the same frame. The premium balance starts from nothing here and not from 5000, since
// this scene has no MoneyManager to write the starting amount.
TEST(StoreManager, WalletExactlyAtThePriceBuysDownToZero) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 10.0f);
  game.load(0);
  EXPECT_TRUE(interactable(game));

  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f);
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 100.0f);
  EXPECT_FALSE(interactable(game));
}

// The purchase is called directly although the button is off, so the operation itself has to
// refuse. A refusal must not even create the premium and total keys.
TEST(StoreManager, WalletBelowThePriceBuysNothing) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 9.99f);
  game.load(0);
  EXPECT_FALSE(interactable(game));

  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 9.99f);
  EXPECT_FALSE(game.store.hasKey(keys::kestrinPoint));
  EXPECT_FALSE(game.store.hasKey(keys::totalSpendedMoney));
  EXPECT_EQ(game.live<StoreManager>().buySoundEffect->playCount, 0);
}

TEST(StoreManager, IncomeCreditedSinceTheLastFrameIsKept) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.load(0);
  // Paid after the store's copy of this frame was taken, as the passive ticker does.
  game.store.setFloat(keys::moneyValue, 25.5f);

  buy(game);
  // The 0.5 paid in between survives: 25.5 - 10 is 15.5, where subtracting from the copy of 25
  // would store 15 and lose it.
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 25.5f - 10.0f);
}

TEST(StoreManager, PurchaseTestsTheWalletAsItIsNow) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.load(0);
  // Spent elsewhere since the frame's copy: the purchase must not take the wallet below zero.
  game.store.setFloat(keys::moneyValue, 4.0f);

  // The copy of 25 would still allow the purchase, and 4 - 10 would leave -6. The test against the
  // stored 4 refuses it.
  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 4.0f);
  EXPECT_FALSE(game.store.hasKey(keys::kestrinPoint));
}

TEST(StoreManager, APurchaseRepairsADamagedPremiumBalanceAndTotal) {
  TestGame game(storeScene({10.0f, 100.0f}));
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.store.setFloat(keys::kestrinPoint, std::numeric_limits<float>::quiet_NaN());
  game.store.setFloat(keys::totalSpendedMoney, std::numeric_limits<float>::infinity());
  game.load(0);
  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 15.0f);
  // NaN counts as 0, so the pack gives 0 + 100. Adding to the raw NaN would keep the balance NaN
  // after this and later purchases. The infinite total restarts from 0 in the same way.
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 100.0f);
  EXPECT_EQ(game.store.findFloat(keys::totalSpendedMoney), 10.0f + 0.005f);
}

// A stored balance at the top of the float range reads as the largest amount a save keeps; a
// purchase on top of it stays there.
TEST(StoreManager, APremiumBalanceAtTheTopOfTheFloatRangeStaysAtTheLargestAmount) {
  // Balance and pack are both 3.4e38, so a plain float sum would be infinite, and infinity would
  // read back as 0.
  TestGame game(storeScene({10.0f, 3.4e38f}));
  game.store.setFloat(keys::moneyValue, 25.0f);
  game.store.setFloat(keys::kestrinPoint, 3.4e38f);
  game.load(0);
  buy(game);
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), keys::kMaxAmount);
}

}  // namespace
}  // namespace casesim
