/*
 * Checks how the engine commits changes to its store while the store refuses them and after it
 * recovers. A component changes one key in each update, so each tick has something to save, and
 * one engine runs through success, failure and recovery in turn.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/random.h"
#include "support/failing_store.h"

namespace casesim {
namespace {

class Writer : public Component {
 public:
  void update() override { engine().store().setInt("frames", static_cast<std::int32_t>(engine().frameCount())); }
  const ClassInfo& classInfo() const override {
    static const ClassInfo info{"Writer", {}};
    return info;
  }
};

TEST(EngineCommit, AFailingStoreIsReportedOnceAndItsChangesAreRetried) {
  testing::FailingStore store;
  SeededRandom random(1);
  BuildList build;
  build.scenes.push_back([](Scene& scene) { scene.createObject("w").addComponent<Writer>(); });
  EngineServices services;
  services.store = &store;
  services.random = &random;
  Engine engine(build, services);
  engine.log().echoToStderr = false;
  engine.loadScene(0);
  engine.tick(0.02f);
  ASSERT_EQ(store.persisted, 1);

  store.failing = true;
  for (int i = 0; i < 5; ++i) engine.tick(0.02f);
  // A reference to the live log, so the count after the recovery sees the lines added since.
  const auto& lines = engine.log().lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Saving failed; the game keeps trying every frame."), 1);
  EXPECT_TRUE(store.hasPendingChanges());

  store.failing = false;
  engine.tick(0.02f);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Saving works again."), 1);
  EXPECT_FALSE(store.hasPendingChanges());
  EXPECT_EQ(store.persisted, 2) << "the pending key is written once, with its latest value";
  // One good tick, five failing ones and the recovering one make frame 7.
  EXPECT_EQ(store.getInt("frames"), 7);
}

}  // namespace
}  // namespace casesim
