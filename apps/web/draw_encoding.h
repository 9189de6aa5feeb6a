#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_list.h"

namespace casesim::web {

// The frame's draw list as the painter reads it straight out of the module's memory: one fixed
// record of 32-bit words per item, and the items' strings in one byte pool that the records
// point into. Colours are packed as 0xAABBGGRR. Both buffers are kept between frames.
// The page's shell reads the positions by these names from wire.js, generated from this list.
// clang-format off
#define CASESIM_DRAW_WORDS(X)                                                                          \
  X(kind)                                  /* DrawItem::Kind */                                        \
  X(x) X(y) X(w) X(h)                      /* float */                                                 \
  X(clipX) X(clipY) X(clipW) X(clipH)      /* float; clipW == 0: not clipped */                        \
  X(color) X(fillColor)                    /* packed */                                                \
  X(spriteAt) X(spriteLength)              /* into the string pool */                                  \
  X(textAt) X(textLength)                                                                              \
  X(fontSize)                              /* float */                                                 \
  X(style)                                 /* align | bold << 8 */                                     \
  X(sliderMin) X(sliderMax) X(sliderValue) /* float */                                                 \
  X(offsetX) X(offsetY)                    /* float: the mesh's texture offset */                      \
  X(scrollX) X(scrollY)                    /* float: its steady rate a second, if any */               \
  X(rotation)                              /* float, degrees */                                        \
  X(object)                                /* stable id of the item's scene object while it lives */   \
  X(flagsAt) X(flagsLength)                /* the animator's parameters that are true, comma-joined */
// clang-format on

namespace draw_word {
#define CASESIM_DRAW_WORD_ENUM(name) name,
enum : std::uint32_t { CASESIM_DRAW_WORDS(CASESIM_DRAW_WORD_ENUM) count };
#undef CASESIM_DRAW_WORD_ENUM

#define CASESIM_DRAW_WORD_NAME(name) #name,
inline constexpr std::array<const char*, count> kNames = {CASESIM_DRAW_WORDS(CASESIM_DRAW_WORD_NAME)};
#undef CASESIM_DRAW_WORD_NAME
}  // namespace draw_word

class DrawEncoder {
 public:
  // Without `withBackdrop` the items of the backdrop layer are not encoded: a page laid over a
  // stream does not paint them.
  void encode(const DrawList& list, bool withBackdrop = true);
  const std::vector<std::uint32_t>& words() const { return words_; }
  const std::string& strings() const { return strings_; }
  std::size_t itemCount() const { return words_.size() / draw_word::count; }
  // The same items, word for word and string for string: the picture painted from them is the same.
  bool operator==(const DrawEncoder&) const = default;

  // How a list differs from the one a page shows that scrolls the steadily scrolling textures on
  // its own. The values are the module's answers to the page.
  enum class Change : std::uint8_t {
    None = 0,      // nothing the page must do: any scrolled offset lies where its scroll took it
    Changed = 1,   // a new picture
    Scrolled = 2,  // only scrolled offsets differ, some off their steady path: the page's own
                   // scroll must take them up, but nothing else is new
  };
  // Compared with `shown`, encoded `seconds` of game time earlier. An offset on its steady path
  // lies within a little slack of where its rate has taken it: the engine's float steps wander.
  Change changeFrom(const DrawEncoder& shown, double seconds) const;

 private:
  std::uint32_t intern(std::string_view text);
  std::vector<std::uint32_t> words_;
  std::string strings_;
};

std::uint32_t packColor(const Color& c);

}  // namespace casesim::web
