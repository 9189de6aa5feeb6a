/*
 * Runs the clicker scene against a store kept in memory and checks taps, the two upgrades, passive
 * income, reset and the text on the labels. A test usually seeds the store, loads the scene,
 * queues operations through the engine, runs a frame, and then compares the live component, its
 * labels and the stored keys. Loading reads the seeded values, so seeding has to come before it.
 * Queued operations take effect only when a frame runs. Money is mostly compared exactly, so
 * expected values repeat the same float additions in the same order.
 */
#include "economy/clicker_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "support/scripted_random.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

const Color kGreen = Color::fromBytes(55, 217, 0);
const Color kRed = Color::fromBytes(217, 0, 0);

// Only queues the taps: all of them run in the next frame, in the order queued. The lambda refers
// to the live component, so run that frame before loading another scene.
void tap(TestGame& game, int times = 1) {
  auto& clicker = game.live<ClickerManager>();
  for (int i = 0; i < times; ++i) game.engine->queueAction([&clicker] { clicker.MoneyClicker(); });
}

// Takes a pointer to a member function so that one helper can queue any operation without
// arguments. As with tap, nothing changes until the next frame.
void queue(TestGame& game, void (ClickerManager::*operation)()) {
  auto& clicker = game.live<ClickerManager>();
  game.engine->queueAction([&clicker, operation] { (clicker.*operation)(); });
}

struct Labels {
  std::string wallet, tapLevel, autoLevel, tapInfo, autoInfo, tapPrice, autoPrice;
};

// The values must follow the declaration order in Labels. All members are strings, so a swapped
// pair would still compile.
Labels labelsOf(const ClickerManager& c) {
  return {c.moneyStatusTxt->text,
          c.moneyUpdateLvlTxt->text,
          c.moneyUpdateAutoLvlTxt->text,
          c.moneyUpdateLvlInfoTxt->text,
          c.moneyUpdateAutoLvlInfoTxt->text,
          c.moneyUpgradeLvlCostTxt->text,
          c.moneyAutoUpgradeLvlCostTxt->text};
}

// Labels show the stored level plus one, so level 0 reads LVL.1, and the price is also level plus
// one. An empty wallet can't pay 1.00, hence both prices are red.
void expectFreshLabels(const ClickerManager& c) {
  const Labels l = labelsOf(c);
  EXPECT_EQ(l.wallet, "$0.00");
  EXPECT_EQ(l.tapLevel, "LVL.1");
  EXPECT_EQ(l.autoLevel, "LVL.1");
  EXPECT_EQ(l.tapInfo, "$0.010\nper click");
  EXPECT_EQ(l.autoInfo, "$0.000\nper second");
  EXPECT_EQ(l.tapPrice, "1.00$");
  EXPECT_EQ(l.autoPrice, "1.00$");
  EXPECT_EQ(c.moneyUpgradeLvlCostTxt->color, kRed);
  EXPECT_EQ(c.moneyAutoUpgradeLvlCostTxt->color, kRed);
}

TEST(ClickerManager, FreshInstallShowsStartingLabelsAndWritesZeros) {
  TestGame game(testing::economyRig());
  game.load(testing::kClickerScene);

  expectFreshLabels(game.live<ClickerManager>());
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f);
  EXPECT_EQ(game.store.findFloat(keys::moneyUpdateLvl), 0.0f);
  EXPECT_EQ(game.store.findFloat(keys::moneyUpdateAutoLvl), 0.0f);
  const auto& rank = game.live<RankManager>();
  EXPECT_EQ(rank.rankNumber, 0);
  EXPECT_EQ(rank.rankInfoText->text, "0 / 100");
  EXPECT_EQ(rank.rankSlider->value(), 0.0f);
}

// Repeats the additions tap by tap, because 100 rounded additions of 0.01f don't give exactly
// 1.0f. The trailing 0.0f stands for the level's share of the pay, which is zero at level 0.
float sumOfTaps(int taps) {
  float wallet = 0.0f;
  for (int i = 0; i < taps; ++i) wallet = wallet + 0.01f + 0.0f;
  return wallet;
}

