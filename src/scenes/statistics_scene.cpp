#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

// FIXME: a placeholder until the statistics scene is built.
void buildStatisticsScene(Scene& scene, const Content& content) { phone::buildComingSoonScene(scene, content, "Statistics"); }

}  // namespace casesim
