/*
 * Requests and shows one interstitial through the ads service, which reports back through the
 * listener callbacks. The load callbacks set isAdReady, and update reads it to decide whether to
 * ask again. awake has to come before any load or show, since _adUnitId starts out empty.
 */
#include "ads/ads_interstitial.h"

#include "platform/engine.h"

namespace casesim {

void AdsInterstitial::awake() {
  _adUnitId = engine().platform() == RuntimePlatform::IOS ? _iOsAdUnitId : _androidAdUnitId;
}

// While nothing is ready a load goes out every frame; the service merges the pending ones.
void AdsInterstitial::update() {
  if (isAdReady) return;
  // With no service the frame passes without a request, and the next one tries again.
  if (AdsService* ads = engine().ads()) ads->load(_adUnitId, this);
}

// The service holds this component by its listener interfaces, whose addresses are not the
// component's own, so each is forgotten by its own address.
void AdsInterstitial::onDestroy() {
  if (AdsService* ads = engine().ads()) {
    ads->forget(static_cast<const AdsLoadListener*>(this));
    ads->forget(static_cast<const AdsShowListener*>(this));
  }
}

void AdsInterstitial::LoadAd() {
  engine().log().write("Loading Ad: " + _adUnitId);
  // Unlike update, this asks for a load even when isAdReady is already true.
  if (AdsService* ads = engine().ads()) ads->load(_adUnitId, this);
}

void AdsInterstitial::ShowAd() {
  engine().log().write("Showing Ad: " + _adUnitId);
  if (AdsService* ads = engine().ads()) ads->show(_adUnitId, this);
}

void AdsInterstitial::onAdLoaded(std::string_view) {
  engine().log().write("loaded");
  // Ends the per-frame requests from update.
  isAdReady = true;
}

void AdsInterstitial::onAdFailedToLoad(std::string_view adUnitId, AdsLoadError error, std::string_view message) {
  // The string_view parts become std::string first, because + does not join a string with a view
  // before C++26.
  engine().log().write("Error loading Ad Unit: " + std::string(adUnitId) + " - " + std::string(toString(error)) +
                       " - " + std::string(message));
  // A false flag makes the next update request the ad again, so a failed load needs no retry code
  // here.
  isAdReady = false;
}

void AdsInterstitial::onShowFailure(std::string_view adUnitId, AdsShowError error, std::string_view message) {
  engine().log().write("Error showing Ad Unit " + std::string(adUnitId) + ": " + std::string(toString(error)) + " - " +
                       std::string(message));
}

void AdsInterstitial::onShowStart(std::string_view) {}
void AdsInterstitial::onShowClick(std::string_view) {}
void AdsInterstitial::onShowComplete(std::string_view, AdsCompletion) {}

const ClassInfo& AdsInterstitial::classInfo() const {
  static constexpr Operation ops[] = {CASESIM_OPERATION(AdsInterstitial, LoadAd),
                                      CASESIM_OPERATION(AdsInterstitial, ShowAd)};
  // Built on the first call and shared by all instances, so the returned reference outlives any
  // one component.
  static const ClassInfo info{"AdsInterstitial", ops};
  return info;
}

void AdsInterstitial::visitFields(FieldVisitor& v) {
  field(v, "_androidAdUnitId", _androidAdUnitId);
  field(v, "_iOsAdUnitId", _iOsAdUnitId);
  field(v, "_adUnitId", _adUnitId);
  field(v, "isAdReady", isAdReady);
}

}  // namespace casesim
