#include "platform/engine.h"
#include "scenes/phone_bars.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

// FIXME: a placeholder until the case scene is built; passive income already runs here.
void buildCaseScene(Scene& scene, const Content& content) {
  phone::buildComingSoonScene(scene, content, "Cases");
  phone::addAutoClicker(scene.root());
}

}  // namespace casesim
