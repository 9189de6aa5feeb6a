/*
 * Turns the art's path shapes into polygons and answers how opaque a sprite is at a single point.
 * Flattener walks a shape's commands into contours and a bounding box, and ArtRaster does this
 * once per shape, then ties each sprite's layers to the finished polygons. A query maps the point
 * into each layer's own box, tests fill and stroke there and composites the results. The raster
 * keeps pointers into the art book, so the book must also stay unchanged while the raster is in
 * use.
 */
#include "content/art_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>

namespace casesim {

namespace {

constexpr int kCurveSegments = 16;

Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Which side of the line a -> b the point p lies on (the sign is all that matters).
float side(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y); }

Vec2 quadraticAt(Vec2 p0, Vec2 p1, Vec2 p2, float t) {
  const float s = 1 - t;
  return {s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y};
}

Vec2 cubicAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  const float s = 1 - t;
  const float a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float length2 = dot(ab, ab);
  // A segment of zero length has no direction to project on, so t stays 0 and the distance is the
  // one to `a`. The clamp keeps the nearest point between the two ends.
  const float t = length2 > 0 ? std::clamp(dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  const Vec2 nearest{a.x + ab.x * t, a.y + ab.y * t};
  return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// Walks the path commands as a pen does: a line or curve after Z starts a new subpath where
// the closed one began, as SVG has it.
class Flattener {
 public:
  void moveTo(Vec2 at) {
    flat_.contours.push_back({{at}, false});
    start_ = pen_ = at;
    open_ = true;
  }
  void lineTo(Vec2 to) {
    if (!open_) moveTo(pen_);
    flat_.contours.back().points.push_back(to);
    pen_ = to;
  }
  void quadraticTo(Vec2 control, Vec2 end) {
    // lineTo moves pen_ at every step, so the curve's start is kept apart; each point must be
    // computed from the same start.
    const Vec2 from = pen_;
    for (int i = 1; i <= kCurveSegments; ++i)
      lineTo(quadraticAt(from, control, end, static_cast<float>(i) / kCurveSegments));
  }
  void cubicTo(Vec2 c1, Vec2 c2, Vec2 end) {
    const Vec2 from = pen_;
    for (int i = 1; i <= kCurveSegments; ++i)
      lineTo(cubicAt(from, c1, c2, end, static_cast<float>(i) / kCurveSegments));
  }
  void close() {
    if (!open_) return;
    flat_.contours.back().closed = true;
    pen_ = start_;
    open_ = false;
  }

  FlatShape finish() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const FlatContour& c : flat_.contours)
      for (const Vec2 p : c.points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    // Without a single point the infinities remain, x0 exceeds x1 and the bounds keep their
    // default. Otherwise the box encloses the flattened points, not the control points, which may
    // lie outside the curve.
    if (x0 <= x1) flat_.bounds = {x0, y0, x1 - x0, y1 - y0};
    return std::move(flat_);
  }

 private:
  FlatShape flat_;
  Vec2 pen_, start_;
  bool open_ = false;
};

bool withinBounds(const Rect& r, Vec2 p, float margin) {
  return p.x >= r.x - margin && p.x <= r.x + r.w + margin && p.y >= r.y - margin && p.y <= r.y + r.h + margin;
}

float fillAlpha(const Fill& fill, Vec2 q) {
  if (fill.colors.empty()) return 0.0f;
  if (fill.pattern != Pattern::Gradient || fill.colors.size() < 2) return fill.colors.front().a;
  const GradientAxis axis = gradientAxis(fill.angle);
  const Vec2 along = axis.end - axis.start;
  const float t = std::clamp(dot(q - axis.start, along) / dot(along, along), 0.0f, 1.0f);
  // The colours stand at even steps along the axis.
  const float position = t * static_cast<float>(fill.colors.size() - 1);
  // The cap keeps i + 1 a valid index at the far end. With three colours, t = 0.75 gives position
  // 1.5, so i = 1 and f = 0.5; t = 1 gives position 2, capped to i = 1 with f = 1, the last colour
  // exactly.
  const std::size_t i = std::min(static_cast<std::size_t>(position), fill.colors.size() - 2);
  const float f = position - static_cast<float>(i);
  return fill.colors[i].a + (fill.colors[i + 1].a - fill.colors[i].a) * f;
}

}  // namespace

