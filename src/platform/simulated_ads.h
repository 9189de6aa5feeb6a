#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads_service.h"
#include "platform/engine.h"

namespace casesim {

// Which path the simulated service takes, so every failure of the ads flow can be played.
enum class AdsMode : std::uint8_t { Ok, Unsupported, InitFails, LoadFails, ShowFails };

std::optional<AdsMode> parseAdsMode(std::string_view name);

// Stands in for the network ads service: start-up and loads are answered after a delay, loads
// of a unit that is already pending are merged, and a show puts a full-screen house
// advertisement over the scene that takes every tap until it is closed. Every callback is
// delivered from frame(), that is on the frame loop.
class SimulatedAdsService final : public AdsService, public EngineOverlay {
 public:
  static constexpr float kInitDelay = 0.5f;
  static constexpr float kLoadDelay = 1.0f;
  static constexpr float kCountdown = 5.0f;
  // The picture of the house advertisement; the content must have it.
  static constexpr std::string_view kHouseSprite = "ad.house";

  explicit SimulatedAdsService(AdsMode mode = AdsMode::Ok, bool closeByItself = false);

  // Serves `engine` as its ads service and draws above its scene.
  void attach(Engine& engine) {
    engine.setAds(this);
    engine.setOverlay(this);
  }

  // AdsService
  bool isInitialized() const override { return initialized_; }
  bool isSupported() const override { return mode_ != AdsMode::Unsupported; }
  void initialize(std::string_view gameId, bool testMode, AdsInitListener* listener) override;
  void load(std::string_view adUnitId, AdsLoadListener* listener) override;
  void show(std::string_view adUnitId, AdsShowListener* listener) override;
  void forget(const void* listener) override;

  // EngineOverlay
  void frame(float dt) override;
  bool visible() const override { return showing_.has_value(); }
  void draw(DrawList& list) const override;
  void tap(Vec2 at, Vec2 canvas) override;

  // For tests and tools.
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  int loadRequests() const { return loadRequests_; }
  int showsStarted() const { return showsStarted_; }
  float secondsLeft() const { return showing_ ? showing_->remaining : 0.0f; }
  // Where the close control sits once the countdown has run out.
  static Rect closeRect(Vec2 canvas);

 private:
  struct PendingInit {
    AdsInitListener* listener;
    float remaining;
  };
  struct PendingLoad {
    std::string adUnitId;
    std::vector<AdsLoadListener*> listeners;
    float remaining;
  };
  struct Showing {
    std::string adUnitId;
    AdsShowListener* listener;
    float remaining;
  };
  struct ShowFailure {
    std::string adUnitId;
    AdsShowListener* listener;
    AdsShowError error;
    std::string message;
  };

  void answerLoad(const PendingLoad& load);
  void close();
  bool isLoaded(std::string_view adUnitId) const;
  void setLoaded(std::string_view adUnitId, bool loaded);

  AdsMode mode_;
  bool closeByItself_;
  bool initialized_ = false;
  bool testMode_ = false;
  std::string gameId_;
  std::optional<PendingInit> init_;
  std::vector<PendingLoad> loads_;
  std::vector<std::string> loaded_;
  std::vector<ShowFailure> showFailures_;
  std::optional<Showing> showing_;
  int loadRequests_ = 0;
  int showsStarted_ = 0;
  std::string countdownText_;
};

}  // namespace casesim
