/*
 * Creates the basic interface pieces, each one a child object with a rectangle and the components
 * it needs. The helpers build on each other: addObject places a child, addPanel and addLabel put
 * an image or text on it, and addButton combines a panel, a bound Button and a label. A second
 * group assigns anchors to objects already placed, so it has to run after the layout is built.
 */
#include "theme/elements.h"

#include <stdexcept>
#include <utility>

#include "platform/game_object.h"

namespace casesim::theme {

namespace {

struct ButtonLook {
  Color fill;
  TextStyle text;
};

// The styles leave shrink at false, so a button's text keeps its size. A caller whose text can
// grow makes its own label with shrinking().
ButtonLook lookOf(const Theme& look, ButtonStyle style) {
  const Palette& palette = look.palette;
  const FontSizes& font = look.font;
  switch (style) {
    case ButtonStyle::Primary:
      return {palette.accent, {font.label, palette.onAccent, TextAlign::Center, true}};
    case ButtonStyle::Danger:
      return {palette.danger, {font.label, palette.text, TextAlign::Center, true}};
    case ButtonStyle::Quiet:
      return {palette.inset, {font.body, palette.textMuted, TextAlign::Center, false}};
    case ButtonStyle::Secondary:
      // Secondary leaves the switch for the return below, which also gives every path through the
      // function a result.
      break;
  }
  return {palette.cardRaised, {font.label, palette.text, TextAlign::Center, true}};
}

constexpr Vec2 kTextShadowOffset{4, 4};

Rect offset(Rect r, Vec2 by) { return {r.x + by.x, r.y + by.y, r.w, r.h}; }

}  // namespace

GameObject& addObject(GameObject& parent, std::string name, Rect rect) {
  GameObject& o = parent.addChild(std::move(name));
  o.position = {rect.x, rect.y, 0};
  o.size = {rect.w, rect.h};
  return o;
}

Image& addPanel(GameObject& parent, std::string name, Rect rect, Color color, std::string sprite) {
  auto& image = addObject(parent, std::move(name), rect).addComponent<Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

Image& addPicture(GameObject& parent, std::string name, Rect rect, std::string sprite, Color tint) {
  // Colour and sprite change places here: addPanel takes the colour first, addPicture the sprite.
  Image& image = addPanel(parent, std::move(name), rect, tint, std::move(sprite));
  image.raycastTarget = false;
  return image;
}

Text& addLabel(GameObject& parent, std::string name, Rect rect, std::string text, TextStyle style) {
  auto& label = addObject(parent, std::move(name), rect).addComponent<Text>();
  label.text = std::move(text);
  label.fontSize = style.size;
  label.color = style.color;
  label.align = style.align;
  label.bold = style.bold;
  label.shrinkToFit = style.shrink;
  return label;
}

ShadowedText addShadowedLabel(const Theme& look, GameObject& parent, const std::string& name, Rect rect,
                              TextStyle style) {
  // Only the colour differs from the caller's style, so size, alignment and shrinking match
  // between the two copies. Both start empty, and the caller has to write the same string to each.
  // A label at (10, 20) gets its shadow at (14, 24).
  TextStyle shade = style;
  shade.color = look.palette.shadow;
  Text& shadow = addLabel(parent, name + "Shadow", offset(rect, kTextShadowOffset), "", shade);
  Text& text = addLabel(parent, name, rect, "", style);
  return {text, shadow};
}

void anchorChildren(GameObject& parent, Anchors anchors) {
  for (std::size_t i = 0; i < parent.childCount(); ++i) {
    GameObject& child = *parent.child(i);
    if (!child.getComponent<RectAnchor>()) anchor(child, anchors);
  }
}

void anchorLayer(GameObject& layer) {
  for (std::size_t i = 0; i < layer.childCount(); ++i) {
    GameObject& child = *layer.child(i);
    // Holders of components alone have no rectangle to place.
    if (child.getComponent<RectAnchor>() || (child.size.x <= 0 && child.size.y <= 0)) continue;
    // The comparison is exact. In a 1080 x 1920 layer, a child at (0, 0) of that size stretches,
    // while a card of 1000 x 1840 at (40, 40) is centred.
    const bool covers =
        child.position.x == 0 && child.position.y == 0 && child.size.x == layer.size.x && child.size.y == layer.size.y;
    anchor(child, covers ? anchors::kStretch : anchors::kCentre);
    if (covers) anchorLayer(child);
  }
}

void bindOperation(Button& button, Component& target, std::string_view operation) {
  // Checked while the scene is being built, so a misspelt name shows up at once and not at the
  // first press.
  if (!target.findOperation(operation))
    throw std::logic_error(std::string(target.classInfo().name) + " has no operation " + std::string(operation));
  button.bind(target, std::string(operation));
}

Rect buttonLabelRect(const Theme& look, const GameObject& button) {
  // With a padding of 28, a button 400 wide gives a label 344 wide starting at 28. The button's
  // size must already be set.
  return {look.padding, 0, button.size.x - 2 * look.padding, button.size.y};
}

StyledButton addButton(const Theme& look, GameObject& parent, const std::string& name, Rect rect, ButtonStyle style,
                       std::string text, Component& target, std::string_view operation) {
  const ButtonLook face = lookOf(look, style);
  Image& image = addPanel(parent, name, rect, face.fill);
  GameObject& object = image.gameObject();
  auto& button = object.addComponent<Button>();
  bindOperation(button, target, operation);
  Text& label = addLabel(object, name + "Label", buttonLabelRect(look, object), std::move(text), face.text);
  return {object, image, button, label};
}

}  // namespace casesim::theme
