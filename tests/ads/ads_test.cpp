/*
 * Runs the ad initializer and interstitial components against a simulated ad service, frame by
 * frame, and checks the ready flag, the log lines and the overlay. Each test builds a scene with a
 * chosen service mode, lets simulated time pass so that start-up and loading can answer, then
 * reads the state. Showing an ad goes through the engine's action queue, so a frame has to run
 * before its effect can be checked. The last test drives a second service by hand to check taps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/ads_initializer.h"
#include "ads/ads_interstitial.h"
#include "platform/simulated_ads.h"
#include "support/test_game.h"

namespace casesim {
namespace {

// The service is declared before the game, so it is destroyed after the engine it is attached to.
struct AdsScene {
  AdsScene(AdsMode mode, RuntimePlatform platform = RuntimePlatform::Android)
      : ads(mode, /*closeByItself=*/true), game(build()) {
    // The platform is fixed before the first scene starts, as a front end does.
    EngineServices services;
    // The new engine borrows the store and random source that TestGame owns, by address.
    services.store = &game.store;
    services.random = &game.seeded;
    services.platform = platform;
    // Replaces the engine made by the game's constructor, because the platform has to be among the
    // services handed over at construction.
    game.engine = std::make_unique<Engine>(build(), services);
    game.engine->log().echoToStderr = false;
    // Attached before the scene loads, so the service is in place when the initializer starts; the
    // first test reads its game id with no frame run in between.
    ads.attach(*game.engine);
    game.load(0);
  }

  // Static, as the constructor calls it before the members exist and again for the second engine.
  static BuildList build() {
    BuildList list;
    list.scenes.push_back([](Scene& scene) {
      GameObject& o = scene.createObject("Ads");
      auto& interstitial = o.addComponent<AdsInterstitial>();
      auto& init = o.addComponent<AdsInitializer>();
      init._androidGameId = "android-game";
      init._iOSGameId = "ios-game";
      init.adsScript = &interstitial;
    });
    return list;
  }

  AdsInterstitial& interstitial() { return game.live<AdsInterstitial>(); }
  AdsInitializer& initializer() { return game.live<AdsInitializer>(); }
  // Matches only the start of a line, so a test can leave out a message's variable ending.
  int logCount(std::string_view prefix) const {
    const auto& lines = game.engine->log().lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
  }
  // Counts 0.02 seconds a frame, so 2 seconds are 100 frames. Rounding matters because a quotient
  // such as 0.3 / 0.02 may fall just below 15, and truncation would then lose a frame.
  void seconds(float s) { game.frames(static_cast<int>(std::lround(s / 0.02f))); }

  SimulatedAdsService ads;
  testing::TestGame game;
};

TEST(AdsInitializer, StartsInTestModeAndLoadsAfterStartUp) {
  AdsScene s(AdsMode::Ok);
  EXPECT_EQ(s.ads.gameId(), "android-game");
  EXPECT_TRUE(s.ads.testMode());
  EXPECT_FALSE(s.interstitial().isAdReady);
  s.seconds(2.0f);
  EXPECT_TRUE(s.ads.isInitialized());
  EXPECT_EQ(s.logCount("Ads initialization complete."), 1);
  // One line is expected here although load requests repeat every frame while no ad is ready.
  EXPECT_EQ(s.logCount("Loading Ad: Interstitial_Android"), 1);
  EXPECT_TRUE(s.interstitial().isAdReady);
}

TEST(AdsInitializer, IosUsesItsOwnGameIdAndUnit) {
  AdsScene s(AdsMode::Ok, RuntimePlatform::IOS);
  EXPECT_EQ(s.initializer()._gameId, "ios-game");
  EXPECT_EQ(s.ads.gameId(), "ios-game");
  EXPECT_EQ(s.interstitial()._adUnitId, "Interstitial_iOS");
}

TEST(AdsInitializer, UnsupportedServiceIsNeverStartedAndLoadsKeepFailing) {
  AdsScene s(AdsMode::Unsupported);
  s.seconds(3.1f);
  EXPECT_FALSE(s.ads.isInitialized());
  EXPECT_EQ(s.ads.gameId(), "");
  EXPECT_FALSE(s.interstitial().isAdReady);
  // A lower bound, since the point is that requests go on after a failure, not how many fit into
  // 155 frames.
  EXPECT_GE(s.logCount("Error loading Ad Unit: Interstitial_Android - INITIALIZING - "), 2);
}

