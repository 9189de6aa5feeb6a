#include "platform/engine.h"
#include "scenes/builds.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

BuildList makePhoneBuild(const Content& content) {
  BuildList build;
  build.canvas = {phone::kWidth, phone::kHeight};
  build.tallestCanvas = phone::kTallestHeight;
  for (auto* builder : {&buildClickerScene, &buildCaseScene, &buildStoreScene, &buildInventoryScene, &buildStatisticsScene})
    build.scenes.push_back([builder, &content](Scene& scene) {
      builder(scene, content);
      phone::anchorPhoneScene(scene);
    });
  return build;
}

}  // namespace casesim
