#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

// FIXME: a placeholder until the case scene is built.
void buildCaseScene(Scene& scene, const Content& content) { phone::buildComingSoonScene(scene, content, "Cases"); }

}  // namespace casesim
