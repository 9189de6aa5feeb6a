#include <gtest/gtest.h>

#include <string>

#include "platform/draw_list.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/test_game.h"

namespace casesim::testing {
namespace {

// A page laid over a stream leaves the backdrop layer out: every scene marks exactly its
// full-screen ground, painted first, and nothing else.
TEST(BackdropLayer, EverySceneMarksOnlyItsFullScreenGround) {
  for (const BuildKind kind : {BuildKind::Phone, BuildKind::Desktop, BuildKind::Streaming}) {
    TestGame game(makeBuild(kind, gameContent()));
    for (int scene = 0; scene < game.engine->sceneCount(); ++scene) {
      SCOPED_TRACE("build " + std::to_string(static_cast<int>(kind)) + " scene " + std::to_string(scene));
      game.load(scene);
      const DrawList& list = game.engine->drawList();
      ASSERT_FALSE(list.items.empty());
      const DrawItem& first = list.items.front();
      EXPECT_EQ(first.layer, DrawLayer::Backdrop);
      EXPECT_EQ(first.rect.x, 0.0f);
      EXPECT_EQ(first.rect.y, 0.0f);
      EXPECT_EQ(first.rect.w, list.canvas.x);
      EXPECT_EQ(first.rect.h, list.canvas.y);
      for (std::size_t i = 1; i < list.items.size(); ++i) EXPECT_EQ(list.items[i].layer, DrawLayer::Scene) << i;
    }
  }
}

}  // namespace
}  // namespace casesim::testing
