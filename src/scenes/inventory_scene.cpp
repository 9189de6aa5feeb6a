#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

// FIXME: a placeholder until the inventory scene is built.
void buildInventoryScene(Scene& scene, const Content& content) { phone::buildComingSoonScene(scene, content, "Inventory"); }

}  // namespace casesim
