/*
 * Loads a case scene of the phone, desktop and streaming builds, pairs the renderers that have a
 * second material with their LCDMove, and checks that a frame of 0.25 s shifts the texture offset
 * by 0.25. Offsets are read after the load and again after the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/lcd_move.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::componentsOf;
using testing::gameContent;
using testing::TestGame;

struct CaseSceneOf {
  BuildKind build;
  int sceneIndex;
};

// The case scenes of all three builds: every screen with a scrolling slot carries an LCDMove,
// and the shown one moves by the frame time.
TEST(CaseScreens, EveryScreenOfEveryCaseSceneScrollsItsSecondSlot) {
  ASSERT_TRUE(testing::loadedContent().ok());
  for (const CaseSceneOf c :
       {CaseSceneOf{BuildKind::Phone, 1}, CaseSceneOf{BuildKind::Desktop, 0}, CaseSceneOf{BuildKind::Streaming, 0}}) {
    TestGame game(makeBuild(c.build, gameContent()));
    game.load(c.sceneIndex);
    Scene& scene = *game.engine->scene();
    std::vector<MeshRenderer*> screens;
    for (MeshRenderer* r : componentsOf<MeshRenderer>(scene))
      if (r->sharedMaterials.size() >= 2) screens.push_back(r);
    const std::vector<LCDMove*> moves = componentsOf<LCDMove>(scene);
    ASSERT_FALSE(screens.empty()) << static_cast<int>(c.build);
    // Equal counts, together with the lookup per screen below, also rule out an LCDMove on an
    // object without a second slot.
    ASSERT_EQ(moves.size(), screens.size()) << static_cast<int>(c.build);

    std::vector<float> before;
    for (MeshRenderer* screen : screens) {
      const LCDMove* move = screen->gameObject().getComponent<LCDMove>();
      ASSERT_NE(move, nullptr) << screen->gameObject().name;
      EXPECT_EQ(move->lcdRenderer, screen) << screen->gameObject().name;
      before.push_back(screen->sharedMaterials[1]->mainTextureOffset.x);
    }
    game.frame(0.25f);
    int shown = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      if (!screens[i]->gameObject().activeInHierarchy()) continue;
      ++shown;
      // The material is fetched again through the renderer, because scrolling can have given it a
      // copy of its own since the first reading.
      EXPECT_FLOAT_EQ(screens[i]->sharedMaterials[1]->mainTextureOffset.x, before[i] + 0.25f)
          << screens[i]->gameObject().name;
    }
    // Without this, a scene with all its screens hidden would pass with nothing compared.
    EXPECT_GE(shown, 1) << static_cast<int>(c.build);
  }
}

}  // namespace
}  // namespace casesim