TEST(ClickerManager, HundredTapsFallJustShortOfTheFirstUpgrade) {
  TestGame game(testing::economyRig());
  game.load(testing::kClickerScene);
  tap(game, 100);
  game.frame();
  auto& clicker = game.live<ClickerManager>();
  const float stored = game.store.getFloat(keys::moneyValue);
  EXPECT_EQ(stored, sumOfTaps(100));
  EXPECT_NEAR(stored, 0.9999993f, 1e-7f);
  EXPECT_LT(stored, 1.0f);
  // The label rounds to two decimals and reads $1.00, while the wallet holds about 0.9999993. The
  // price colour and the purchase go by the wallet, not by the label.
  EXPECT_EQ(clicker.moneyStatusTxt->text, "$1.00");
  EXPECT_EQ(clicker.moneyUpgradeLvlCostTxt->color, kRed);
  EXPECT_EQ(clicker.moneyAutoUpgradeLvlCostTxt->color, kRed);
  EXPECT_EQ(game.store.getInt(keys::totalClick), 100);
  EXPECT_EQ(game.store.getFloat(keys::totalCollectedMoney), sumOfTaps(100));

  // Both purchases must be refused without a trace: no level gained, no money taken, no sound, and
  // no total spent written to the store.
  queue(game, &ClickerManager::MoneyUpdate);
  queue(game, &ClickerManager::MoneyAutoUpdate);
  game.frame();
  EXPECT_EQ(clicker.moneyUpgradeLvl, 0.0f);
  EXPECT_EQ(clicker.moneyAutoUpgradeLvl, 0.0f);
  EXPECT_EQ(clicker.moneyValue, stored);
  EXPECT_EQ(clicker.buySound->playCount, 0);
  EXPECT_FALSE(game.store.hasKey(keys::totalSpendedMoney));

  tap(game);
  game.frame();
  EXPECT_EQ(clicker.moneyValue, sumOfTaps(101));
  EXPECT_NEAR(clicker.moneyValue, 1.0099994f, 1e-7f);
  EXPECT_EQ(clicker.moneyUpgradeLvlCostTxt->color, kGreen);
  EXPECT_EQ(clicker.moneyAutoUpgradeLvlCostTxt->color, kGreen);
}

// A wallet that pays an upgrade exactly can buy it, so its price shows as affordable.
TEST(ClickerManager, AnUpgradePriceTurnsGreenAtTheWalletThatExactlyPaysIt) {
  struct Row {
    float wallet;
    float level;
    Color shown;
  };
  // The price at level 2 is 3, so 3.00 is just enough and 2.99 is not. Both levels get the same
  // value so that one expected colour fits both labels.
  for (const Row& row : {Row{1.0f, 0.0f, kGreen}, Row{3.0f, 2.0f, kGreen}, Row{2.99f, 2.0f, kRed}}) {
    SCOPED_TRACE(::testing::Message() << "wallet " << row.wallet << ", level " << row.level);
    TestGame game(testing::economyRig());
    game.store.setFloat(keys::moneyValue, row.wallet);
    game.store.setFloat(keys::moneyUpdateLvl, row.level);
    game.store.setFloat(keys::moneyUpdateAutoLvl, row.level);
    game.load(testing::kClickerScene);
    const auto& clicker = game.live<ClickerManager>();
    EXPECT_EQ(clicker.moneyUpgradeLvlCostTxt->color, row.shown);
    EXPECT_EQ(clicker.moneyAutoUpgradeLvlCostTxt->color, row.shown);
  }
}

TEST(ClickerManager, UpgradeRaisesThePayFromTheNextFrame) {
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyValue, 1.5f);
  game.load(testing::kClickerScene);
  auto& clicker = game.live<ClickerManager>();

  // The purchase has to be queued before the tap, or the test wouldn't show that a tap after it in
  // the same frame still earns the old pay. The wallet goes 1.5 - 1.0 + 0.01 = 0.51.
  queue(game, &ClickerManager::MoneyUpdate);
  tap(game);  // same frame as the purchase: still the old pay
  game.frame();
  EXPECT_EQ(clicker.moneyUpgradeLvl, 1.0f);
  EXPECT_EQ(clicker.moneyValue, 1.5f - 1.0f + 0.01f + 0.0f);
  EXPECT_EQ(clicker.moneyUpdateLvlTxt->text, "LVL.2");
  EXPECT_EQ(clicker.moneyUpgradeLvlCostTxt->text, "2.00$");
  EXPECT_EQ(clicker.moneyUpdateLvlInfoTxt->text, "$0.011\nper click");
  EXPECT_EQ(clicker.buySound->playCount, 1);
  EXPECT_EQ(game.store.getFloat(keys::totalSpendedMoney), 1.0f);

  const float before = clicker.moneyValue;
  tap(game);
  game.frame();
  // Level 1 adds 0.001 to the base 0.01, so this tap brings the wallet from 0.51 to about 0.521.
  EXPECT_EQ(clicker.moneyValue, before + 0.01f + 0.001f);
  EXPECT_EQ(game.store.getFloat(keys::moneyUpdateLvl), 1.0f);
}

