#pragma once

#include <string>
#include <string_view>

#include "content/content.h"
#include "platform/svg.h"

namespace casesim {

// Paints the layered art as SVG markup, with the geometry the hit test uses: each layer's
// shape in its own unit box, filled by the nonzero rule, its pattern laid out in that box.
// Every gradient and pattern it defines gets an id no earlier call of this painter used, so
// any number of sprites can share one document.
class SvgArtPainter {
 public:
  explicit SvgArtPainter(const ArtBook& art) : art_(&art) {}

  // The sprite stretched over `rect`, every colour multiplied by `tint`; empty when the art
  // has no such sprite.
  std::string paint(std::string_view sprite, const Rect& rect, const Color& tint);

 private:
  const ArtBook* art_;
  int nextId_ = 0;
};

// The snapshot painter of `casesim script` over the art book, which must outlive it.
SvgSpritePainter makeSvgSpritePainter(const ArtBook& art);

// One sprite as a standalone square SVG document of `size` pixels; empty when the art has no
// such sprite.
std::string svgSpriteDocument(const ArtBook& art, std::string_view sprite, float size);

}  // namespace casesim
