#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_list.h"

namespace casesim::web {

// The frame's draw list as the painter reads it straight out of the module's memory: one fixed
// record of 32-bit words per item, and the items' strings in one byte pool that the records
// point into. Colours are packed as 0xAABBGGRR. Both buffers are kept between frames.
namespace draw_word {
enum : std::uint32_t {
  kind,                                   // DrawItem::Kind
  x, y, w, h,                             // float
  clipX, clipY, clipW, clipH,             // float; clipW == 0: not clipped
  color, fillColor,                       // packed
  spriteAt, spriteLength,                 // into the string pool
  textAt, textLength,
  fontSize,                               // float
  style,                                  // align | bold << 8
  sliderMin, sliderMax, sliderValue,      // float
  offsetX, offsetY,                       // float: the mesh's texture offset
  rotation,                               // float, degrees
  object,                                 // stable id of the item's scene object while it lives
  flagsAt, flagsLength,                   // the animator's parameters that are true, comma-joined
  count
};
}  // namespace draw_word

class DrawEncoder {
 public:
  // Without `withBackdrop` the items of the backdrop layer are not encoded: a page laid over a
  // stream does not paint them.
  void encode(const DrawList& list, bool withBackdrop = true);
  const std::vector<std::uint32_t>& words() const { return words_; }
  const std::string& strings() const { return strings_; }
  std::size_t itemCount() const { return words_.size() / draw_word::count; }

 private:
  std::uint32_t intern(std::string_view text);
  std::vector<std::uint32_t> words_;
  std::string strings_;
};

std::uint32_t packColor(const Color& c);

}  // namespace casesim::web
