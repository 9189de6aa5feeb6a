#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "platform/engine.h"

namespace casesim {

// One subpath of a shape with its curves flattened to points. Filling always closes it;
// stroking closes it only where the path said Z.
struct FlatContour {
  std::vector<Vec2> points;
  bool closed = false;
};

// A shape as polygons, made once so that a tap costs a few hundred edge tests.
struct FlatShape {
  std::vector<FlatContour> contours;
  Rect bounds;

  // Inside by the nonzero winding rule, the rule every painter of the art fills with.
  bool contains(Vec2 p) const;
  // Distance from `p` to the outline as a stroke follows it.
  float distanceToOutline(Vec2 p) const;
};

// Straight segments stand in for each curve, fine enough that no edge strays visibly from it
// at the largest size a sprite is painted.
FlatShape flattenShape(const Shape& shape);

// The axis a gradient runs along in the unit box: from `start` (first colour) to `end` (last),
// through the centre at `angleDegrees` (0 runs left to right, 90 top to bottom), long enough
// that the corners of the box meet its ends. Painters and the hit test share it.
struct GradientAxis {
  Vec2 start;
  Vec2 end;
};
GradientAxis gradientAxis(float angleDegrees);

// The opacity of a sprite's art at points of its unit box, for hit tests. Layers composite as
// painted: a fill covers by its colour's alpha (a gradient's alpha varies along its axis; a
// patterned fill counts its ground colour, the first, which it lays under the whole shape),
// a stroke by its colour's alpha within half its width of the outline, and each layer by its
// opacity on top. The art book must outlive the raster.
class ArtRaster {
 public:
  explicit ArtRaster(const ArtBook& art);

  // Alpha 0..1 at (u, v) of the sprite's box (x right, y down); 0 for a sprite the art lacks.
  float alphaAt(std::string_view sprite, float u, float v) const;

 private:
  struct PlacedLayer {
    const ArtLayer* layer;
    const FlatShape* shape;
  };

  std::map<std::string, FlatShape, std::less<>> shapes_;
  std::map<std::string, std::vector<PlacedLayer>, std::less<>> sprites_;
};

// The engine's alpha hook over the art book, for every front end. The art book must outlive
// the engine that calls it.
SpriteAlpha makeSpriteAlpha(const ArtBook& art);

}  // namespace casesim
