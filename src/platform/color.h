#pragma once

#include <cstdint>

namespace casesim {

// Colours are four float channels in 0..1, as the renderer takes them.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr Color fromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  bool operator==(const Color&) const = default;
};

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const Vec3&) const = default;
};

// A rectangle in reference-canvas units, y growing downwards.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool intersects(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  // The part inside `clip` (a viewport; w <= 0: none, the whole rect).
  Rect within(const Rect& clip) const {
    if (clip.w <= 0) return *this;
    const float left = x > clip.x ? x : clip.x, top = y > clip.y ? y : clip.y;
    const float right = x + w < clip.x + clip.w ? x + w : clip.x + clip.w;
    const float bottom = y + h < clip.y + clip.h ? y + h : clip.y + clip.h;
    return {left, top, right > left ? right - left : 0.0f, bottom > top ? bottom - top : 0.0f};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace casesim
