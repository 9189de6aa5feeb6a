/*
 * Checks that each navigation operation loads its scene, and when. The build has five identical
 * scenes, each with a changer and a start counter, so every route can begin in any of them. press
 * finds an operation by name and queues it; one frame runs it, and the next one brings the new
 * scene. Where the build index stays the same, the counter shows the reload.
 */
#include "economy/scene_changer.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Counts the starts of its scene, so a reload of the scene already shown can be told apart.
class StartCounter : public Component {
 public:
  // Static, so the count outlives the scene that a reload replaces. Tests share it and must reset
  // it.
  static inline int starts = 0;
  void start() override { ++starts; }
  const ClassInfo& classInfo() const override {
    static const ClassInfo info{"StartCounter", {}};
    return info;
  }
};

BuildList fiveScenes() {
  BuildList build;
  for (int i = 0; i < 5; ++i) {
    build.scenes.push_back([](Scene& s) {
      GameObject& bar = s.createObject("NavBar");
      bar.addComponent<SceneChanger>();
      bar.addComponent<StartCounter>();
    });
  }
  return build;
}

void press(TestGame& game, std::string_view operation) {
  auto& changer = game.live<SceneChanger>();
  const Operation* op = changer.classInfo().findOperation(operation);
  // A failed assertion leaves only this helper: nothing is queued, and the calling test goes on.
  ASSERT_NE(op, nullptr) << operation;
  game.engine->queueAction([&changer, op] { op->invoke(changer); });
}

struct Route {
  std::string_view operation;
  int buildIndex;
};

const std::vector<Route> kRoutes = {{"Open_ClickerScene", 0},
                                    {"Open_CaseScene", 1},
                                    {"Open_StoreScene", 2},
                                    {"Open_InventoryScene", 3},
                                    {"Open_InfoScene", 4}};

TEST(SceneChanger, EachButtonLoadsItsSceneAtTheNextFrame) {
  for (const Route& route : kRoutes) {
    TestGame game(fiveScenes());
    // Starts from a scene other than the target, so that the change of index is visible: 2 in
    // general, 4 when the target is 2.
    const int from = route.buildIndex == 2 ? 4 : 2;
    game.load(from);
    press(game, route.operation);
    game.frame();
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), from) << route.operation << ": the frame of the press completes";
    game.frame();
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), route.buildIndex) << route.operation;
  }
}

TEST(SceneChanger, OpeningTheSceneShownStartsItAgain) {
  for (const Route& route : kRoutes) {
    TestGame game(fiveScenes());
    game.load(route.buildIndex);
    // Reset after the load, because the load itself counts as a start.
    StartCounter::starts = 0;
    press(game, route.operation);
    // The first frame runs the press and the second performs the load.
    game.frames(2);
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), route.buildIndex) << route.operation;
    EXPECT_EQ(StartCounter::starts, 1) << route.operation;
  }
}

}  // namespace
}  // namespace casesim
