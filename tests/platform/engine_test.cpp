/*
 * Drives whole engine frames through TestGame and checks what happens in them and in which order.
 * The scenes are built from Probe components that write "tag.call" entries into one shared log, so
 * a single expected list covers awake, start, fixed steps, updates, delayed calls and unloading
 * across objects. Later groups replace the log with counters where many frames run: fixed steps
 * per frame, frames until a delayed call fires, and heap allocations of an idle scene. Scene
 * builders capture locals by reference, and builders run when a load takes effect in a frame, so
 * the log and pointers they fill must outlive the game's use of them.
 */
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine_rig.h"
#include "platform/ui.h"
#include "support/allocation_counter.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::addProbe;
using testing::CallLog;
using testing::callsOf;
using testing::Probe;
using testing::TestGame;

// Runs one frame and hands back what it logged.
CallLog frameLog(TestGame& game, CallLog& log, float dt = 0.02f) {
  // Clearing first drops what earlier frames or game.load logged, so the returned copy holds the
  // entries of exactly one frame.
  log.clear();
  game.frame(dt);
  return log;
}

// Covers the handover between two scenes frame by frame: frame 1 starts scene 0, frame 2 requests
// scene 1 in the middle of its updates, and frame 3 unloads the old scene before it builds the new
// one.
TEST(Engine, LoadRequestedDuringAFrameTakesEffectAtTheStartOfTheNext) {
  CallLog log;
  BuildList build;
  build.scenes = {
      [&log](Scene& s) {
        Probe& a = addProbe(s, log, "A");
        Probe& b = addProbe(s, log, "B");
        // Scheduled in frame 1 with a delay of one 0.02 s frame, so it falls due in frame 2, the
        // same frame that requests the load. Its entry after the updates shows that a pending load
        // does not cut off delayed calls.
        a.onStart = [](Probe& p) { p.engine().invoke(p, "Fire", 0.02f); };
        a.onUpdate = [](Probe& p) {
          if (p.engine().frameCount() != 2) return;
          p.engine().loadScene(1);
          // Still pending when the scene goes, so it must never run.
          p.engine().invoke(p, "Ping", 1.0f);
        };
        // B updates after A, so a stored value of 2 proves that B still ran after A had asked for
        // the new scene in frame 2.
        b.onUpdate = [](Probe& p) { p.engine().store().setInt("b", static_cast<int>(p.engine().frameCount())); };
      },
      [&log](Scene& s) {
        addProbe(s, log, "C");
        addProbe(s, log, "D");
      },
  };
  TestGame game(std::move(build));
  game.engine->loadScene(0);

  EXPECT_EQ(frameLog(game, log), (CallLog{"A.awake", "B.awake", "A.start", "B.start", "A.fixedUpdate", "B.fixedUpdate",
                                          "A.update", "B.update"}));
  // The requesting frame runs to its end: the later update, the due delayed call, the commit.
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.fixedUpdate", "B.fixedUpdate", "A.update", "B.update", "A.Fire"}));
  // The old scene is still the active one here, although the request was made during this frame;
  // the store, however, has already been committed at the frame's end.
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), 0);
  EXPECT_EQ(game.store.getInt("b"), 2);
  EXPECT_FALSE(game.store.hasPendingChanges());

  // The queued action is logged after the new scene's starts and before its first fixed step,
  // which fixes where input sits in a frame: a handler already finds the new scene awake and
  // started.
  game.engine->queueAction([&log] { log.push_back("input"); });
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.onDestroy", "B.onDestroy", "C.awake", "D.awake", "C.start", "D.start",
                                          "input", "C.fixedUpdate", "D.fixedUpdate", "C.update", "D.update"}));
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), 1);

  log.clear();
  game.frames(100);
  EXPECT_EQ(callsOf(log, "Ping"), CallLog{});
  EXPECT_EQ(callsOf(log, "awake"), CallLog{});
}

