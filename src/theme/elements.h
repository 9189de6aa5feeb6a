#pragma once

#include <string>
#include <string_view>

#include "platform/color.h"
#include "platform/ui.h"
#include "theme/theme.h"

namespace casesim {

class Component;
class GameObject;

// The building blocks every screen is made of, painted in the look they are given. Every rect
// passed in is local to the parent it is placed in.
namespace theme {

struct TextStyle {
  float size = 0.0f;
  Color color;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // For a label whose text can grow (a price, a value, a name): drawn smaller until it fits.
  bool shrink = false;
};

// The same style for a label whose text can grow.
constexpr TextStyle shrinking(TextStyle style) {
  style.shrink = true;
  return style;
}

enum class ButtonStyle { Primary, Secondary, Danger, Quiet };

// A child object covering `rect` of its parent, with nothing on it yet.
GameObject& addObject(GameObject& parent, std::string name, Rect rect);
// A filled card or strip. It takes the taps that land on it, so what lies below stays untouched.
Image& addPanel(GameObject& parent, std::string name, Rect rect, Color color, std::string sprite = {});
// A picture that lets taps through to whatever it sits on.
Image& addPicture(GameObject& parent, std::string name, Rect rect, std::string sprite, Color tint = {1, 1, 1, 1});
Text& addLabel(GameObject& parent, std::string name, Rect rect, std::string text, TextStyle style);

// Anchors every child of `parent` that is not anchored yet, where it lies now.
void anchorChildren(GameObject& parent, Anchors anchors);
// Lays a full-screen layer out for a canvas of another height: a child that covers the whole
// layer stretches with it (and its own children are laid out the same way), a child anchored
// by its builder keeps its anchors, and any other child keeps to the middle.
void anchorLayer(GameObject& layer);

// Binds a component's operation by name; an unknown name is a builder bug and throws.
void bindOperation(Button& button, Component& target, std::string_view operation);

// A label with its shadow copy painted first, just below and to the right of it.
struct ShadowedText {
  Text& text;
  Text& shadow;
};
ShadowedText addShadowedLabel(const Theme& look, GameObject& parent, const std::string& name, Rect rect,
                              TextStyle style);

struct StyledButton {
  GameObject& object;
  Image& image;
  Button& button;
  Text& label;
};
// Where a button's labels go: the button less its side padding.
Rect buttonLabelRect(const Theme& look, const GameObject& button);
StyledButton addButton(const Theme& look, GameObject& parent, const std::string& name, Rect rect, ButtonStyle style,
                       std::string text, Component& target, std::string_view operation);

}  // namespace theme
}  // namespace casesim
