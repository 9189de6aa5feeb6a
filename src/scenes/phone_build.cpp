#include <memory>
#include <utility>

#include "cases/case_opener.h"
#include "cases/pending_opening.h"
#include "platform/engine.h"
#include "scenes/builds.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

namespace {

using SceneBuild = void (*)(Scene&, const Content&);

// The game opens on the clicker, unless it last closed during an opening: then its first scene
// stays empty and the case scene follows at once, where that opening plays to its reveal.
bool goesStraightToTheCase(Scene& scene, bool firstScene) {
  if (!firstScene || scene.buildIndex() != 0 || !pending::read(scene.engine().store())) return false;
  scene.engine().loadScene(CaseOpener::kCaseSceneBuildIndex);
  return true;
}

}  // namespace

BuildList makePhoneBuild(const Content& content) {
  BuildList build;
  build.canvas = {phone::kWidth, phone::kHeight};
  build.tallestCanvas = phone::kTallestHeight;
  build.minTouchSide = phone::kMinTouchSide;
  auto started = std::make_shared<bool>(false);
  for (SceneBuild builder :
       {&buildClickerScene, &buildCaseScene, &buildStoreScene, &buildInventoryScene, &buildStatisticsScene})
    build.scenes.push_back([builder, &content, started](Scene& scene) {
      if (goesStraightToTheCase(scene, !std::exchange(*started, true))) return;
      builder(scene, content);
      phone::anchorPhoneScene(scene);
    });
  return build;
}

}  // namespace casesim
