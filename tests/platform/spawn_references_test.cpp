/*
 * Checks that a component's holdsReferences flag agrees with the fields it shows to a visitor. A
 * wrong false would leave a spawned copy pointing at the original's objects, because the rewrite
 * is skipped. The counting visitor confirms the components that answer false, and the last test
 * checks the ones that answer true.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {
namespace {

// Counts the reference fields a component lists.
class ReferenceCounter final : public FieldVisitor {
 public:
  int references = 0;
  void visit(FieldId, std::int32_t&) override {}
  void visit(FieldId, float&) override {}
  void visit(FieldId, bool&) override {}
  void visit(FieldId, std::string&) override {}
  void visit(FieldId, Color&) override {}
  // Materials are not counted, since a spawned copy starts out with the same ones.
  void visit(FieldId, Material*&) override {}
  // Counts the field itself, whether or not it points to anything.
  void visit(FieldId, GameObject*&) override { ++references; }
  void visit(FieldId, Component*&) override { ++references; }
};

// Spawning skips the reference rewrite for components that say they hold none; that must be true.
TEST(SpawnReferences, ComponentsThatSkipTheRewriteListNoReferences) {
  std::vector<std::unique_ptr<Component>> plain;
  plain.push_back(std::make_unique<Text>());
  plain.push_back(std::make_unique<Image>());
  plain.push_back(std::make_unique<Slider>());
  plain.push_back(std::make_unique<GridLayout>());
  plain.push_back(std::make_unique<AudioSource>());
  plain.push_back(std::make_unique<MeshRenderer>());
  auto animator = std::make_unique<Animator>();
  // Gives the animator a parameter, so the visit does not run on an empty one.
  animator->setBool("IsOpened", true);
  plain.push_back(std::move(animator));
  for (const auto& c : plain) {
    ReferenceCounter counter;
    c->visitFields(counter);
    EXPECT_FALSE(c->holdsReferences()) << c->classInfo().name;
    EXPECT_EQ(counter.references, 0) << c->classInfo().name;
  }
}

TEST(SpawnReferences, ComponentsWithReferencesAreRewritten) {
  Button button;
  ScrollView view;
  EXPECT_TRUE(button.holdsReferences());
  EXPECT_TRUE(view.holdsReferences());
}

}  // namespace
}  // namespace casesim
