/*
 * Turns an art book into one compact JSON document with two objects keyed by id: `shapes` holds
 * path strings and `sprites` holds arrays of layers. Each layer names its shape and carries its
 * own fill and stroke, so the helpers nest from book to layer to fill to colour.
 */
#include "art_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace casesim::web {

namespace {

using Json = nlohmann::json;

std::string hexColor(const Color& c) {
  auto byte = [](float v) {
    // NaN is replaced first because clamp would let it through and lround has no defined result
    // for it. Halves round up: 0.5 gives 127.5, then 128, written as "80".
    return static_cast<unsigned>(std::lround((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 255.0f));
  };
  // Exactly "#", eight hex digits and the terminating zero; the clamp above keeps each channel to
  // two digits.
  std::array<char, 10> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return text.data();
}

std::string_view patternName(Pattern p) {
  switch (p) {
    case Pattern::Solid:
      return "solid";
    case Pattern::Gradient:
      return "gradient";
    case Pattern::Stripes:
      return "stripes";
    case Pattern::Camo:
      return "camo";
    case Pattern::Hex:
      return "hex";
    case Pattern::Dots:
      return "dots";
    case Pattern::Waves:
      return "waves";
    case Pattern::Marble:
      return "marble";
  }
  // Reached only by a value outside the enumerators, which is then drawn as a plain fill.
  return "solid";
}

Json fillJson(const Fill& fill) {
  Json colors = Json::array();
  for (const Color& c : fill.colors) colors.push_back(hexColor(c));
  return {{"pattern", patternName(fill.pattern)},
          {"colors", std::move(colors)},
          {"angle", fill.angle},
          {"scale", fill.scale},
          {"seed", fill.seed}};
}

Json layerJson(const ArtLayer& layer) {
  return {{"shape", layer.shape},
          {"fill", fillJson(layer.fill)},
          {"stroke", hexColor(layer.stroke)},
          {"strokeWidth", layer.strokeWidth},
          {"x", layer.x},
          {"y", layer.y},
          {"scale", layer.scale},
          {"opacity", layer.opacity}};
}

}  // namespace

std::string artBookJson(const ArtBook& art) {
  Json shapes = Json::object();
  for (const auto& [id, shape] : art.shapes) shapes[id] = shape.d;
  Json sprites = Json::object();
  for (const auto& [id, sprite] : art.sprites) {
    // An array, so the layers keep the sprite's order; a sprite without layers still appears, with
    // an empty array.
    Json layers = Json::array();
    for (const ArtLayer& layer : sprite.layers) layers.push_back(layerJson(layer));
    sprites[id] = std::move(layers);
  }
  return Json{{"shapes", std::move(shapes)}, {"sprites", std::move(sprites)}}.dump();
}

}  // namespace casesim::web
