/*
 * Checks that the wallet component copies the stored balances into its own fields and labels. The
 * store is filled before the load to test what a scene start reads, or between load and frame to
 * test the refresh of each frame. The tests then compare the store, the component's numeric copy
 * and the label text.
 */
#include "economy/money_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

BuildList walletScene() {
  BuildList build;
  build.scenes = {[](Scene& s) {
    GameObject& bar = s.createObject("Wallet");
    auto& wallet = bar.addComponent<MoneyManager>();
    wallet.moneyText = &testing::addElement<Text>(s, "Money", bar);
    wallet.kestrinPointText = &testing::addElement<Text>(s, "KP", bar);
  }};
  return build;
}

// An absent premium key means a first start: the component takes 5000 and also writes it to the
// store. The money label just shows zero.
TEST(MoneyManager, FreshInstallShowsNoMoneyAndTheStartingPremiumBalance) {
  TestGame game(walletScene());
  game.load(0);
  const auto& wallet = game.live<MoneyManager>();
  EXPECT_EQ(wallet.moneyText->text, "0.00");
  EXPECT_EQ(wallet.kestrinPointText->text, "5000");
  EXPECT_EQ(wallet.kestrinPoint, 5000.0f);
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 5000.0f);
}

// A balance spent down to 0 is still a stored value, so the presence of the key decides the refill
// and not the amount.
TEST(MoneyManager, StoredZeroPremiumBalanceIsNotRefilled) {
  TestGame game(walletScene());
  game.store.setFloat(keys::kestrinPoint, 0.0f);
  game.load(0);
  EXPECT_EQ(game.live<MoneyManager>().kestrinPointText->text, "0");
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 0.0f);
}

TEST(MoneyManager, ShowsTheStoreEveryFrame) {
  TestGame game(walletScene());
  game.load(0);
  game.store.setFloat(keys::moneyValue, 12.345f);
  game.store.setFloat(keys::kestrinPoint, 1234.5f);
  game.frame();
  const auto& wallet = game.live<MoneyManager>();
  // The copy keeps the full 12.345 while its label rounds to two decimals. The premium label has
  // no decimals, and the tie 1234.5 goes up to 1235, where rounding to even would give 1234.
  EXPECT_EQ(wallet.money, 12.345f);
  EXPECT_EQ(wallet.moneyText->text, "12.35");
  EXPECT_EQ(wallet.kestrinPointText->text, "1235");
}

class MoneyManagerDamagedBalance : public ::testing::TestWithParam<float> {};

// The case scene tests and lowers the copy, so it must be a number as well as the label.
TEST_P(MoneyManagerDamagedBalance, ShowsAndCountsAsZero) {
  TestGame game(walletScene());
  game.store.setFloat(keys::moneyValue, GetParam());
  // The key is present, so the damaged premium balance must read as 0 and not be replaced by the
  // starting 5000.
  game.store.setFloat(keys::kestrinPoint, GetParam());
  game.load(0);
  const auto& wallet = game.live<MoneyManager>();
  EXPECT_EQ(wallet.moneyText->text, "0.00");
  EXPECT_EQ(wallet.kestrinPointText->text, "0");
  EXPECT_EQ(wallet.money, 0.0f);
  EXPECT_EQ(wallet.kestrinPoint, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(MoneyManager, MoneyManagerDamagedBalance,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()),
                         [](const auto& info) {
                           // NaN is tested first because NaN > 0 is false, which would name it
                           // MinusInfinity and clash with the third case.
                           if (std::isnan(info.param)) return std::string("NotANumber");
                           return std::string(info.param > 0 ? "Infinity" : "MinusInfinity");
                         });

}  // namespace
}  // namespace casesim
