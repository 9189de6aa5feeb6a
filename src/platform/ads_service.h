/*
 * Separates the game from an ads provider through one abstract service and three listener types.
 * Initialising, loading and showing each take their own listener, which hears of success or of a
 * failure with an error kind and a message. The toString() overloads turn those kinds into text.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace casesim {

// The running platform, as the front end reports it.
enum class RuntimePlatform : std::uint8_t { Android, IOS, Other };

// Error kinds of our ads service.
enum class AdsInitError : std::uint8_t { Unknown, InternalError, InvalidArgument, Unsupported };
// Unknown comes first in the error enums, so a zero-initialised error reads as Unknown.
enum class AdsLoadError : std::uint8_t { Unknown, Initializing, NoFill, InternalError, Timeout };
enum class AdsShowError : std::uint8_t { Unknown, NotReady, NotInitialized, InternalError, AlreadyShowing };
// Here zero means Completed, so a value-initialised state does not read as Unknown.
enum class AdsCompletion : std::uint8_t { Completed, Skipped, Unknown };

// The returned views refer to string literals and stay valid for the whole run.
std::string_view toString(AdsInitError e);
std::string_view toString(AdsLoadError e);
std::string_view toString(AdsShowError e);
std::string_view toString(AdsCompletion e);

class AdsInitListener {
 public:
  virtual ~AdsInitListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(AdsInitError error, std::string_view message) = 0;
};

class AdsLoadListener {
 public:
  virtual ~AdsLoadListener() = default;
  virtual void onAdLoaded(std::string_view adUnitId) = 0;
  virtual void onAdFailedToLoad(std::string_view adUnitId, AdsLoadError error, std::string_view message) = 0;
};

// The string arguments are views that own no text, so a listener keeping one beyond the callback
// should copy it.
class AdsShowListener {
 public:
  virtual ~AdsShowListener() = default;
  virtual void onShowFailure(std::string_view adUnitId, AdsShowError error, std::string_view message) = 0;
  virtual void onShowStart(std::string_view adUnitId) = 0;
  virtual void onShowClick(std::string_view adUnitId) = 0;
  virtual void onShowComplete(std::string_view adUnitId, AdsCompletion state) = 0;
};

// The interstitial ads service. Callbacks are delivered on the frame loop.
class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual bool isInitialized() const = 0;
  virtual bool isSupported() const = 0;
  // The raw listener pointer does not keep its object alive; call forget() before the listener is
  // destroyed.
  virtual void initialize(std::string_view gameId, bool testMode, AdsInitListener* listener) = 0;
  virtual void load(std::string_view adUnitId, AdsLoadListener* listener) = 0;
  virtual void show(std::string_view adUnitId, AdsShowListener* listener) = 0;
  // A listener going away (its scene unloaded) is never called again.
  virtual void forget(const void* listener) = 0;
};

}  // namespace casesim
