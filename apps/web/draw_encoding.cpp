/*
 * Flattens a frame's draw list into fixed-size records of 32-bit words plus one pool of string
 * bytes, and tells how two such encodings differ. encode() refills both buffers from scratch, and
 * changeFrom() then compares the result with another encoder that still holds the earlier frame,
 * so a caller needs two of them. Floats are stored as their bit patterns, which lets nearly all of
 * the comparison work on plain words; just the scrolling offsets are turned back into numbers.
 */
#include "draw_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rendering.h"

namespace casesim::web {

namespace {

std::uint32_t bitsOf(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float floatOf(std::uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// How far, in texture sizes, a scrolled offset may stray from its steady path and still count
// as on it: float steps make it wander a little; an offset that stopped or jumped is far off.
constexpr double kScrollSlack = 1.0 / 1024;

// With 0.25 shown, a rate of 0.5 and 0.1 seconds gone, 0.30 is expected: 0.3005 is within the
// slack of about 0.00098, while 0.302 is not. A NaN fails the comparison and so counts as off the
// path.
bool onScrollPath(std::uint32_t now, std::uint32_t shown, std::uint32_t rate, double seconds) {
  const double expected = static_cast<double>(floatOf(shown)) + static_cast<double>(floatOf(rate)) * seconds;
  return std::abs(static_cast<double>(floatOf(now)) - expected) <= kScrollSlack;
}

// NaN is replaced before the clamp, which would let it through to lround. The result stays within
// 0 to 255, so packColor can shift channels side by side without overlap; 0.5 gives 128.
std::uint32_t channel(float v) {
  return static_cast<std::uint32_t>(std::lround((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 255.0f));
}

}  // namespace

// Red lands in the lowest byte: opaque red (1, 0, 0, 1) packs to 0xFF0000FF.
std::uint32_t packColor(const Color& c) {
  return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | channel(c.a) << 24;
}

// Returns an offset, not a pointer, because the pool may move as it grows. Nothing is terminated
// or shared between items, so the caller must store the length too.
std::uint32_t DrawEncoder::intern(std::string_view text) {
  const auto at = static_cast<std::uint32_t>(strings_.size());
  strings_.append(text);
  return at;
}

void DrawEncoder::encode(const DrawList& list, bool withBackdrop) {
  words_.clear();
  strings_.clear();
  words_.reserve(list.items.size() * draw_word::count);
  for (const DrawItem& item : list.items) {
    if (!withBackdrop && item.layer == DrawLayer::Backdrop) continue;
    const std::size_t base = words_.size();
    // The new record starts zeroed, and its pointer is taken only after the resize, which may move
    // the buffer.
    words_.resize(base + draw_word::count, 0);
    std::uint32_t* w = words_.data() + base;
    w[draw_word::kind] = static_cast<std::uint32_t>(item.kind);
    w[draw_word::x] = bitsOf(item.rect.x);
    w[draw_word::y] = bitsOf(item.rect.y);
    w[draw_word::w] = bitsOf(item.rect.w);
    w[draw_word::h] = bitsOf(item.rect.h);
    w[draw_word::clipX] = bitsOf(item.clip.x);
    w[draw_word::clipY] = bitsOf(item.clip.y);
    w[draw_word::clipW] = bitsOf(item.clip.w);
    w[draw_word::clipH] = bitsOf(item.clip.h);
    w[draw_word::color] = packColor(item.color);
    w[draw_word::fillColor] = packColor(item.fillColor);
    w[draw_word::spriteAt] = intern(item.sprite);
    w[draw_word::spriteLength] = static_cast<std::uint32_t>(item.sprite.size());
    w[draw_word::textAt] = intern(item.text);
    w[draw_word::textLength] = static_cast<std::uint32_t>(item.text.size());
    w[draw_word::fontSize] = bitsOf(item.fontSize);
    // The alignment sits in the low byte and bold in bit 8, so alignment 1 in bold gives 257.
    w[draw_word::style] = static_cast<std::uint32_t>(item.align) | (item.bold ? 1u << 8 : 0u);
    w[draw_word::sliderMin] = bitsOf(item.sliderMin);
    w[draw_word::sliderMax] = bitsOf(item.sliderMax);
    w[draw_word::sliderValue] = bitsOf(item.sliderValue);
    w[draw_word::offsetX] = bitsOf(item.textureOffset.x);
    w[draw_word::offsetY] = bitsOf(item.textureOffset.y);
    w[draw_word::scrollX] = bitsOf(item.textureScroll.x);
    w[draw_word::scrollY] = bitsOf(item.textureScroll.y);
    w[draw_word::rotation] = bitsOf(item.rotation);
    w[draw_word::object] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item.object));
    // Names go straight into the pool, and a comma is added only once it has grown past this mark.
    // With a and c true and b false the run is "a,c", length 3; without an animator the length is
    // 0.
    const std::uint32_t flagsAt = static_cast<std::uint32_t>(strings_.size());
    if (item.animator)
      for (const auto& [name, value] : item.animator->parameters())
        if (value) {
          if (strings_.size() > flagsAt) strings_ += ',';
          strings_ += name;
        }
    w[draw_word::flagsAt] = flagsAt;
    w[draw_word::flagsLength] = static_cast<std::uint32_t>(strings_.size() - flagsAt);
  }
}

DrawEncoder::Change DrawEncoder::changeFrom(const DrawEncoder& shown, double seconds) const {
  // Equal pools also make the string offsets in the two word arrays comparable.
  if (words_.size() != shown.words_.size() || strings_ != shown.strings_) return Change::Changed;
  Change change = Change::None;
  for (std::size_t base = 0; base < words_.size(); base += draw_word::count) {
    const std::uint32_t* now = words_.data() + base;
    const std::uint32_t* before = shown.words_.data() + base;
    for (std::uint32_t i = 0; i < draw_word::count; ++i) {
      if (now[i] == before[i]) continue;
      // Only an offset along an axis its texture scrolls on may differ.
      const std::uint32_t rate = i == draw_word::offsetX   ? now[draw_word::scrollX]
                                 : i == draw_word::offsetY ? now[draw_word::scrollY]
                                                           : bitsOf(0.0f);
      // Words other than the two offsets get a zero rate, so any difference in them, a changed
      // scroll rate included, ends here.
      if (rate == bitsOf(0.0f)) return Change::Changed;
      // The loop goes on after this, since a later word may still turn the answer into Changed.
      if (!onScrollPath(now[i], before[i], rate, seconds)) change = Change::Scrolled;
    }
  }
  return change;
}

}  // namespace casesim::web
