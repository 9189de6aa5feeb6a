#include "scenes/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/test_game.h"

namespace casesim::testing {
namespace {

void expectListedClips(const GameObject& object, const std::string& where) {
  for (const auto& component : object.components()) {
    const auto* source = dynamic_cast<const AudioSource*>(component.get());
    if (!source) continue;
    EXPECT_NE(std::find(clips::kAll.begin(), clips::kAll.end(), std::string_view(source->clip)), clips::kAll.end())
        << where << ": " << object.name << " plays '" << source->clip << "', which clips::kAll lacks";
  }
  for (std::size_t i = 0; i < object.childCount(); ++i) expectListedClips(*object.child(i), where);
}

// The page's shell has a voice for every listed id and no other, so a clip a scene plays must be
// in the list.
TEST(SoundClips, EveryClipAScenePlaysIsListed) {
  for (const BuildKind kind : {BuildKind::Phone, BuildKind::Desktop, BuildKind::Streaming}) {
    TestGame game(makeBuild(kind, gameContent()));
    for (int scene = 0; scene < game.engine->sceneCount(); ++scene) {
      game.load(scene);
      expectListedClips(game.engine->scene()->root(),
                        "build " + std::to_string(static_cast<int>(kind)) + " scene " + std::to_string(scene));
    }
  }
}

}  // namespace
}  // namespace casesim::testing