// An index past the end and a negative one are both refused with a single log line. Each index
// gets a fresh game from a copy of the same build, so the line count of one cannot include the
// other's message.
TEST(Engine, LoadOfAnIndexOutsideTheBuildIsLoggedAndKeepsTheScene) {
  CallLog log;
  BuildList build;
  build.scenes = {[&log](Scene& s) { addProbe(s, log, "A"); }};
  for (int index : {1, -1}) {
    TestGame game(build);
    game.load(0);
    game.load(index);
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), 0);
    ASSERT_EQ(game.engine->log().lines.size(), 1u);
    EXPECT_EQ(game.engine->log().lines[0], "Scene " + std::to_string(index) + " is not in the build");
  }
}

// B is disabled as a component while C sits on an inactive object, the two different ways of being
// asleep. Both still awake with the scene, but their start is held back until they first take part
// in a frame.
TEST(Engine, ComponentsStartBeforeTheirFirstFrameCallInCreationOrder) {
  CallLog log;
  Probe* late = nullptr;
  GameObject* sleeping = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    addProbe(s, log, "A");
    late = &addProbe(s, log, "B");
    late->enabled = false;
    Probe& c = addProbe(s, log, "C");
    sleeping = &c.gameObject();
    sleeping->setActive(false);
    addProbe(s, log, "D");
  }};
  TestGame game(std::move(build));
  game.engine->loadScene(0);

  // Everything awakes; only what is enabled and active starts and runs.
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.awake", "B.awake", "C.awake", "D.awake", "A.start", "D.start",
                                          "A.fixedUpdate", "D.fixedUpdate", "A.update", "D.update"}));
  late->enabled = true;
  sleeping->setActive(true);
  // A late start comes directly before the component's own first call, not in a pass ahead of the
  // others: A.fixedUpdate is already logged when B starts.
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.fixedUpdate", "B.start", "B.fixedUpdate", "C.start", "C.fixedUpdate",
                                          "D.fixedUpdate", "A.update", "B.update", "C.update", "D.update"}));
  // A frame without a fixed step still starts nothing twice.
  EXPECT_EQ(frameLog(game, log, 0.01f), (CallLog{"A.update", "B.update", "C.update", "D.update"}));
}

// The copies name themselves copy1, copy2, ... as they awake.
BuildList spawningBuild(CallLog& log, int& copies, bool inFixedStep) {
  // Shared by the two spawn tests, which differ in whether A spawns from its update or its fixed
  // step. The caller owns log and copies; the scene keeps references to both, so they have to be
  // declared before the game.
  BuildList build;
  build.scenes = {[&log, &copies, inFixedStep](Scene& s) {
    GameObject& tmpl = s.createTemplate("T");
    Probe& t = tmpl.addComponent<Probe>();
    t.log = &log;
    t.tag = "T";
    // The hook is carried into the copies and runs before their awake is noted, so the two copies
    // log as copy1 and copy2, while the template keeps the tag T.
    t.onAwake = [&copies](Probe& p) { p.tag = "copy" + std::to_string(++copies); };
    Probe& a = addProbe(s, log, "A");
    auto spawnTwice = [&tmpl](Probe& p) {
      // game.load(0) uses up frame 1, so the spawning happens once, in the first frame that the
      // tests log. Without this guard A would add two more copies each frame.
      if (p.engine().frameCount() != 2) return;
      p.gameObject().scene().spawn(tmpl);
      p.gameObject().scene().spawn(tmpl);
    };
    if (inFixedStep)
      a.onFixedUpdate = spawnTwice;
    else
      a.onUpdate = spawnTwice;
    addProbe(s, log, "C");
  }};
  return build;
}

// Awake happens inside spawn, before A's update returns. The start waits until the same update
// pass reaches the copies behind C, and since the fixed step of that frame is already over, their
// first fixedUpdate comes one frame later.
TEST(Engine, CopiesSpawnedDuringUpdateAwakeAtOnceAndRunAfterTheOlderComponents) {
  CallLog log;
  int copies = 0;
  TestGame game(spawningBuild(log, copies, false));
  game.load(0);
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.fixedUpdate", "C.fixedUpdate", "A.update", "copy1.awake", "copy2.awake",
                                          "C.update", "copy1.start", "copy1.update", "copy2.start", "copy2.update"}));
  EXPECT_EQ(frameLog(game, log), (CallLog{"A.fixedUpdate", "C.fixedUpdate", "copy1.fixedUpdate", "copy2.fixedUpdate",
                                          "A.update", "C.update", "copy1.update", "copy2.update"}));
}

// A frame of any length ends: the steps owed after it stop at five seconds' worth (250), however
// long the frame, and the next ordinary frame runs its one step as before.
TEST(Engine, TheFixedStepsOwedAfterALongFrameStopAtFiveSeconds) {
  CallLog log;
  BuildList build;
  build.scenes = {[&log](Scene& s) { addProbe(s, log, "A"); }};
  TestGame game(std::move(build));
  game.engine->loadScene(0);
  game.frame();
  // The last values are near or at the largest float, where converting the owed time straight into
  // a step count would overflow; the cap has to hold there as well.
  for (const float dt : {1.0f, 5.0f, 60.0f, 1e30f, 3.4e38f, std::numeric_limits<float>::max()}) {
    // 1 s owes 1 / 0.02 = 50 steps. From 5 s on the answer stays 5 / 0.02 = 250, and the single
    // step of the following frame shows that the excess is dropped and not worked off later.
    const std::size_t expected = dt < 5.0f ? static_cast<std::size_t>(std::lround(dt / 0.02f)) : 250u;
    EXPECT_EQ(callsOf(frameLog(game, log, dt), "fixedUpdate").size(), expected) << dt;
    EXPECT_EQ(callsOf(frameLog(game, log), "fixedUpdate").size(), 1u) << "after " << dt;
  }
}

// The running fixed step also reaches components added during it: behind C each copy gets its
// start and then its fixed step. The update pass that follows must not start them a second time.
TEST(Engine, CopiesSpawnedDuringAFixedStepStartBeforeTheirFirstFixedStep) {
  CallLog log;
  int copies = 0;
  TestGame game(spawningBuild(log, copies, true));
  game.load(0);
  EXPECT_EQ(frameLog(game, log),
            (CallLog{"A.fixedUpdate", "copy1.awake", "copy2.awake", "C.fixedUpdate", "copy1.start", "copy1.fixedUpdate",
                     "copy2.start", "copy2.fixedUpdate", "A.update", "C.update", "copy1.update", "copy2.update"}));
}

// One entry of stepsPerFrame belongs to each entry of frameTimes, so both lists need the same
// length.
struct FixedStepCase {
  const char* name;
  std::vector<float> frameTimes;
  std::vector<int> stepsPerFrame;
};

class EngineFixedSteps : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(EngineFixedSteps, RunFromTheAccumulatorWithTheFixedStepAsDeltaTime) {
  const FixedStepCase& c = GetParam();
  CallLog log;
  int steps = 0;
  bool stepDeltaOk = true;
  Probe* probe = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    probe = &addProbe(s, log, "A");
    // With no log, note() still runs the onFixedUpdate hook but builds no strings, which keeps
    // runs of thousands of frames from growing a log.
    probe->log = nullptr;
    probe->onFixedUpdate = [&](Probe& p) {
      ++steps;
      stepDeltaOk = stepDeltaOk && p.lastDeltaTime == 0.02f && p.engine().fixedDeltaTime() == 0.02f;
    };
  }};
  TestGame game(std::move(build));
  game.engine->loadScene(0);
  std::vector<int> counted;
  for (float dt : c.frameTimes) {
    steps = 0;
    game.frame(dt);
    counted.push_back(steps);
    // update runs after the fixed steps, so lastDeltaTime now holds the frame's own time and no
    // longer 0.02. A NaN, infinite or negative frame time must reach components as 0.
    EXPECT_EQ(probe->lastDeltaTime, std::isfinite(dt) && dt > 0 ? dt : 0.0f) << "update sees the frame time";
  }
  EXPECT_EQ(counted, c.stepsPerFrame);
  EXPECT_TRUE(stepDeltaOk);
}

// Frames of num/den seconds: after k frames exactly floor(k * num / den / 0.02) steps have run.
FixedStepCase steadyRun(const char* name, long num, long den, int frames) {
  FixedStepCase c{
      name,
      std::vector<float>(static_cast<std::size_t>(frames), static_cast<float>(num) / static_cast<float>(den)),
      {}};
  long before = 0;
  for (long k = 1; k <= frames; ++k) {
    // Integer arithmetic gives the exact floor, free of the rounding that adding floats would
    // bring. At 1/60 s the totals for k = 1 to 7 are 0, 1, 2, 3, 4, 5, 5, so the frames run 0, 1,
    // 1, 1, 1, 1, 0 steps; a drifting accumulator would show up somewhere in the long runs.
    const long after = k * num * 50 / den;
    c.stepsPerFrame.push_back(static_cast<int>(after - before));
    before = after;
  }
  return c;
}

// In UnevenFrames, 0.03 s runs one step and leaves 0.01, which the next 0.01 s completes to a
// second step. In the stalled clock case the NaN frame neither adds time nor loses the 0.01 s
// already held, so the next 0.01 s still yields a step.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineFixedSteps,
    ::testing::Values(FixedStepCase{"UnevenFrames",
                                    {0.03f, 0.01f, 0.3f, 0.05f, 0.02f, 0.019f, 0.001f, 0.01f, 0.0f},
                                    {1, 1, 15, 2, 1, 1, 0, 1, 0}},
                      FixedStepCase{"ClockThatStallsOrJumpsBack",
                                    {0.01f, std::numeric_limits<float>::quiet_NaN(), 0.01f, -0.5f, 0.02f,
                                     std::numeric_limits<float>::infinity(), 0.02f},
                                    {0, 0, 1, 0, 1, 0, 1}},
                      steadyRun("TenMilliseconds", 1, 100, 6000), steadyRun("ThirtyMilliseconds", 3, 100, 4000),
                      steadyRun("TenthsOfASecond", 1, 10, 600), steadyRun("SeventiethsOfASecond", 1, 70, 7000),
                      steadyRun("SixtyHertz", 1, 60, 6000)),
    [](const auto& info) { return std::string(info.param.name); });

struct DelayCase {
  const char* name;
  float frameTime;
  float delay;
  int framesLater;  // after the frame that scheduled the call
};

class EngineDelayedCall : public ::testing::TestWithParam<DelayCase> {};

TEST_P(EngineDelayedCall, FiresOnceWhenItsDelayHasPassed) {
  const DelayCase& c = GetParam();
  CallLog log;
  Probe* probe = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    probe = &addProbe(s, log, "A");
    probe->log = nullptr;
  }};
  TestGame game(std::move(build));
  game.load(0, c.frameTime);
  // Scheduling from a queued action places the invoke in the input part of the next frame, which
  // the loop below counts as frame 0.
  game.engine->queueAction([&] { game.engine->invoke(*probe, "Fire", c.delay); });
  int frame = 0;
  // The limit of 1000 turns a call that never fires into a failed expectation instead of an
  // endless loop. The 200 frames afterwards would reveal a call that repeats.
  for (game.frame(c.frameTime); probe->fires == 0 && frame < 1000; ++frame) game.frame(c.frameTime);
  EXPECT_EQ(frame, c.framesLater);
  game.frames(200, c.frameTime);
  EXPECT_EQ(probe->fires, 1);
}

