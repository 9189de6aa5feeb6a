/*
 * Turns a sprite's layers into SVG markup in nested coordinate systems. SvgArtPainter::paint
 * stretches the unit box over the target rectangle, then gives each layer its own group holding
 * its placement, opacity, definitions and path. FillWriter supplies the path's fill: a plain
 * colour, or a reference to a gradient or pattern it has appended to the layer's definitions.
 * Those references resolve by id across the whole document, so every painting into one document
 * must draw its ids from the same painter's counter. Every coordinate passes through num(), which
 * keeps the text independent of locale.
 */
#include "content/art_svg.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "content/art_path.h"
#include "content/art_raster.h"
#include "content/pattern_dice.h"

namespace casesim {

namespace {

// Attribute numbers with a decimal point and at most four decimals, whatever the locale.
std::string num(float value) {
  // SVG has no spelling for infinity or NaN, and one bad number would invalidate the attribute, so
  // such values become 0.
  if (!std::isfinite(value)) value = 0;
  const long long scaled = std::llround(static_cast<double>(value) * 10000.0);
  const unsigned long long magnitude = static_cast<unsigned long long>(scaled < 0 ? -scaled : scaled);
  // The sign comes from the rounded value, so -0.00001 prints as "0" and not "-0".
  std::string out = scaled < 0 ? "-" : "";
  out += std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  // Leading zeros must return before the trailing ones go: 1.05 scales to 10500, whose remainder
  // 500 becomes "0500" and then "05", giving "1.05" instead of "1.5".
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

// The leading space lets callers chain attributes directly after a tag name or each other.
std::string attr(std::string_view name, float value) { return " " + std::string(name) + "=\"" + num(value) + "\""; }

// Channel-wise product, alpha included, so a white opaque tint changes nothing and a translucent
// one fades fills and strokes alike.
Color tinted(const Color& c, const Color& tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

std::string pathText(const Shape& shape) {
  std::string d;
  for (const PathCommand& c : shape.commands) {
    if (!d.empty()) d += ' ';
    d += c.op;
    // Only as many numbers as the command takes are written, since v has six slots whatever the
    // op. The first follows the letter directly: an M to (0.1, 0.2) becomes "M0.1 0.2".
    for (int i = 0; i < pathCommandArity(c.op); ++i) d += (i ? " " : "") + num(c.v[static_cast<std::size_t>(i)]);
  }
  return d;
}

// Builds the <defs> entry of one patterned fill; the pattern's tiles lie in the shape's unit box.
class FillWriter {
 public:
  FillWriter(const Fill& fill, const Color& tint, std::string id) : fill_(fill), tint_(tint), id_(std::move(id)) {}

  // The paint for the fill attribute; appends what it refers to into `defs`.
  std::string paint(std::string& defs) const {
    // An empty palette must stop here: count() - 1 would wrap around in color(), and everything
    // below relies on at least one colour.
    if (fill_.colors.empty()) return "none";
    switch (fill_.pattern) {
      case Pattern::Solid:
        return color(0);
      case Pattern::Gradient:
        defs += gradient();
        break;
      case Pattern::Stripes:
        defs += stripes();
        break;
      case Pattern::Dots:
        defs += dots();
        break;
      case Pattern::Hex:
        defs += hex();
        break;
      case Pattern::Waves:
        defs += waves();
        break;
      case Pattern::Camo:
        // The tile span passed here must equal the span camoBlobs() scatters over, and the 8 below
        // must match marbleVeins(); otherwise features would miss part of the tile or be cut at
        // its edges.
        defs += scattered(camoBlobs(), 6 * size());
        break;
      case Pattern::Marble:
        defs += scattered(marbleVeins(), 8 * size());
        break;
    }
    return "url(#" + id_ + ")";
  }

 private:
  std::size_t count() const { return fill_.colors.size(); }
  // Colour i, or the last one for a palette shorter than the pattern wants.
  std::string color(std::size_t i) const { return cssColor(tinted(fill_.colors[std::min(i, count() - 1)], tint_)); }
  // The feature colours after the ground; a one-colour palette has its ground as its feature.
  std::string feature(std::size_t k) const { return count() < 2 ? color(0) : color(1 + k % (count() - 1)); }
  // A zero-width tile turns an SVG pattern off, so tiny, negative or NaN scales fall back to 0.1,
  // the default of Fill::scale.
  float size() const { return fill_.scale > 0.001f ? fill_.scale : 0.1f; }

  // With userSpaceOnUse the tile is measured in the shape's own unit box, not relative to the
  // path's bounds, so a scale of 0.1 means a tenth of that box for any silhouette. The ground goes
  // first, because the body is drawn over it and may leave gaps.
  std::string tile(float width, float height, std::string_view transform, const std::string& body) const {
    return "<pattern id=\"" + id_ + "\" patternUnits=\"userSpaceOnUse\"" + attr("width", width) +
           attr("height", height) + std::string(transform) + ">" + ground(width, height) + body + "</pattern>\n";
  }
  std::string ground(float width, float height) const {
    return "<rect" + attr("width", width) + attr("height", height) + " fill=\"" + color(0) + "\"/>";
  }
  // The turn is about (0.5, 0.5), the middle of the unit box.
  std::string rotation() const {
    return fill_.angle == 0 ? std::string() : " patternTransform=\"rotate(" + num(fill_.angle) + " 0.5 0.5)\"";
  }

  std::string gradient() const {
    const GradientAxis axis = gradientAxis(fill_.angle);
    std::string out = "<linearGradient id=\"" + id_ + "\" gradientUnits=\"userSpaceOnUse\"" + attr("x1", axis.start.x) +
                      attr("y1", axis.start.y) + attr("x2", axis.end.x) + attr("y2", axis.end.y) + ">";
    for (std::size_t i = 0; i < count(); ++i) {
      // Stops are spread evenly from 0 to 1, so three colours sit at 0, 0.5 and 1. A single colour
      // gets offset 0, avoiding a division by zero.
      const float offset = count() > 1 ? static_cast<float>(i) / static_cast<float>(count() - 1) : 0.0f;
      out += "<stop" + attr("offset", offset) + " stop-color=\"" + color(i) + "\"/>";
    }
    return out + "</linearGradient>\n";
  }

  // Bands of every colour in turn, one `scale` wide, across the angle.
  std::string stripes() const {
    const float period = size() * static_cast<float>(count());
    std::string body;
    // Band 0 is the ground itself, so rectangles start at 1. With three colours and a scale of 0.1
    // the tile is 0.3 wide and the rectangles start at 0.1 and 0.2.
    for (std::size_t i = 1; i < count(); ++i)
      body += "<rect" + attr("x", size() * static_cast<float>(i)) + attr("width", size()) + attr("height", period) +
              " fill=\"" + color(i) + "\"/>";
    return tile(period, period, rotation(), body);
  }

  // A dot in the middle of each cell, and with a third colour small dots on the cell corners.
  std::string dots() const {
    const float s = size();
    std::string body =
        "<circle" + attr("cx", s / 2) + attr("cy", s / 2) + attr("r", s * 0.32f) + " fill=\"" + feature(0) + "\"/>";
    // Each corner circle is clipped to a quarter by the tile, and four neighbouring tiles put the
    // whole dot together.
    if (count() >= 3)
      for (const float x : {0.0f, s})
        for (const float y : {0.0f, s})
          body += "<circle" + attr("cx", x) + attr("cy", y) + attr("r", s * 0.16f) + " fill=\"" + color(2) + "\"/>";
    return tile(s, s, rotation(), body);
  }

  // A honeycomb of pointy-top cells `scale` wide; a third colour fills every other row.
  std::string hex() const {
    // r is the side of a regular hexagon w wide. The cell is 2r tall and rows are 1.5r apart, so
    // two rows repeat every 3r; for w = 0.1, r is about 0.0577 and the tile about 0.173 tall.
    const float w = size(), r = w / std::numbers::sqrt3_v<float>;
    const std::string cell = "M" + num(w / 2) + " 0 L" + num(w) + " " + num(r / 2) + " L" + num(w) + " " +
                             num(1.5f * r) + " L" + num(w / 2) + " " + num(2 * r) + " L0 " + num(1.5f * r) + " L0 " +
                             num(r / 2) + " Z";
    const std::string fill = count() >= 3 ? color(2) : "none";
    // The extra segment from 2r to 3r is the upright wall between two cells of the half-shifted
    // row. The slanted walls of that row are already edges of the drawn cells, and its interior
    // keeps the ground colour.
    std::string body = "<path d=\"" + cell + " M" + num(w / 2) + " " + num(2 * r) + " L" + num(w / 2) + " " +
                       num(3 * r) + "\" fill=\"" + fill + "\" stroke=\"" + feature(0) + "\"" +
                       attr("stroke-width", w * 0.12f) + "/>";
    return tile(w, 3 * r, rotation(), body);
  }

  // Wavy bands of every colour in turn; the bands reach past the tile on both sides so that
  // tiles meet without a seam.
  std::string waves() const {
    const float s = size(), length = 4 * s, swing = 0.7f * s;
    // One full wave across the tile, traced left to right or back again along the same curve. A
    // band's bottom edge therefore matches the top edge of the next band exactly. A control offset
    // of 0.7s moves the curve itself by only half that, 0.35s.
    const auto wave = [&](float y, bool forward) {
      return forward ? " Q" + num(length / 4) + " " + num(y - swing) + " " + num(length / 2) + " " + num(y) + " Q" +
                           num(3 * length / 4) + " " + num(y + swing) + " " + num(length) + " " + num(y)
                     : " Q" + num(3 * length / 4) + " " + num(y + swing) + " " + num(length / 2) + " " + num(y) + " Q" +
                           num(length / 4) + " " + num(y - swing) + " 0 " + num(y);
    };
    const int n = static_cast<int>(count());
    std::string body;
    for (int i = -1; i <= n; ++i) {
      const float top = s * static_cast<float>(i), bottom = top + s;
      // The double modulo keeps the index non-negative: with three colours, band -1 takes colour 2
      // and band 3 takes colour 0, as the neighbouring tiles do.
      const std::size_t colour = static_cast<std::size_t>((i % n + n) % n);
      body += "<path d=\"M0 " + num(top) + wave(top, true) + " L" + num(length) + " " + num(bottom) +
              wave(bottom, false) + " Z\" fill=\"" + color(colour) + "\"/>";
    }
    return tile(length, s * static_cast<float>(n), rotation(), body);
  }

  // Rounded blobs of the feature colours, the same for the same seed.
  std::string camoBlobs() const {
    // A fresh dice per call restarts the sequence from the seed. Adding, removing or reordering
    // draws changes the look of every existing camo skin.
    PatternDice dice(fill_.seed);
    const float s = size(), span = 6 * s;
    std::string out;
    for (std::size_t k = 0; k < 10; ++k) {
      const Vec2 centre{dice.next() * span, dice.next() * span};
      const float base = s * (0.6f + dice.next() * 0.8f);
      constexpr int kLobes = 6;
      Vec2 points[kLobes];
      for (int j = 0; j < kLobes; ++j) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / kLobes + dice.next() * 0.6f;
        const float radius = base * (0.7f + dice.next() * 0.6f);
        points[j] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
      }
      // Curves run between midpoints of neighbouring points and use the points themselves as
      // controls. Adjacent curves then share a tangent where they meet, so the blob has no
      // corners; the last one ends at the midpoint where the path began.
      const auto mid = [&](int a, int b) {
        return num((points[a].x + points[b].x) / 2) + " " + num((points[a].y + points[b].y) / 2);
      };
      std::string d = "M" + mid(kLobes - 1, 0);
      for (int j = 0; j < kLobes; ++j)
        d += " Q" + num(points[j].x) + " " + num(points[j].y) + " " + mid(j, (j + 1) % kLobes);
      out += "<path d=\"" + d + " Z\" fill=\"" + feature(k) + "\"/>";
    }
    return out;
  }

  // Thin curved veins of the feature colours, the same for the same seed.
  std::string marbleVeins() const {
    PatternDice dice(fill_.seed);
    const float s = size(), span = 8 * s;
    std::string out;
    for (std::size_t k = 0; k < 6; ++k) {
      const auto point = [&] { return num(dice.next() * span) + " " + num(dice.next() * span); };
      const std::string from = point(), c1 = point(), c2 = point(), to = point();
      out += "<path d=\"M" + from + " C" + c1 + " " + c2 + " " + to + "\" fill=\"none\" stroke=\"" + feature(k) + "\"" +
             attr("stroke-width", s * (0.06f + dice.next() * 0.18f)) + " stroke-linecap=\"round\" opacity=\"0.85\"/>";
    }
    return out;
  }

  // Features scattered over a square tile, drawn again one tile over in every direction so
  // that those crossing an edge come back on the other side.
  std::string scattered(const std::string& features, float span) const {
    // The suffix keeps the group's id apart from the pattern's: pattern "art3" holds group
    // "art3f", which no other number can produce.
    const std::string group = id_ + "f";
    std::string body = "<g id=\"" + group + "\">" + features + "</g>";
    for (const float dx : {-span, 0.0f, span})
      for (const float dy : {-span, 0.0f, span})
        if (dx != 0 || dy != 0) body += "<use href=\"#" + group + "\"" + attr("x", dx) + attr("y", dy) + "/>";
    return tile(span, span, rotation(), body);
  }

  // Only references are kept, so the fill and tint must outlive the writer; paint() uses it within
  // a single expression.
  const Fill& fill_;
  const Color& tint_;
  std::string id_;
};

// SVG applies the rightmost transform first, so this scales and then moves, matching the placement
// rule of ArtLayer. Identity placements are left out to shorten the markup.
std::string layerTransform(const ArtLayer& layer) {
  if (layer.x == 0 && layer.y == 0 && layer.scale == 1) return {};
  return " transform=\"translate(" + num(layer.x) + " " + num(layer.y) + ") scale(" + num(layer.scale) + ")\"";
}

}  // namespace

std::string SvgArtPainter::paint(std::string_view sprite, const Rect& rect, const Color& tint) {
  const auto found = art_->sprites.find(std::string(sprite));
  if (found == art_->sprites.end()) return {};
  std::string out = "<g transform=\"translate(" + num(rect.x) + " " + num(rect.y) + ") scale(" + num(rect.w) + " " +
                    num(rect.h) + ")\">\n";
  for (const ArtLayer& layer : found->second.layers) {
    const auto shape = art_->shapes.find(layer.shape);
    // A layer naming an unknown shape is skipped and the rest of the sprite is still painted.
    if (shape == art_->shapes.end()) continue;
    std::string defs;
    // This must run before the group is written, since it fills defs. Solid layers use up an id
    // too, so the numbering may have gaps but never repeats.
    const std::string paint = FillWriter(layer.fill, tint, "art" + std::to_string(nextId_++)).paint(defs);
    out +=
        "<g" + layerTransform(layer) + (layer.opacity < 1 ? attr("opacity", std::max(layer.opacity, 0.0f)) : "") + ">";
    if (!defs.empty()) out += "<defs>" + defs + "</defs>";
    out += "<path d=\"" + pathText(shape->second) + "\" fill=\"" + paint + "\" fill-rule=\"nonzero\"";
    if (layer.stroke.a > 0 && layer.strokeWidth > 0)
      out += " stroke=\"" + cssColor(tinted(layer.stroke, tint)) + "\"" + attr("stroke-width", layer.strokeWidth) +
             " stroke-linejoin=\"round\"";
    out += "/></g>\n";
  }
  out += "</g>\n";
  return out;
}

SvgSpritePainter makeSvgSpritePainter(const ArtBook& art) {
  // Shared ownership makes copies of the returned callable use one painter, and so one id counter.
  auto painter = std::make_shared<SvgArtPainter>(art);
  return [painter](std::string_view sprite, const Rect& rect, const Color& tint) {
    return painter->paint(sprite, rect, tint);
  };
}

std::string svgSpriteDocument(const ArtBook& art, std::string_view sprite, float size) {
  // A new painter starts at "art0" each time, so two of these documents embedded in the same page
  // would have clashing ids.
  SvgArtPainter painter(art);
  const std::string body = painter.paint(sprite, {0, 0, size, size}, {1, 1, 1, 1});
  if (body.empty()) return {};
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attr("width", size) + attr("height", size) + " viewBox=\"0 0 " +
         num(size) + " " + num(size) + "\">\n" + body + "</svg>\n";
}

}  // namespace casesim
