#pragma once

#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/ui.h"

namespace casesim {

class Animator;
class GameObject;

// One visible element of the frame, in paint order. Strings view the scene's own storage and
// stay valid until the next frame.
struct DrawItem {
  // Focus: the keyboard's ring around a button, `color` inside `fillColor`.
  enum class Kind : std::uint8_t { Image, Text, Slider, Mesh, Focus };
  Kind kind = Kind::Image;
  Rect rect;
  Rect clip;  // w == 0: not clipped
  Color color;
  std::string_view sprite;  // Image: sprite id; Mesh: texture id
  std::string_view text;
  float fontSize = 0.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  float sliderMin = 0.0f, sliderMax = 1.0f, sliderValue = 0.0f;
  Color fillColor;
  Vec2 textureOffset;
  Vec2 textureScroll;     // Mesh: the steady rate of textureOffset a second, if it has one
  float rotation = 0.0f;  // degrees about the rectangle's centre
  const Animator* animator = nullptr;
  const GameObject* object = nullptr;
  DrawLayer layer = DrawLayer::Scene;  // Backdrop: the scene's full-screen ground
};

struct DrawList {
  Vec2 canvas{1080, 1920};
  std::vector<DrawItem> items;
};

}  // namespace casesim
