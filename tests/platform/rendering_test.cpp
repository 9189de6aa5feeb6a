/*
 * Covers how a MeshRenderer moves from shared materials to its own copies, and how an Animator
 * stores boolean parameters. instanceMaterial copies the material in a slot on first use and puts
 * the copy in that slot, leaving the shared one untouched. The tests then replace slots and spawn
 * copies to check when a new instance is due. ScreenRig supplies the scene for the material tests.
 */
#include "platform/rendering.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_rig.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Two screens that share one material, and a template screen to spawn.
struct ScreenRig {
  // The game is initialised first, but the scene function runs only at load in the constructor
  // body. By then the pointers below have had their null initialisers, which would otherwise wipe
  // what the function stores.
  TestGame game{build()};
  Material* shared = nullptr;
  Material* other = nullptr;
  MeshRenderer* left = nullptr;
  MeshRenderer* right = nullptr;
  GameObject* screenTemplate = nullptr;

  ScreenRig() { game.load(0); }

  BuildList build() {
    BuildList b;
    // The function captures this, so the rig has to stay at its address until the scene is loaded.
    b.scenes = {[this](Scene& s) {
      shared = &s.createMaterial("screen", "gun.0");
      shared->mainTextureOffset = {0.5f, 0.0f};
      shared->color = {1, 0, 0, 1};
      other = &s.createMaterial("unlocked", "gun.1");
      left = &addScreen(s.createObject("Left"));
      right = &addScreen(s.createObject("Right"));
      screenTemplate = &s.createTemplate("Screen");
      addScreen(*screenTemplate);
    }};
    return b;
  }
  MeshRenderer& addScreen(GameObject& o) {
    auto& r = o.addComponent<MeshRenderer>();
    // Slot 0 holds the material the tests instance and slot 1 the one that should stay shared.
    r.sharedMaterials = {shared, other};
    return r;
  }
};

TEST(MeshRenderer, InstanceMaterialIsTheRenderersOwnCopy) {
  ScreenRig rig;
  Material& own = rig.left->instanceMaterial(0);
  EXPECT_NE(&own, rig.shared);
  EXPECT_EQ(own.texture, "gun.0");
  EXPECT_EQ(own.mainTextureOffset, (Vec2{0.5f, 0.0f}));
  EXPECT_EQ(own.color, (Color{1, 0, 0, 1}));
  own.mainTextureOffset = {0.0f, 0.75f};
  EXPECT_EQ(rig.left->material(), &own);
  EXPECT_EQ(&rig.left->instanceMaterial(0), &own) << "made once";
  EXPECT_EQ(rig.right->material(), rig.shared);
  EXPECT_EQ(rig.shared->mainTextureOffset, (Vec2{0.5f, 0.0f}));
  EXPECT_EQ(rig.left->sharedMaterials[1], rig.other) << "other slots stay shared";
}

TEST(MeshRenderer, NewMaterialInAnInstancedSlotIsInstancedAfresh) {
  ScreenRig rig;
  Material& first = rig.left->instanceMaterial(0);
  // The slot now holds a material the renderer did not make, so the earlier instance no longer
  // counts.
  rig.left->setMaterial(rig.other);
  Material& second = rig.left->instanceMaterial(0);
  EXPECT_NE(&second, rig.other);
  EXPECT_NE(&second, &first);
  EXPECT_EQ(second.texture, "gun.1");
  // Assigning the slot directly counts the same.
  rig.left->sharedMaterials[0] = rig.shared;
  EXPECT_NE(&rig.left->instanceMaterial(0), rig.shared);
  EXPECT_EQ(rig.shared->texture, "gun.0");
}

TEST(MeshRenderer, SpawnedCopyMakesItsOwnInstance) {
  ScreenRig rig;
  auto& original = *rig.screenTemplate->getComponent<MeshRenderer>();
  // The template gets its instance before the spawn, so the copy begins with a pointer to a
  // material owned by another renderer.
  Material& templateOwn = original.instanceMaterial(0);
  templateOwn.mainTextureOffset = {0.25f, 0.25f};
  GameObject& copy = rig.game.engine->scene()->spawn(*rig.screenTemplate);
  auto& renderer = *copy.getComponent<MeshRenderer>();
  EXPECT_EQ(renderer.material(), &templateOwn) << "a copy starts with the materials as they stand";
  Material& own = renderer.instanceMaterial(0);
  EXPECT_NE(&own, &templateOwn);
  own.mainTextureOffset = {0.75f, 0.75f};
  // The copy's offset was changed to 0.75, and the template still has 0.25.
  EXPECT_EQ(templateOwn.mainTextureOffset, (Vec2{0.25f, 0.25f}));
}

TEST(MeshRenderer, InstanceOfAMissingSlotIsAClearError) {
  ScreenRig rig;
  // The rig fills slots 0 and 1, so 2 is the first index past the end. An empty slot raises the
  // same exception type.
  EXPECT_THROW(rig.left->instanceMaterial(2), std::out_of_range);
  rig.left->sharedMaterials[1] = nullptr;
  try {
    rig.left->instanceMaterial(1);
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "MeshRenderer on 'Left' has no material in slot 1");
  }
}

TEST(Animator, BooleanParametersDefaultToFalseAndKeepTheirOrder) {
  Animator animator;
  EXPECT_FALSE(animator.getBool("isOpen"));
  animator.setBool("isOpen", true);
  animator.setBool("isFast", false);
  // Setting a known name changes its value in place, so isOpen stays ahead of isFast in the list.
  animator.setBool("isOpen", false);
  animator.setBool("isFast", true);
  EXPECT_FALSE(animator.getBool("isOpen"));
  EXPECT_TRUE(animator.getBool("isFast"));
  EXPECT_FALSE(animator.getBool("isfast")) << "names are case-sensitive";
  using Params = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(animator.parameters(), (Params{{"isOpen", false}, {"isFast", true}}));
}

}  // namespace
}  // namespace casesim
