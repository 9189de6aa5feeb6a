/*
 * Builds a small scene in memory, runs it for frames of chosen length, and checks how the attached
 * component scrolls a renderer's second material. Two renderers start with the same two materials,
 * so the one without the component serves as the control. Checks read both the material offsets
 * and the draw list made from them.
 */
#include "decor/lcd_move.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Both parts are non-zero and differ, so a test can tell adding to the starting offset from
// overwriting it, and x from y.
constexpr Vec2 kStartOffset{0.3f, 0.7f};

// Two screens sharing both their materials; only the first scrolls.
struct ScreensGame {
  // The scene lambda captures this and fills the pointers below, so they are null until it has
  // run, and the struct must stay at its address while game can build the scene.
  ScreensGame() {
    BuildList build;
    build.scenes.push_back([this](Scene& scene) {
      frame = &scene.createMaterial("Frame", "screen.frame");
      shared = &scene.createMaterial("Scroll", "screen.scroll");
      shared->mainTextureOffset = kStartOffset;
      for (MeshRenderer** renderer : {&moving, &still}) {
        *renderer = &scene.createObject("Screen").addComponent<MeshRenderer>();
        (*renderer)->sharedMaterials = {frame, shared};
      }
      addLCDMove(*moving);
    });
    game = std::make_unique<TestGame>(std::move(build));
    game->engine->loadScene(0);
  }

  // Reads through the renderer's current slot, because the scrolling renderer's slot 1 stops
  // pointing at shared.
  Vec2 offset(const MeshRenderer* r) const { return r->sharedMaterials[1]->mainTextureOffset; }

  Material* frame = nullptr;
  Material* shared = nullptr;
  MeshRenderer* moving = nullptr;
  MeshRenderer* still = nullptr;
  std::unique_ptr<TestGame> game;
};

TEST(LCDMove, FrameMovesTheOffsetByItsElapsedTimeAlongXOnly) {
  ScreensGame screens;
  screens.game->frame(0.25f);
  EXPECT_FLOAT_EQ(screens.offset(screens.moving).x, kStartOffset.x + 0.25f);
  EXPECT_EQ(screens.offset(screens.moving).y, kStartOffset.y);
}

TEST(LCDMove, TenSecondsOfPlayMoveTenTextureWidthsWithoutWrapping) {
  struct Case {
    float dt;
    int frames;
  };
  // Each row adds up to ten seconds: 40 x 0.25, 500 x 0.02 and 600 / 60. A wrapped offset would
  // end near 0.3 instead of 10.3; the tolerance only absorbs rounding from repeated float
  // additions.
  for (const Case c : {Case{0.25f, 40}, Case{0.02f, 500}, Case{1.0f / 60.0f, 600}}) {
    ScreensGame screens;
    screens.game->frames(c.frames, c.dt);
    EXPECT_NEAR(screens.offset(screens.moving).x, kStartOffset.x + 10.0f, 1e-3f) << "dt " << c.dt;
    EXPECT_EQ(screens.offset(screens.moving).y, kStartOffset.y) << "dt " << c.dt;
  }
}

TEST(LCDMove, ScrollsOnlyItsOwnRendererCopyOfTheSecondSlot) {
  ScreensGame screens;
  screens.game->frames(3, 0.5f);
  // Slot 1 must be a different material object with the same texture; otherwise the still renderer
  // would scroll too.
  EXPECT_NE(screens.moving->sharedMaterials[1], screens.shared);
  EXPECT_EQ(screens.moving->sharedMaterials[1]->texture, screens.shared->texture);
  EXPECT_EQ(screens.moving->sharedMaterials[0], screens.frame);
  EXPECT_EQ(screens.frame->mainTextureOffset, Vec2{});
  EXPECT_EQ(screens.shared->mainTextureOffset, kStartOffset);
  EXPECT_EQ(screens.still->sharedMaterials[1], screens.shared);
  EXPECT_FLOAT_EQ(screens.offset(screens.moving).x, kStartOffset.x + 1.5f);
}

TEST(LCDMove, ScrolledSlotReachesTheDrawListOverTheFirst) {
  ScreensGame screens;
  screens.game->frame(0.5f);
  std::vector<const DrawItem*> meshes;
  for (const DrawItem& item : screens.game->engine->drawList().items)
    if (item.kind == DrawItem::Kind::Mesh && item.object == &screens.moving->gameObject()) meshes.push_back(&item);
  // Stops the test here unless there are two items, since the lines below index both.
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0]->sprite, "screen.frame");
  EXPECT_EQ(meshes[0]->textureOffset, Vec2{});
  EXPECT_EQ(meshes[1]->sprite, "screen.scroll");
  EXPECT_FLOAT_EQ(meshes[1]->textureOffset.x, kStartOffset.x + 0.5f);
  EXPECT_EQ(meshes[1]->textureOffset.y, kStartOffset.y);
}

TEST(LCDMove, SaysItsOwnCopyScrollsOneTextureWidthAGameSecondSideways) {
  ScreensGame screens;
  screens.game->frame(0.25f);
  // The scroll is a rate, not a distance: after 0.25 s the offset has moved by 0.25, yet this
  // reads 1.
  EXPECT_EQ(screens.moving->sharedMaterials[1]->mainTextureScroll, (Vec2{1.0f, 0.0f}));
  EXPECT_EQ(screens.moving->sharedMaterials[0]->mainTextureScroll, Vec2{});
  EXPECT_EQ(screens.shared->mainTextureScroll, Vec2{}) << "the still screen's material says it holds still";
  std::vector<Vec2> scrolls;
  for (const DrawItem& item : screens.game->engine->drawList().items)
    if (item.kind == DrawItem::Kind::Mesh) scrolls.push_back(item.textureScroll);
  // The items come as frame then scroll for the moving renderer, then the same for the still one,
  // so only the second entry is non-zero.
  EXPECT_EQ(scrolls, (std::vector<Vec2>{{}, {1.0f, 0.0f}, {}, {}}));
}

}  // namespace
}  // namespace casesim
