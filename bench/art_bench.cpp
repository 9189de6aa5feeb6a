#include <benchmark/benchmark.h>

#include <string>

#include "content/art_raster.h"
#include "content/art_svg.h"
#include "content/content.h"

namespace casesim {
namespace {

const Content& content() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

// Flattening every shape of the art, as each front end does once at start.
void BM_ArtRasterBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ArtRaster(content().art));
}
BENCHMARK(BM_ArtRasterBuild)->Unit(benchmark::kMillisecond);

// One tap's alpha test at points spread over the sprite's box.
void BM_SpriteAlphaAtTap(benchmark::State& state, std::string sprite) {
  const ArtRaster raster(content().art);
  constexpr int kSide = 16;
  int i = 0;
  for (auto _ : state) {
    const float u = (static_cast<float>(i % kSide) + 0.5f) / kSide,
                v = (static_cast<float>(i / kSide % kSide) + 0.5f) / kSide;
    benchmark::DoNotOptimize(raster.alphaAt(sprite, u, v));
    ++i;
  }
}
BENCHMARK_CAPTURE(BM_SpriteAlphaAtTap, coin, std::string("button.tap"));
BENCHMARK_CAPTURE(BM_SpriteAlphaAtTap, skin, std::string("skin.tarn.ashfall"));

// A patterned skin painted as SVG, as a snapshot paints each card.
void BM_SvgPaintSkin(benchmark::State& state) {
  SvgArtPainter painter(content().art);
  for (auto _ : state) benchmark::DoNotOptimize(painter.paint("skin.tarn.ashfall", {0, 0, 300, 190}, {1, 1, 1, 1}));
}
BENCHMARK(BM_SvgPaintSkin)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim
