/*
 * Checks which sounds the engine reports, and with what pitch and delay. A small scene holds a
 * source that plays on awake, one that waits to be played and a template to copy. takeAudioEvents
 * hands over the reports and empties them, so a test that needs a clean start calls it once first.
 * An event is written as clip, pitch and delay in seconds.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_rig.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::addProbe;
using testing::CallLog;
using testing::Probe;
using testing::TestGame;

using Events = std::vector<AudioEvent>;

struct SoundRig {
  CallLog log;
  AudioSource* reveal = nullptr;
  GameObject* clickTemplate = nullptr;
  Probe* probe = nullptr;
  // Declared last, so it is destroyed first: whatever the scene still logs on its way down finds
  // the log alive. The scene builder fills the pointers above during the load in the constructor
  // body, after their initialisers have run.
  TestGame game{build()};

  SoundRig() { game.load(0); }

  BuildList build() {
    BuildList b;
    b.scenes = {[this](Scene& s) {
                  probe = &addProbe(s, log, "A");
                  reveal = &s.createObject("Reveal").addComponent<AudioSource>();
                  reveal->clip = "reveal";
                  clickTemplate = &s.createTemplate("Click");
                  auto& click = clickTemplate->addComponent<AudioSource>();
                  click.clip = "click";
                  click.pitch = 1.25f;
                  click.playOnAwake = true;
                  auto& intro = s.createObject("Intro").addComponent<AudioSource>();
                  intro.clip = "intro";
                  intro.playOnAwake = true;
                },
                [](Scene&) {}};
    return b;
  }
};

TEST(AudioSource, PlayOnAwakePlaysWhenTheSceneLoadsAndWhenACopyIsSpawned) {
  SoundRig rig;
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), (Events{{"intro", 1.0f, 0.0f}}));
  rig.game.engine->queueAction([&rig] {
    rig.game.engine->scene()->spawn(*rig.clickTemplate);
    rig.game.engine->scene()->spawn(*rig.clickTemplate);
  });
  rig.game.frame();
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), (Events{{"click", 1.25f, 0.0f}, {"click", 1.25f, 0.0f}}));
  rig.game.frame();
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), Events{});
  EXPECT_EQ(rig.clickTemplate->getComponent<AudioSource>()->playCount, 0) << "the template itself never plays";
}

TEST(AudioSource, EventsCarryThePitchInForceWhenTheFrameEnds) {
  SoundRig rig;
  rig.game.engine->takeAudioEvents();
  rig.probe->onUpdate = [&rig](Probe&) {
    // The load was frame 1, so this acts in the second game.frame() below; the first one shows
    // that nothing is reported early.
    if (rig.game.engine->frameCount() != 3) return;
    rig.reveal->pitch = 0.75f;
    rig.reveal->playDelayed(1.0f);
    rig.reveal->play();
    // Set after both plays: the sounds start with it.
    rig.reveal->pitch = 2.0f;
  };
  rig.game.frame();
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), Events{});
  rig.game.frame();
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), (Events{{"reveal", 2.0f, 1.0f}, {"reveal", 2.0f, 0.0f}}));
  EXPECT_EQ(rig.reveal->playCount, 2);
  // A later change does not reach what was already reported.
  rig.reveal->pitch = 0.5f;
  rig.game.frame();
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), Events{});
}

TEST(AudioSource, SoundPlayedAsTheSceneGoesKeepsItsPitch) {
  SoundRig rig;
  rig.probe->onDestroyed = [&rig](Probe&) {
    rig.reveal->pitch = 1.5f;
    rig.reveal->play();
  };
  // Drops the intro's event, so the list after the load holds only what was played while the old
  // scene went.
  rig.game.engine->takeAudioEvents();
  rig.game.load(1);
  EXPECT_EQ(rig.game.engine->takeAudioEvents(), (Events{{"reveal", 1.5f, 0.0f}}));
}

}  // namespace
}  // namespace casesim