TEST(AdsInitializer, StartUpFailureIsLoggedOnceAndNotRetried) {
  AdsScene s(AdsMode::InitFails);
  s.seconds(3.0f);
  EXPECT_EQ(s.logCount("Ads initialization failed: INTERNAL_ERROR - simulated start-up failure"), 1);
  EXPECT_FALSE(s.interstitial().isAdReady);
}

TEST(AdsInterstitial, PendingLoadsAreMergedIntoOneAnswer) {
  AdsScene s(AdsMode::Ok);
  s.seconds(0.3f);  // a load goes out every frame while none is ready, even before start-up ends
  // 0.3 seconds are 15 frames, so the bound of 10 leaves some slack.
  EXPECT_GE(s.ads.loadRequests(), 10);
  EXPECT_FALSE(s.interstitial().isAdReady);
  s.seconds(0.8f);
  EXPECT_TRUE(s.interstitial().isAdReady);
  EXPECT_EQ(s.logCount("loaded"), 1);
}

TEST(AdsInterstitial, ShowKeepsReadyAndCompletes) {
  AdsScene s(AdsMode::Ok);
  s.seconds(2.0f);
  s.game.engine->queueAction([&] { s.interstitial().ShowAd(); });
  s.game.frame();
  EXPECT_TRUE(s.ads.visible());
  EXPECT_EQ(s.logCount("Showing Ad: Interstitial_Android"), 1);
  EXPECT_TRUE(s.interstitial().isAdReady);
  // The fixture's service closes by itself, so running just past the countdown is enough and no
  // tap is needed.
  s.seconds(SimulatedAdsService::kCountdown + 0.1f);
  EXPECT_FALSE(s.ads.visible());
  EXPECT_TRUE(s.interstitial().isAdReady);
}

TEST(AdsInterstitial, ShowFailureIsLoggedWithTheUnitAndKind) {
  AdsScene s(AdsMode::ShowFails);
  s.seconds(2.0f);
  s.game.engine->queueAction([&] { s.interstitial().ShowAd(); });
  s.game.frames(2);
  EXPECT_EQ(s.logCount("Error showing Ad Unit Interstitial_Android: INTERNAL_ERROR - simulated show failure"), 1);
  EXPECT_FALSE(s.ads.visible());
}

TEST(AdsInterstitial, FailedLoadClearsAnEarlierSuccess) {
  AdsScene s(AdsMode::Ok);
  s.seconds(2.0f);
  ASSERT_TRUE(s.interstitial().isAdReady);
  // Calls the listener directly, since this mode's loads succeed. No frame runs before the checks,
  // as a new load could set the flag again.
  s.interstitial().onAdFailedToLoad("Interstitial_Android", AdsLoadError::NoFill, "none");
  EXPECT_FALSE(s.interstitial().isAdReady);
  EXPECT_EQ(s.logCount("Error loading Ad Unit: Interstitial_Android - NO_FILL - none"), 1);
}

TEST(SimulatedAdsService, OverlaySwallowsTapsAndClosesOnlyAfterCountdown) {
  // Declared before the scene so that it outlives the engine that will point to it. With closing
  // by itself turned off, only a tap can end the ad.
  SimulatedAdsService ads(AdsMode::Ok, /*closeByItself=*/false);
  AdsScene s(AdsMode::Ok);
  s.game.engine->setAds(&ads);
  s.game.engine->setOverlay(&ads);
  ads.initialize("g", true, nullptr);
  // Start-up and loading each need time to finish before the next call, so a second is passed to
  // the service after each.
  ads.frame(1.0f);
  ads.load("u", nullptr);
  ads.frame(1.0f);
  ads.show("u", nullptr);
  ASSERT_TRUE(ads.visible());
  const Rect close = SimulatedAdsService::closeRect(s.game.engine->canvas());
  const Vec2 at{close.x + close.w / 2, close.y + close.h / 2};
  // The same point is tapped before and after the countdown, so the first refusal can only come
  // from the time. The tap at (5, 5) then tests the place alone, with the countdown already over.
  ads.tap(at, s.game.engine->canvas());
  EXPECT_TRUE(ads.visible()) << "the close control is not there during the countdown";
  ads.frame(SimulatedAdsService::kCountdown);
  ads.tap({5, 5}, s.game.engine->canvas());
  EXPECT_TRUE(ads.visible());
  ads.tap(at, s.game.engine->canvas());
  EXPECT_FALSE(ads.visible());
}

}  // namespace
}  // namespace casesim
