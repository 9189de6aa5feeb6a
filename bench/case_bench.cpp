#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cases/case_opener.h"
#include "cases/draw.h"
#include "cases/weapon_roll.h"
#include "content/content.h"
#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "scenes/builds.h"

namespace casesim {
namespace {

const Content& content() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

// One win as the phone reveal decides it: the kind by the case's table, the skin by its tier
// weights (knives uniformly), and the value in the tier's band. Goal: over 5 million a second.
void BM_CaseDrawKindSkinAndPrice(benchmark::State& state) {
  const auto c = static_cast<std::size_t>(state.range(0));
  const Content& game = content();
  const KindTable& table = game.cases.kindTables[c];
  const TierWeights& weights = game.cases.tierWeights[c];
  SeededRandom random(42);
  std::vector<std::int32_t> list;
  float total = 0.0f;
  for (auto _ : state) {
    const std::int32_t kind = draw::drawKind(table, random)->kind;
    const CatalogueKind& skins = game.catalogue.kinds[static_cast<std::size_t>(kind)];
    std::optional<std::int32_t> s;
    if (kind == kKnivesKind) {
      s = draw::drawKnife(skins.count(), random);
    } else {
      list.clear();  // one opening per scene load: every reveal starts from an empty list
      draw::appendCandidates(list, skins.tiers, weights);
      s = draw::drawCandidate(list, random);
    }
    const auto i = static_cast<std::size_t>(*s);
    if (const auto band = draw::tierReveal(skins.tiers[i]))
      total += draw::drawBandPrice(skins.prices[i], *band, random);
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations());
}
// One run per case of the content.
void everyCase(benchmark::internal::Benchmark* b) {
  for (std::size_t c = 0; c < content().cases.names.size(); ++c) b->Arg(static_cast<std::int64_t>(c));
}
BENCHMARK(BM_CaseDrawKindSkinAndPrice)->Apply(everyCase)->ArgName("case");

// A whole paid opening in the phone build, from the tap on the unlock button to the frame in
// which the reveal screen shows, at 50 frames a second on the content's roll pace.
void BM_CaseScriptedOpening(benchmark::State& state) {
  MemoryStore store;
  SeededRandom random(7);
  EngineServices services;
  services.store = &store;
  services.random = &random;
  Engine engine(makePhoneBuild(content()), services);
  engine.log().echoToStderr = false;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.setFloat(keys::kestrinPoint, 5000.0f);
    engine.loadScene(1);
    engine.tick(0.02f);
    CaseOpener* opener = engine.find<CaseOpener>();
    Button& unlock = *opener->unlockButton->getComponent<Button>();
    state.ResumeTiming();
    engine.queueAction([&unlock] { unlock.press(); });
    do {
      engine.tick(0.02f);
      ++frames;
    } while (!opener->weaponScreen->activeSelf());
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CaseScriptedOpening)->Unit(benchmark::kMicrosecond);

// The frame in which a x10 opening is revealed: nine further draws, ten records, ten history
// entries and win counts, the grid and the store's commit. Goal: under 2 ms.
void BM_CaseTenOpeningRevealFrame(benchmark::State& state) {
  MemoryStore store;
  SeededRandom random(11);
  EngineServices services;
  services.store = &store;
  services.random = &random;
  Engine engine(makePhoneBuild(content()), services);
  engine.log().echoToStderr = false;
  // Up to the frame before the reveal; the roll's pace does not depend on the draws.
  const auto openTen = [&] {
    store.setFloat(keys::kestrinPoint, 1.0e7f);
    engine.loadScene(1);
    engine.tick(0.02f);
    CaseOpener* opener = engine.find<CaseOpener>();
    Button& ten = *opener->tenUnlockButton->getComponent<Button>();
    engine.queueAction([&ten] { ten.press(); });
    return opener;
  };
  int framesBefore = 0;
  for (CaseOpener* opener = openTen(); !opener->weaponScreen->activeSelf(); ++framesBefore) engine.tick(0.02f);
  --framesBefore;
  for (auto _ : state) {
    state.PauseTiming();
    CaseOpener* opener = openTen();
    for (int f = 0; f < framesBefore; ++f) engine.tick(0.02f);
    state.ResumeTiming();
    engine.tick(0.02f);
    if (!opener->weaponScreen->activeSelf()) state.SkipWithError("the reveal did not come in the frame measured");
  }
}
BENCHMARK(BM_CaseTenOpeningRevealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim
