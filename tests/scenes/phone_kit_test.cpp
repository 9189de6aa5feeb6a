/*
 * Checks the background image of the phone scenes, with its picture and without it. Each test
 * builds its own game from a Content, loads a scene and compares the sprite and colour that
 * backdropOf finds there.
 */
#include "scenes/phone_kit.h"

#include <gtest/gtest.h>

#include "content/content.h"
#include "platform/game_object.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

// Relies on the background being the root's first child. The reference points into the loaded
// scene, so fetch it again after each load.
const Image& backdropOf(Scene& scene) {
  GameObject* background = scene.root().child(0);
  EXPECT_EQ(background->name, "Background");
  return *background->getComponent<Image>();
}

// A tint multiplies the picture, so anything but white would darken the art.
TEST(PhoneKit, TheBackdropPictureShowsInItsOwnColoursInEveryScene) {
  const Content& content = testing::gameContent();
  // Were the sprite name empty, the comparison in the loop could pass with no picture at all.
  ASSERT_FALSE(phone::uiSprite(content, "background").empty());
  testing::TestGame game{makePhoneBuild(content)};
  for (int index = 0; index < phone::kPhoneSceneCount; ++index) {
    SCOPED_TRACE(index);
    game.load(index);
    const Image& backdrop = backdropOf(*game.engine->scene());
    EXPECT_EQ(backdrop.sprite, phone::uiSprite(content, "background"));
    EXPECT_EQ(backdrop.color, (Color{1, 1, 1, 1}));
  }
}

TEST(PhoneKit, WithoutABackdropPictureThePlainBackgroundColourFills) {
  // A copy, because gameContent() is shared by the tests of the whole process and must keep its
  // background.
  Content content = testing::gameContent();
  content.tuning.uiSprites.erase("background");
  testing::TestGame game{makePhoneBuild(content)};
  game.load(0);
  const Image& backdrop = backdropOf(*game.engine->scene());
  EXPECT_EQ(backdrop.sprite, "");
  EXPECT_EQ(backdrop.color, phone::palette.background);
}

}  // namespace
}  // namespace casesim
