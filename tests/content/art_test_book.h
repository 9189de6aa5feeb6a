#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/art_path.h"
#include "content/content.h"

// Art books built in a test from path text, one layer per sprite unless a test adds more.
namespace casesim::testing {

inline Shape shapeOf(const std::string& d) {
  Shape shape;
  shape.d = d;
  std::string why;
  EXPECT_TRUE(parseArtPath(d, shape.commands, why)) << d << ": " << why;
  return shape;
}

inline ArtLayer layerOf(std::string shape, Color color, float opacity = 1.0f) {
  ArtLayer layer;
  layer.shape = std::move(shape);
  layer.fill.colors = {color};
  layer.opacity = opacity;
  return layer;
}

struct TestArt {
  ArtBook book;

  TestArt& shape(const std::string& id, const std::string& d) {
    book.shapes[id] = shapeOf(d);
    return *this;
  }
  TestArt& sprite(const std::string& id, std::vector<ArtLayer> layers) {
    book.sprites[id].layers = std::move(layers);
    return *this;
  }
};

// Clockwise in the y-down box, and the same square wound the other way round.
inline constexpr const char* kSquare = "M0.2 0.2 L0.8 0.2 L0.8 0.8 L0.2 0.8 Z";
inline constexpr const char* kFullBox = "M0 0 L1 0 L1 1 L0 1 Z";

}  // namespace casesim::testing
