/*
 * Plays out an advertisement service in memory, with a mode that can force a failure at start-up,
 * loading or showing. initialize() and load() only queue work; frame() counts their delays down
 * and calls the listeners. show() uses up a loaded unit and starts the countdown at once, whereas
 * its refusals wait for frame(). When the countdown has run out, the ad ends by itself if
 * closeByItself_ is set, otherwise through a tap on the close button.
 */
#include "platform/simulated_ads.h"

#include <algorithm>
#include <cmath>

namespace casesim {

namespace {

constexpr std::string_view kHouseTitle = "CASE NIGHT";
constexpr std::string_view kHouseLine = "Double rank points every Friday.\nOpen a case tonight!";
constexpr std::string_view kTestBadge = "Test ad";
constexpr std::string_view kCloseLabel = "CLOSE  X";

}  // namespace

std::optional<AdsMode> parseAdsMode(std::string_view name) {
  if (name == "ok") return AdsMode::Ok;
  if (name == "unsupported") return AdsMode::Unsupported;
  if (name == "init-fails") return AdsMode::InitFails;
  if (name == "load-fails") return AdsMode::LoadFails;
  if (name == "show-fails") return AdsMode::ShowFails;
  return std::nullopt;
}

SimulatedAdsService::SimulatedAdsService(AdsMode mode, bool closeByItself)
    : mode_(mode), closeByItself_(closeByItself) {}

// A second call before the first is answered replaces it: the delay starts over and the earlier
// listener hears nothing.
void SimulatedAdsService::initialize(std::string_view gameId, bool testMode, AdsInitListener* listener) {
  gameId_ = std::string(gameId);
  testMode_ = testMode;
  init_ = PendingInit{listener, kInitDelay};
}

void SimulatedAdsService::load(std::string_view adUnitId, AdsLoadListener* listener) {
  ++loadRequests_;
  // A request for a unit already pending joins it without restarting the delay, and a listener
  // that asks twice is still answered once. loadRequests_ counts the joined requests too.
  for (PendingLoad& pending : loads_)
    if (pending.adUnitId == adUnitId) {
      if (std::find(pending.listeners.begin(), pending.listeners.end(), listener) == pending.listeners.end())
        pending.listeners.push_back(listener);
      return;
    }
  loads_.push_back({std::string(adUnitId), {listener}, kLoadDelay});
}

void SimulatedAdsService::show(std::string_view adUnitId, AdsShowListener* listener) {
  auto fail = [&](AdsShowError error, std::string message) {
    showFailures_.push_back({std::string(adUnitId), listener, error, std::move(message)});
  };
  if (mode_ == AdsMode::ShowFails) return fail(AdsShowError::InternalError, "simulated show failure");
  if (!initialized_) return fail(AdsShowError::NotInitialized, "the ads service has not started");
  if (showing_) return fail(AdsShowError::AlreadyShowing, "an advertisement is already showing");
  if (!isLoaded(adUnitId)) return fail(AdsShowError::NotReady, "no advertisement loaded for this unit");
  // The ad is spent as soon as it starts, so another show of this unit needs a new load. All state
  // is set before onShowStart, which runs inside this call.
  setLoaded(adUnitId, false);
  showing_ = Showing{std::string(adUnitId), listener, kCountdown};
  ++showsStarted_;
  countdownText_ = "Close in " + std::to_string(static_cast<int>(kCountdown));
  if (listener) listener->onShowStart(adUnitId);
}

// Matching is by address, so pass the same interface pointer that was registered; an object with
// several listener bases can have a different address for each. Pending start-up, loads and a
// running show carry on without the listener, but its queued show failures are dropped.
void SimulatedAdsService::forget(const void* listener) {
  if (init_ && init_->listener == listener) init_->listener = nullptr;
  for (PendingLoad& pending : loads_) std::erase(pending.listeners, static_cast<const AdsLoadListener*>(listener));
  std::erase_if(showFailures_, [&](const ShowFailure& f) { return f.listener == listener; });
  if (showing_ && showing_->listener == listener) showing_->listener = nullptr;
}

void SimulatedAdsService::frame(float dt) {
  // Start-up is settled before loads, so a load falling due in the same frame already sees
  // initialized_ set.
  if (init_ && (init_->remaining -= dt) <= 0) {
    AdsInitListener* listener = init_->listener;
    init_.reset();
    if (mode_ == AdsMode::InitFails) {
      if (listener) listener->onInitializationFailed(AdsInitError::InternalError, "simulated start-up failure");
    } else {
      initialized_ = true;
      if (listener) listener->onInitializationComplete();
    }
  }
  // Due loads are moved out before any is answered, because a listener may call load() again and
  // change loads_ during the callbacks. The exchange below does the same for show failures.
  std::vector<PendingLoad> due;
  for (auto it = loads_.begin(); it != loads_.end();) {
    if ((it->remaining -= dt) <= 0) {
      due.push_back(std::move(*it));
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingLoad& load : due) answerLoad(load);
  for (const ShowFailure& f : std::exchange(showFailures_, {}))
    if (f.listener) f.listener->onShowFailure(f.adUnitId, f.error, f.message);
  if (showing_) {
    showing_->remaining = std::max(0.0f, showing_->remaining - dt);
    // Rounded up, so 2.1 seconds left reads "Close in 3" and the text goes empty only at zero. A
    // show started from a load callback earlier in this frame already loses this dt.
    countdownText_ =
        showing_->remaining > 0 ? "Close in " + std::to_string(static_cast<int>(std::ceil(showing_->remaining))) : "";
    if (showing_->remaining <= 0 && closeByItself_) close();
  }
}

void SimulatedAdsService::answerLoad(const PendingLoad& load) {
  const bool fails = mode_ == AdsMode::LoadFails || !initialized_;
  const AdsLoadError error = initialized_ ? AdsLoadError::NoFill : AdsLoadError::Initializing;
  const std::string_view message = initialized_ ? "simulated no fill" : "the ads service has not started";
  // Marked before the callbacks so that a listener can call show() straight from onAdLoaded. If
  // two listeners both do, the first gets the ad and the second is refused with AlreadyShowing.
  if (!fails) setLoaded(load.adUnitId, true);
  for (AdsLoadListener* listener : load.listeners) {
    if (!listener) continue;
    if (fails)
      listener->onAdFailedToLoad(load.adUnitId, error, message);
    else
      listener->onAdLoaded(load.adUnitId);
  }
}

// Requires a running show; both callers check that first. showing_ is cleared before the callback,
// so a listener that calls show() from it is not refused as AlreadyShowing.
void SimulatedAdsService::close() {
  Showing shown = std::move(*showing_);
  showing_.reset();
  if (shown.listener) shown.listener->onShowComplete(shown.adUnitId, AdsCompletion::Completed);
}

bool SimulatedAdsService::isLoaded(std::string_view adUnitId) const {
  return std::find(loaded_.begin(), loaded_.end(), adUnitId) != loaded_.end();
}

void SimulatedAdsService::setLoaded(std::string_view adUnitId, bool loaded) {
  // Erasing first keeps each unit in the list at most once, however often it is loaded.
  std::erase(loaded_, adUnitId);
  if (loaded) loaded_.emplace_back(adUnitId);
}

// Shared by tap() and draw(), so the touch area matches the drawn button. Sizes scale with the
// shorter side: a 1920 by 1080 canvas has unit 1 and a button from x 1500 to 1880, 40 from the
// right edge.
Rect SimulatedAdsService::closeRect(Vec2 canvas) {
  const float unit = std::min(canvas.x, canvas.y) / 1080.0f;
  return {canvas.x - 420 * unit, 40 * unit, 380 * unit, 110 * unit};
}

void SimulatedAdsService::tap(Vec2 at, Vec2 canvas) {
  if (showing_ && showing_->remaining <= 0 && closeRect(canvas).contains(at.x, at.y)) close();
}

void SimulatedAdsService::draw(DrawList& list) const {
  const Vec2 c = list.canvas;
  const float unit = std::min(c.x, c.y) / 1080.0f;
  auto add = [&](DrawItem item) { list.items.push_back(item); };
  DrawItem shade;
  shade.kind = DrawItem::Kind::Image;
  shade.rect = {0, 0, c.x, c.y};
  shade.color = {0.02f, 0.02f, 0.05f, 0.96f};
  add(shade);
  DrawItem art = shade;
  art.sprite = kHouseSprite;
  art.color = {1, 1, 1, 1};
  art.rect = {c.x * 0.1f, c.y * 0.2f, c.x * 0.8f, c.y * 0.45f};
  add(art);
  DrawItem title;
  title.kind = DrawItem::Kind::Text;
  title.text = kHouseTitle;
  title.fontSize = 96 * unit;
  title.bold = true;
  title.color = {1.0f, 0.8f, 0.2f, 1};
  title.rect = {0, c.y * 0.66f, c.x, 120 * unit};
  add(title);
  DrawItem line = title;
  line.text = kHouseLine;
  line.fontSize = 48 * unit;
  line.bold = false;
  line.color = {1, 1, 1, 1};
  line.rect = {0, c.y * 0.66f + 130 * unit, c.x, 140 * unit};
  add(line);
  if (testMode_) {
    DrawItem badge = line;
    badge.text = kTestBadge;
    badge.fontSize = 40 * unit;
    badge.color = {1, 0.3f, 0.3f, 1};
    badge.rect = {40 * unit, 40 * unit, 300 * unit, 80 * unit};
    badge.align = TextAlign::Left;
    add(badge);
  }
  DrawItem corner = line;
  corner.fontSize = 44 * unit;
  corner.align = TextAlign::Right;
  corner.rect = closeRect(c);
  // The same test on the remaining time as in tap(): the button replaces the countdown text just
  // when a tap starts to count.
  if (showing_ && showing_->remaining > 0) {
    corner.text = countdownText_;
    add(corner);
  } else {
    DrawItem button = shade;
    button.rect = corner.rect;
    button.color = {0.9f, 0.9f, 0.95f, 1};
    add(button);
    corner.text = kCloseLabel;
    corner.color = {0.05f, 0.05f, 0.1f, 1};
    corner.align = TextAlign::Center;
    add(corner);
  }
}

}  // namespace casesim
