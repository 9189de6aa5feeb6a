/*
 * Checks the passive income that AutoClicker pays into the store: the stored level divided by
 * 1000, as soon as at least one second has gathered. The tests seed the store, run frames of a
 * chosen length in a scene of economyRig and read the wallet and the lifetime total back. The
 * frame run by a load counts as the first, so its length is part of the timing.
 */
#include "economy/auto_clicker.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::kLevelFiveTick;
using testing::TestGame;

struct TickCase {
  const char* name;
  int scene;
  std::vector<float> storedWallet;  // after each 0.3 s frame, the load frame first
  float totalCollected;             // after the last frame
};

class AutoClickerTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(AutoClickerTick, PaysLevelFiveAtTheFourthFrameOfThreeTenths) {
  const TickCase& c = GetParam();
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyUpdateAutoLvl, 5.0f);
  EXPECT_EQ(testing::storedWalletPerFrame(game, c.scene, static_cast<int>(c.storedWallet.size()), 0.3f),
            c.storedWallet);
  EXPECT_EQ(game.store.getFloat(keys::totalCollectedMoney), c.totalCollected);
}

// One payment at level 5. The comparisons are exact, so the expected sums are float additions of
// this value.
constexpr float k = kLevelFiveTick;

// The timer passes 0.3, 0.6 and 0.9 s unpaid and pays at 1.2 s. The extra 0.2 s are dropped, which
// puts the second payment at 2.4 s; carrying them over would bring it forward to 2.1 s.
INSTANTIATE_TEST_SUITE_P(
    AutoClicker, AutoClickerTick,
    ::testing::Values(
        // Alone it works on the store directly: paid at 1.2 s, then the timer restarts from 0.
        TickCase{"WithoutClicker", testing::kAutoClickerScene, {0, 0, 0, k, k, k, k, k + k}, k + k},
        // Beside a live clicker (which updates after it) the clicker's save replaces the ticker's
        // wallet additions, so the wallet grows by the clicker's own tick alone; the lifetime
        // total keeps both.
        TickCase{
            "BesideLiveClicker", testing::kClickerWithAutoClicker, {0, 0, 0, 0, k, k, k, k, k + k}, k + k + k + k}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoClicker, TimerStartsFromZeroWhenTheSceneLoads) {
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyUpdateAutoLvl, 5.0f);
  game.load(testing::kAutoClickerScene, 0.3f);
  game.frames(2, 0.3f);
  // 0.9 s gathered, then lost to the scene change.
  game.load(testing::kEmptyScene);
  game.load(testing::kAutoClickerScene, 0.3f);
  // This makes 0.9 s again. A timer that had kept its earlier time would have paid during the
  // reload.
  game.frames(2, 0.3f);
  EXPECT_EQ(game.store.getFloat(keys::moneyValue), 0.0f);
  game.frame(0.3f);
  EXPECT_EQ(game.store.getFloat(keys::moneyValue), k);
}

// The load gathers 0.5 s without a stored level. The next frame reaches exactly 1.0 s, which is
// enough to pay, and uses the level stored in between: 7 / 1000.
TEST(AutoClicker, FollowsTheStoredLevelEveryFrame) {
  TestGame game(testing::economyRig());
  game.load(testing::kAutoClickerScene, 0.5f);
  game.store.setFloat(keys::moneyUpdateAutoLvl, 7.0f);
  game.frame(0.5f);
  EXPECT_EQ(game.live<AutoClicker>().autoClickerLvl, 7.0f);
  EXPECT_EQ(game.store.getFloat(keys::moneyValue), 7.0f / 1000.0f);
}

struct TamperCase {
  const char* name;
  float value;
};

class AutoClickerTampered : public ::testing::TestWithParam<TamperCase> {};

// A load frame of 1 s is enough for a payment, so a bad value would reach the wallet at once. A
// bad level pays nothing and leaves the wallet at 2; a bad wallet counts as 0 and ends at k.
TEST_P(AutoClickerTampered, NonFiniteWalletOrLevelReadsAsZero) {
  const float bad = GetParam().value;
  {
    SCOPED_TRACE("level");
    TestGame game(testing::economyRig());
    game.store.setFloat(keys::moneyUpdateAutoLvl, bad);
    game.store.setFloat(keys::moneyValue, 2.0f);
    game.load(testing::kAutoClickerScene, 1.0f);
    EXPECT_EQ(game.live<AutoClicker>().autoClickerLvl, 0.0f);
    EXPECT_EQ(game.store.getFloat(keys::moneyValue), 2.0f);
    EXPECT_EQ(game.store.getFloat(keys::totalCollectedMoney), 0.0f);
  }
  {
    SCOPED_TRACE("wallet");
    TestGame game(testing::economyRig());
    game.store.setFloat(keys::moneyUpdateAutoLvl, 5.0f);
    game.store.setFloat(keys::moneyValue, bad);
    game.load(testing::kAutoClickerScene, 1.0f);
    EXPECT_EQ(game.store.getFloat(keys::moneyValue), k);
  }
}

INSTANTIATE_TEST_SUITE_P(AutoClicker, AutoClickerTampered,
                         ::testing::Values(TamperCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                           TamperCase{"PlusInfinity", std::numeric_limits<float>::infinity()},
                                           TamperCase{"MinusInfinity", -std::numeric_limits<float>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace casesim