TEST(ClickerManager, PassiveUpgradeCostsItsLevelAndShowsThePayPerSecond) {
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyValue, 10.0f);
  game.store.setFloat(keys::moneyUpdateAutoLvl, 2.0f);
  game.store.setFloat(keys::totalSpendedMoney, 4.0f);
  game.load(testing::kClickerScene);
  auto& clicker = game.live<ClickerManager>();
  EXPECT_EQ(clicker.moneyAutoUpgradeLvlCostTxt->text, "3.00$");

  // At level 2 the price is 3. The wallet drops from 10 to 7 and the total spent rises from 4 to
  // 7, so the two sevens checked below are reached in different ways.
  queue(game, &ClickerManager::MoneyAutoUpdate);
  game.frame();
  EXPECT_EQ(clicker.moneyAutoUpgradeLvl, 3.0f);
  EXPECT_EQ(clicker.moneyValue, 7.0f);
  EXPECT_EQ(clicker.moneyUpdateAutoLvlTxt->text, "LVL.4");
  EXPECT_EQ(clicker.moneyUpdateAutoLvlInfoTxt->text, "$0.003\nper second");
  EXPECT_EQ(clicker.moneyAutoUpgradeLvlCostTxt->text, "4.00$");
  EXPECT_EQ(game.store.getFloat(keys::totalSpendedMoney), 7.0f);
}

TEST(ClickerManager, TapPlaysTheClickAtADrawnPitch) {
  // Declared before the game, which is given its address, so that it is destroyed after it.
  ScriptedRandom random;
  random.queueFloats({0.93f});
  TestGame game(testing::economyRig(), &random);
  game.load(testing::kClickerScene);
  // Discards the events gathered while loading, leaving only the tap's sound for the comparison at
  // the end.
  game.engine->takeAudioEvents();
  tap(game);
  game.frame();

  ASSERT_EQ(random.floatCalls.size(), 1u);
  // The pitch must be drawn once, from 0.9 to 1.1; the scripted 0.93 then has to reach both the
  // sound source and the audio event.
  EXPECT_EQ(random.floatCalls[0], (ScriptedRandom::Call<float>{0.9f, 1.1f}));
  EXPECT_EQ(game.live<ClickerManager>().clickSound->pitch, 0.93f);
  EXPECT_EQ(game.engine->takeAudioEvents(), (std::vector<AudioEvent>{{"click", 0.93f, 0.0f}}));
}

TEST(ClickerManager, EveryTenthTapGivesARankPoint) {
  TestGame game(testing::economyRig());
  game.load(testing::kClickerScene);
  auto& clicker = game.live<ClickerManager>();
  auto& rank = game.live<RankManager>();
  // One tap per frame lets the store be checked after each. Tap 10 sets the count back to 0 and
  // gives the first point; tap 25 leaves a count of 5 and two points.
  for (int t = 1; t <= 25; ++t) {
    tap(game);
    game.frame();
    EXPECT_EQ(game.store.getInt(keys::clickCount), t % 10) << "tap " << t;
    EXPECT_EQ(clicker.clickCount, t % 10) << "tap " << t;
    EXPECT_EQ(rank.rankPoint, t / 10) << "tap " << t;
    EXPECT_EQ(game.store.getInt(keys::rankPoint), t / 10) << "tap " << t;
  }
}

TEST(ClickerManager, TapCountSurvivesLeavingTheScene) {
  TestGame game(testing::economyRig());
  game.load(testing::kClickerScene);
  // Nine taps stop one short of a rank point, so the single tap after the reload earns it only if
  // the count came back from the store. The components are fetched anew after each load instead of
  // being held in a reference.
  tap(game, 9);
  game.frame();
  game.load(testing::kEmptyScene);
  game.load(testing::kClickerScene);
  EXPECT_EQ(game.live<ClickerManager>().clickCount, 9);
  EXPECT_EQ(game.live<RankManager>().rankPoint, 0);

  tap(game);
  game.frame();
  EXPECT_EQ(game.live<RankManager>().rankPoint, 1);
  EXPECT_EQ(game.store.getInt(keys::clickCount), 0);
}

// Level 5 pays 0.005 at the fourth 0.3 s frame (1.2 s), and the timer starts again from 0. The
// tick changes the working copy, which reaches the store at the next frame's save.
TEST(ClickerManager, PassiveTickPaysAtTheFourthFrameOfThreeTenths) {
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyUpdateAutoLvl, 5.0f);
  const float k = testing::kLevelFiveTick;
  // The ticks fall in frames four and eight, so the store shows them in entries five and nine. If
  // the 0.2 s beyond the first second were carried over, the second tick would come in frame seven
  // and show in entry eight.
  EXPECT_EQ(testing::storedWalletPerFrame(game, testing::kClickerScene, 9, 0.3f),
            (std::vector<float>{0, 0, 0, 0, k, k, k, k, k + k}));
  // Only the ninth frame has run since the second tick set the timer to 0.
  EXPECT_EQ(game.live<ClickerManager>().timer, 0.3f);
  EXPECT_EQ(game.store.getFloat(keys::totalCollectedMoney), k + k);
}

