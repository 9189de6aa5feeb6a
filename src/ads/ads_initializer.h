#pragma once

#include <string>

#include "ads/ads_interstitial.h"
#include "platform/ads_service.h"
#include "platform/component.h"

namespace casesim {

// Starts the ads service once per run and asks for the first advertisement when it is up.
class AdsInitializer : public Component, public AdsInitListener {
 public:
  std::string _androidGameId;
  std::string _iOSGameId;
  bool _testMode = true;
  std::string _gameId;
  AdsInterstitial* adsScript = nullptr;

  void InitializeAds();

  void awake() override;
  void onDestroy() override;

  void onInitializationComplete() override;
  void onInitializationFailed(AdsInitError error, std::string_view message) override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
