/*
 * Starts the ads service from awake, passing this component as the listener for the outcome.
 * Success leads on to the first LoadAd on adsScript, while failure is only logged. The listener is
 * withdrawn on destroy.
 */
#include "ads/ads_initializer.h"

#include "platform/engine.h"

namespace casesim {

void AdsInitializer::awake() { InitializeAds(); }

// The service holds the start-up listener interface, whose address is not the component's own.
void AdsInitializer::onDestroy() {
  if (AdsService* ads = engine().ads()) ads->forget(static_cast<const AdsInitListener*>(this));
}

// Each platform starts the service with its own game id.
void AdsInitializer::InitializeAds() {
  // Any platform other than iOS takes the Android id.
  _gameId = engine().platform() == RuntimePlatform::IOS ? _iOSGameId : _androidGameId;
  AdsService* ads = engine().ads();
  // When the service is already initialized, this call registers no listener, so no LoadAd follows
  // from it; _gameId has been set all the same.
  if (!ads || ads->isInitialized() || !ads->isSupported()) return;
  ads->initialize(_gameId, _testMode, this);
}

void AdsInitializer::onInitializationComplete() {
  engine().log().write("Ads initialization complete.");
  // Without an adsScript, success is only logged.
  if (adsScript) adsScript->LoadAd();
}

void AdsInitializer::onInitializationFailed(AdsInitError error, std::string_view message) {
  engine().log().write("Ads initialization failed: " + std::string(toString(error)) + " - " + std::string(message));
}

const ClassInfo& AdsInitializer::classInfo() const {
  static constexpr Operation ops[] = {CASESIM_OPERATION(AdsInitializer, InitializeAds)};
  static const ClassInfo info{"AdsInitializer", ops};
  return info;
}

void AdsInitializer::visitFields(FieldVisitor& v) {
  field(v, "_androidGameId", _androidGameId);
  field(v, "_iOSGameId", _iOSGameId);
  field(v, "_testMode", _testMode);
  field(v, "_gameId", _gameId);
  field(v, "adsScript", adsScript);
}

}  // namespace casesim
