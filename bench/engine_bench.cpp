/*
 * Times a scene of 100,000 cards at three points: copying a template into a grid, ticking a frame
 * over the result, and asking for the draw list. buildCardScene sets up the grid and the template
 * and hands pointers to both back through a CardScene, which CardGame::spawn then reads. The scene
 * therefore has to be loaded before anything is spawned, and each build points the CardScene at
 * new objects.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"
#include "platform/ui.h"

namespace casesim {
namespace {

constexpr int kCards = 100'000;

// An inventory-sized list: a scroll view over a grid, and a card template of five children.
struct CardScene {
  GameObject* content = nullptr;
  GameObject* card = nullptr;
};

void buildCardScene(Scene& s, CardScene& out) {
  GameObject& view = s.createObject("Viewport");
  view.position = {0, 300, 0};
  view.size = {1080, 1400};
  view.addComponent<Image>().sprite = "panel";
  auto& scroll = view.addComponent<ScrollView>();
  out.content = &s.createObject("Content", &view);
  out.content->addComponent<GridLayout>();
  scroll.content = out.content;

  out.card = &s.createTemplate("Card");
  out.card->size = {300, 400};
  out.card->addComponent<Image>().sprite = "card";
  out.card->addComponent<Button>();
  auto child = [&](const char* name, float y) -> GameObject& {
    GameObject& c = out.card->addChild(name);
    c.position = {0, y, 0};
    c.size = {300, 60};
    return c;
  };
  child("Tier", 0).addComponent<Image>().sprite = "tier";
  child("Icon", 60).addComponent<Image>().sprite = "skin";
  child("Name", 260).addComponent<Text>().text = "Sable | Nightglass";
  child("Kind", 300).addComponent<Text>().text = "Rifle";
  child("Price", 340).addComponent<Text>().text = "12.50";
}

// One engine with the card scene loaded; `cards` copies spawned into the grid.
struct CardGame {
  MemoryStore store;
  SeededRandom random{1};
  CardScene scene;
  // Declared last so that it is destroyed first, while the store, the random source and the
  // CardScene it was given still exist.
  std::unique_ptr<Engine> engine;

  explicit CardGame(int cards) {
    BuildList build;
    // The builder writes through the captured this, so a CardGame must stay at one address for as
    // long as its engine may load the scene.
    build.scenes = {[this](Scene& s) { buildCardScene(s, scene); }};
    EngineServices services;
    services.store = &store;
    services.random = &random;
    engine = std::make_unique<Engine>(std::move(build), services);
    engine->log().echoToStderr = false;
    reload();
    spawn(cards);
  }
  void reload() {
    engine->loadScene(0);
    engine->tick(0.02f);
  }
  void spawn(int cards) {
    for (int i = 0; i < cards; ++i) engine->scene()->spawn(*scene.card, scene.content);
  }
};

void BM_SpawnCardsIntoGrid(benchmark::State& state) {
  CardGame game(0);
  for (auto _ : state) {
    // The untimed reload points scene.content at a newly made grid, so each iteration fills an
    // empty one instead of adding to the cards of the last.
    state.PauseTiming();
    game.reload();
    state.ResumeTiming();
    game.spawn(kCards);
    benchmark::DoNotOptimize(game.scene.content->childCount());
  }
  state.counters["cards"] = kCards;
}
// The fixed count caps the work at five fills, 500,000 cards in all.
BENCHMARK(BM_SpawnCardsIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

// The list holds no frame work of its own, so a frame over it costs what an empty one does.
void BM_IdleFrameOverCardList(benchmark::State& state) {
  CardGame game(kCards);
  for (auto _ : state) game.engine->tick(0.02f);
  state.counters["cards"] = kCards;
}
BENCHMARK(BM_IdleFrameOverCardList)->Unit(benchmark::kMicrosecond);

void BM_DrawListOfCardList(benchmark::State& state) {
  CardGame game(kCards);
  // Scrolled into the middle of the list.
  game.scene.content->position.y = -2'000'000.0f;
  std::size_t items = 0;
  for (auto _ : state) items = game.engine->drawList().items.size();
  state.counters["items"] = static_cast<double>(items);
  state.counters["cards"] = kCards;
}
BENCHMARK(BM_DrawListOfCardList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim
