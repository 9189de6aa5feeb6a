#pragma once

#include <string>

#include "platform/ads_service.h"
#include "platform/component.h"

namespace casesim {

// Owns one interstitial ad unit: keeps asking for a load until one is ready and shows it on request.
class AdsInterstitial : public Component, public AdsLoadListener, public AdsShowListener {
 public:
  std::string _androidAdUnitId = "Interstitial_Android";
  std::string _iOsAdUnitId = "Interstitial_iOS";
  std::string _adUnitId;
  bool isAdReady = false;

  void LoadAd();
  void ShowAd();

  void awake() override;
  void update() override;
  void onDestroy() override;

  void onAdLoaded(std::string_view adUnitId) override;
  void onAdFailedToLoad(std::string_view adUnitId, AdsLoadError error, std::string_view message) override;
  void onShowFailure(std::string_view adUnitId, AdsShowError error, std::string_view message) override;
  void onShowStart(std::string_view adUnitId) override;
  void onShowClick(std::string_view adUnitId) override;
  void onShowComplete(std::string_view adUnitId, AdsCompletion state) override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