// A call fires in the first frame whose elapsed time reaches the delay: at 0.3 s per frame three
// frames give 0.9 s and the fourth 1.2 s, hence 4; at 0.03 s, 33 frames give 0.99 s, hence 34.
INSTANTIATE_TEST_SUITE_P(Engine, EngineDelayedCall,
                         ::testing::Values(DelayCase{"OneSecondAtFiftyFrames", 0.02f, 1.0f, 50},
                                           DelayCase{"OneSecondAtThreeTenths", 0.3f, 1.0f, 4},
                                           DelayCase{"OneSecondAtThirtyMilliseconds", 0.03f, 1.0f, 34},
                                           DelayCase{"OneAndAHalfSecondsAtSixtyHertz", 1.0f / 60.0f, 1.5f, 90},
                                           DelayCase{"NoDelayRunsInTheSameFrame", 0.02f, 0.0f, 0},
                                           DelayCase{"LessThanAFrame", 0.02f, 0.005f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scene builder captures this, so a rig has to stay where it was constructed. game is declared
// last and is therefore destroyed first, while log still exists.
struct DelayedCallRig {
  CallLog log;
  Probe* probe = nullptr;
  TestGame game;

  DelayedCallRig() : game(build()) { game.load(0); }

  BuildList build() {
    BuildList b;
    b.scenes = {[this](Scene& s) { probe = &addProbe(s, log, "A"); }, [](Scene&) {}};
    return b;
  }
  // Operations only, without the frame calls.
  CallLog operationsOver(int frames, float dt = 0.02f) {
    // Yields one entry per frame, even for a frame without operations. A Fire in the third frame
    // reads "2: A.Fire", so the expected lists show both timing and order.
    CallLog ops;
    for (int i = 0; i < frames; ++i) {
      log.clear();
      game.frame(dt);
      ops.push_back(std::to_string(i) + ":");
      for (const std::string& line : log)
        if (line == "A.Fire" || line == "A.Ping") ops.back() += " " + line;
    }
    return ops;
  }
};

// A zero delay requested from inside a delayed call does not run in the same pass, unlike one
// requested from input. That keeps a call that reschedules itself with no delay from holding a
// frame forever.
TEST(Engine, DelayedCallScheduledByADelayedCallWaitsForALaterFrame) {
  DelayedCallRig rig;
  rig.probe->onFire = [](Probe& p) { p.engine().invoke(p, "Ping", 0.0f); };
  rig.game.engine->queueAction([&rig] { rig.game.engine->invoke(*rig.probe, "Fire", 0.04f); });
  EXPECT_EQ(rig.operationsOver(4), (CallLog{"0:", "1:", "2: A.Fire", "3: A.Ping"}));
}

// One 0.3 s frame makes all three due together. They run by due time, 0.1 before 0.25, and the two
// due at 0.1 keep the order in which they were scheduled, so Ping precedes Fire.
TEST(Engine, DelayedCallsDueInTheSameFrameRunInTheOrderTheyWereDue) {
  DelayedCallRig rig;
  rig.game.engine->queueAction([&rig] {
    rig.game.engine->invoke(*rig.probe, "Fire", 0.25f);
    rig.game.engine->invoke(*rig.probe, "Ping", 0.1f);
    rig.game.engine->invoke(*rig.probe, "Fire", 0.1f);
  });
  EXPECT_EQ(rig.operationsOver(1), (CallLog{"0:"}));
  EXPECT_EQ(rig.operationsOver(2, 0.3f), (CallLog{"0: A.Ping A.Fire A.Fire", "1:"}));
}

// Operations are found by name in the class info, where Probe lists Fire and Ping; any other name
// costs one log line and leaves the frames running.
TEST(Engine, DelayedCallOfAnUnknownOperationIsLoggedAndIgnored) {
  DelayedCallRig rig;
  rig.game.engine->queueAction([&rig] { rig.game.engine->invoke(*rig.probe, "Explode", 0.02f); });
  EXPECT_EQ(rig.operationsOver(3), (CallLog{"0:", "1:", "2:"}));
  EXPECT_EQ(rig.game.engine->log().lines, CallLog{"Probe has no operation Explode"});
}

// The call and the scene change are requested in the same action, and the scene goes long before
// the 0.5 s are over.
TEST(Engine, DelayedCallsAreDroppedWhenTheSceneUnloads) {
  DelayedCallRig rig;
  rig.game.engine->queueAction([&rig] {
    rig.game.engine->invoke(*rig.probe, "Fire", 0.5f);
    rig.game.engine->loadScene(1);
  });
  rig.game.frames(100);
  EXPECT_EQ(rig.game.engine->activeSceneBuildIndex(), 1);
  EXPECT_EQ(callsOf(rig.log, "Fire"), CallLog{});
}

// Probes named by where they sit: "on" objects are active, "off" ones are not.
struct FindCase {
  const char* name;
  std::vector<bool> activeObjects;  // one probe per object, in creation order
  bool parentActive;
  int expected;  // index of the probe found, -1 for none
};

class EngineFind : public ::testing::TestWithParam<FindCase> {};

// Creation order decides among probes that are active in the hierarchy; an inactive one is
// returned when no active one exists. Searching by type and by class name must agree.
TEST_P(EngineFind, PrefersTheFirstActiveInstance) {
  const FindCase& c = GetParam();
  CallLog log;
  std::vector<Probe*> probes;
  BuildList build;
  build.scenes = {[&](Scene& s) {
                    GameObject& parent = s.createObject("Parent");
                    parent.setActive(c.parentActive);
                    for (std::size_t i = 0; i < c.activeObjects.size(); ++i) {
                      // The first probe sits under the parent, the others at the top.
                      Probe& p = addProbe(s, log, "P" + std::to_string(i), i == 0 ? &parent : nullptr);
                      p.gameObject().setActive(c.activeObjects[i]);
                      probes.push_back(&p);
                    }
                  },
                  [](Scene&) {}};
  TestGame game(std::move(build));
  game.load(0);
  // The builder fills probes while the scene loads, so the lookup has to wait until now. After the
  // load of scene 1 these pointers dangle, which is why the checks below compare with nullptr
  // alone.
  Probe* expected = c.expected < 0 ? nullptr : probes[static_cast<std::size_t>(c.expected)];
  EXPECT_EQ(game.engine->find<Probe>(), expected);
  EXPECT_EQ(game.engine->findByClassName("Probe"), expected);
  game.load(1);
  EXPECT_EQ(game.engine->find<Probe>(), nullptr);
  EXPECT_EQ(game.engine->findByClassName("Probe"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineFind,
                         ::testing::Values(FindCase{"FirstOfTwoActive", {true, true}, true, 0},
                                           FindCase{"ActiveAfterAnInactiveObject", {false, true, true}, true, 1},
                                           FindCase{"ActiveAfterOneUnderAnInactiveParent", {true, true}, false, 1},
                                           FindCase{"OnlyInactiveOnes", {false, false}, true, 0},
                                           FindCase{"OnlyUnderAnInactiveParent", {true}, false, 0},
                                           FindCase{"None", {}, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The object is called "Label" and its component class "Text", so a search that went by object
// name would miss it.
TEST(Engine, FindByClassNameMatchesTheClassTableName) {
  CallLog log;
  Text* label = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    addProbe(s, log, "A");
    label = &s.createObject("Label").addComponent<Text>();
  }};
  TestGame game(std::move(build));
  game.load(0);
  EXPECT_EQ(game.engine->findByClassName("Text"), label);
  EXPECT_EQ(game.engine->find<Text>(), label);
  EXPECT_EQ(game.engine->findByClassName("Nothing"), nullptr);
}

// A scene with frame work, UI, a large grid and a delayed call far ahead: once its buffers have
// grown, running it and drawing it allocate nothing.
TEST(Engine, IdleFrameAllocatesNothing) {
  CallLog log;
  Probe* probe = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    probe = &addProbe(s, log, "A");
    probe->log = nullptr;
    addProbe(s, log, "B").log = nullptr;
    GameObject& view = s.createObject("View");
    view.size = {1080, 1200};
    auto& scroll = view.addComponent<ScrollView>();
    view.addComponent<Image>();
    GameObject& content = s.createObject("Content", &view);
    content.addComponent<GridLayout>();
    scroll.content = &content;
    for (int i = 0; i < 1000; ++i) {
      GameObject& card = s.createObject("Card", &content);
      card.size = {300, 400};
      card.addComponent<Image>().sprite = "card";
      card.addComponent<Text>().text = "Card " + std::to_string(i);
    }
    s.createObject("Bar").addComponent<Slider>();
  }};
  TestGame game(std::move(build));
  game.load(0);
  game.engine->queueAction([&] { game.engine->invoke(*probe, "Fire", 1000.0f); });
  // Warm-up: drawing as well as running matters here, since both have buffers that grow on first
  // use. The counter is made afterwards so that this growth is not counted.
  for (int i = 0; i < 3; ++i) {
    game.frame();
    game.engine->drawList();
  }
  testing::AllocationCounter counter;
  std::size_t items = 0;
  for (int i = 0; i < 10; ++i) {
    // Uneven frame times keep the accumulator busy, and taking the audio events each round
    // includes that path in the measurement.
    game.frame(i % 2 == 0 ? 0.03f : 0.01f);
    items += game.engine->drawList().items.size();
    game.engine->takeAudioEvents();
  }
  EXPECT_EQ(counter.count(), 0u);
  // Guards against an empty success: something was really drawn, and the call due after 1000 s was
  // still waiting the whole time.
  EXPECT_GT(items, 0u);
  EXPECT_EQ(probe->fires, 0);
}

}  // namespace
}  // namespace casesim