bool FlatShape::contains(Vec2 p) const {
  if (!withinBounds(bounds, p, 0.0f)) return false;
  int winding = 0;
  for (const FlatContour& c : contours) {
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = c.points[i], b = c.points[(i + 1) % n];
      // Counts the edges that a ray from p towards larger x crosses, up or down by their
      // direction. An edge owns its end of smaller y but not the other, so a vertex shared by two
      // edges is not counted twice and a horizontal edge counts for nothing. For p at the centre
      // of the square (0,0), (1,0), (1,1), (0,1), only the edge at x = 1 counts, and winding is 1.
      if (a.y <= p.y) {
        if (b.y > p.y && side(a, b, p) > 0) ++winding;
      } else if (b.y <= p.y && side(a, b, p) < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

float FlatShape::distanceToOutline(Vec2 p) const {
  float nearest = std::numeric_limits<float>::infinity();
  for (const FlatContour& c : contours) {
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
      nearest = std::min(nearest, distanceToSegment(p, c.points[i], c.points[i + 1]));
    if (c.closed && n > 1) nearest = std::min(nearest, distanceToSegment(p, c.points[n - 1], c.points[0]));
  }
  return nearest;
}

FlatShape flattenShape(const Shape& shape) {
  Flattener pen;
  for (const PathCommand& c : shape.commands) {
    const auto& v = c.v;
    switch (c.op) {
      case 'M':
        pen.moveTo({v[0], v[1]});
        break;
      case 'L':
        pen.lineTo({v[0], v[1]});
        break;
      case 'Q':
        pen.quadraticTo({v[0], v[1]}, {v[2], v[3]});
        break;
      case 'C':
        pen.cubicTo({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
        break;
      case 'Z':
        pen.close();
        break;
      default:
        break;
    }
  }
  return pen.finish();
}

GradientAxis gradientAxis(float angleDegrees) {
  const float radians = angleDegrees * std::numbers::pi_v<float> / 180.0f;
  const Vec2 direction{std::cos(radians), std::sin(radians)};
  // Half the length of the unit box as projected on the direction. At 0 degrees it is 0.5 and the
  // axis runs from (0, 0.5) to (1, 0.5); at 45 degrees it is about 0.707 and the axis runs from
  // corner (0, 0) to corner (1, 1).
  const float half = (std::abs(direction.x) + std::abs(direction.y)) / 2;
  return {{0.5f - direction.x * half, 0.5f - direction.y * half},
          {0.5f + direction.x * half, 0.5f + direction.y * half}};
}

ArtRaster::ArtRaster(const ArtBook& art) {
  for (const auto& [id, shape] : art.shapes) shapes_.emplace(id, flattenShape(shape));
  for (const auto& [id, sprite] : art.sprites) {
    // The entry is made even if no layer finds its shape, which leaves the sprite known but fully
    // clear. Pointers into shapes_ hold because std::map does not move its elements.
    std::vector<PlacedLayer>& layers = sprites_[id];
    for (const ArtLayer& layer : sprite.layers)
      if (const auto it = shapes_.find(layer.shape); it != shapes_.end()) layers.push_back({&layer, &it->second});
  }
}

float ArtRaster::alphaAt(std::string_view sprite, float u, float v) const {
  const auto it = sprites_.find(sprite);
  // A sprite the art lacks is painted as its plain rectangle, opaque everywhere.
  if (it == sprites_.end()) return 1.0f;
  float clear = 1.0f;  // how much of what lies behind still shows through
  for (const PlacedLayer& placed : it->second) {
    const ArtLayer& layer = *placed.layer;
    if (layer.scale <= 0 || layer.opacity <= 0) continue;
    // Undoes the layer's placement, hence the check for a positive scale first. With x = 0.25 and
    // scale = 0.5, u = 0.5 becomes 0.5 in the shape's box. Stroke width is compared in these same
    // units, so it scales with the layer.
    const Vec2 q{(u - layer.x) / layer.scale, (v - layer.y) / layer.scale};
    const float halfStroke = layer.stroke.a > 0 ? layer.strokeWidth / 2 : 0.0f;
    if (!withinBounds(placed.shape->bounds, q, halfStroke)) continue;
    const float fill = placed.shape->contains(q) ? fillAlpha(layer.fill, q) : 0.0f;
    const float stroke = halfStroke > 0 && placed.shape->distanceToOutline(q) <= halfStroke ? layer.stroke.a : 0.0f;
    // Fill and stroke cover each other like two layers: 0.5 and 0.5 together give 0.75, which the
    // layer's opacity then scales.
    const float painted = std::min(layer.opacity, 1.0f) * (1 - (1 - fill) * (1 - stroke));
    clear *= 1 - painted;
  }
  return 1 - clear;
}

SpriteAlpha makeSpriteAlpha(const ArtBook& art) {
  // The shapes are flattened at the first tap on a shaped button, not while the game starts.
  struct Lazy {
    std::once_flag made;
    std::optional<ArtRaster> raster;
  };
  // Copies of the returned callable share this one state, so the raster is built once for all of
  // them; the once_flag itself cannot be copied.
  auto lazy = std::make_shared<Lazy>();
  return [lazy, &art](std::string_view sprite, float u, float v) {
    std::call_once(lazy->made, [&] { lazy->raster.emplace(art); });
    return lazy->raster->alphaAt(sprite, u, v);
  };
}

}  // namespace casesim