// Every seeded value is non-zero, so a cleared value can be told from one left alone. Money and
// levels end as stored zeros, the two tap counters lose their keys, and the rank keeps 3 and 50.
TEST(ClickerManager, ResetClearsMoneyAndLevelsButNotTheRank) {
  TestGame game(testing::economyRig());
  game.store.setFloat(keys::moneyValue, 42.0f);
  game.store.setFloat(keys::moneyUpdateLvl, 3.0f);
  game.store.setFloat(keys::moneyUpdateAutoLvl, 4.0f);
  game.store.setInt(keys::clickCount, 7);
  game.store.setInt(keys::totalClick, 900);
  game.store.setInt(keys::rankNumber, 3);
  game.store.setInt(keys::rankPoint, 50);
  game.load(testing::kClickerScene);

  queue(game, &ClickerManager::ResetData);
  game.frame();

  const auto& clicker = game.live<ClickerManager>();
  expectFreshLabels(clicker);
  EXPECT_EQ(clicker.clickCount, 0);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f);
  EXPECT_EQ(game.store.findFloat(keys::moneyUpdateLvl), 0.0f);
  EXPECT_EQ(game.store.findFloat(keys::moneyUpdateAutoLvl), 0.0f);
  EXPECT_FALSE(game.store.hasKey(keys::totalClick));
  EXPECT_FALSE(game.store.hasKey(keys::clickCount));
  EXPECT_EQ(game.store.findInt(keys::rankNumber), 3);
  EXPECT_EQ(game.store.findInt(keys::rankPoint), 50);
}

// The name becomes part of the test's name, so it must be unique and made only of letters, digits
// or underscores.
struct TamperCase {
  const char* name;
  float value;
};

class TamperedWallet : public ::testing::TestWithParam<TamperCase> {};

// A wallet or level that is not a finite number reads as 0, so the scene shows a fresh start
// instead of "$nan" and no sum is poisoned.
TEST_P(TamperedWallet, NonFiniteStoredValuesLoadAsZero) {
  // One key is spoiled at a time, in a new game, which shows that each is checked by itself. The
  // bad value must also be replaced by 0 in the store.
  for (const std::string_view key : {keys::moneyValue, keys::moneyUpdateLvl, keys::moneyUpdateAutoLvl}) {
    SCOPED_TRACE(key);
    TestGame game(testing::economyRig());
    game.store.setFloat(key, GetParam().value);
    game.load(testing::kClickerScene);
    const auto& clicker = game.live<ClickerManager>();
    EXPECT_EQ(clicker.moneyValue, 0.0f);
    EXPECT_EQ(clicker.moneyUpgradeLvl, 0.0f);
    EXPECT_EQ(clicker.moneyAutoUpgradeLvl, 0.0f);
    expectFreshLabels(clicker);
    EXPECT_EQ(game.store.findFloat(key), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(ClickerManager, TamperedWallet,
                         ::testing::Values(TamperCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                           TamperCase{"PlusInfinity", std::numeric_limits<float>::infinity()},
                                           TamperCase{"MinusInfinity", -std::numeric_limits<float>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

// One more tap would overflow a signed 32-bit integer, so the total has to stay at 2147483647.
TEST(ClickerManager, LifetimeTapCountStopsAtTheLargestInt) {
  TestGame game(testing::economyRig());
  game.store.setInt(keys::totalClick, std::numeric_limits<std::int32_t>::max());
  game.load(testing::kClickerScene);
  tap(game);
  game.frame();
  EXPECT_EQ(game.store.getInt(keys::totalClick), std::numeric_limits<std::int32_t>::max());
}

// Sets up the engine by hand to choose a decimal comma. The store, random source and services are
// declared before the engine so that they outlive it.
TEST(ClickerManager, LabelsFollowTheNumberCulture) {
  MemoryStore store;
  SeededRandom random(1);
  EngineServices services;
  services.store = &store;
  services.random = &random;
  services.culture = NumberCulture{','};
  Engine engine(testing::economyRig(), services);
  engine.log().echoToStderr = false;
  store.setFloat(keys::moneyValue, 12.5f);
  engine.loadScene(testing::kClickerScene);
  engine.tick(0.02f);

  const auto* clicker = engine.find<ClickerManager>();
  ASSERT_NE(clicker, nullptr);
  EXPECT_EQ(clicker->moneyStatusTxt->text, "$12,50");
  EXPECT_EQ(clicker->moneyUpdateLvlInfoTxt->text, "$0,010\nper click");
  // Prices keep the decimal point under any culture, unlike the wallet and pay labels, so 1.00$ is
  // expected here beside $12,50.
  EXPECT_EQ(clicker->moneyUpgradeLvlCostTxt->text, "1.00$");
}

}  // namespace
}  // namespace casesim
