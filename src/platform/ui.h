#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

enum class TextAlign : std::uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A page laid over a stream paints the scene without its backdrop, so what lies behind shows.
enum class DrawLayer : std::uint8_t { Scene, Backdrop };

// UI elements draw their object's rectangle. They do no frame work of their own.
class UIElement : public Component {
 public:
  bool receivesFrameCalls() const override { return false; }
};

// How every painter sets a label: lines of fontSize * kLineHeight, kept kTextInset from the
// rectangle's sides, wrapped at spaces.
inline constexpr float kTextInset = 8.0f;
inline constexpr float kLineHeight = 1.2f;

// The width of one line in the game's font.
float textWidth(std::string_view utf8, float fontSize, bool bold);

// A line of a label, as byte offsets into its text.
struct TextLine {
  std::size_t begin = 0;
  std::size_t end = 0;
};
// The lines a painter breaks `text` into: its own line breaks, then at spaces where the line
// would grow wider than `width`. A single word wider than that stays on its own line.
void wrapText(std::string_view text, float fontSize, bool bold, float width, std::vector<TextLine>& lines);
// How many lines a rectangle of height `height` holds at `fontSize` (at least one).
int linesHeld(float height, float fontSize);

class Text : public Cloneable<Text, UIElement> {
 public:
  bool holdsReferences() const override { return false; }
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 40.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // A label whose text can grow is drawn smaller until it fits its rectangle, down to
  // minFontSize (0: kDefaultMinScale of fontSize); past that it is cut short with an ellipsis.
  // Only the drawing changes: `text` and `fontSize` keep what was set.
  static constexpr float kDefaultMinScale = 0.6f;
  bool shrinkToFit = false;
  float minFontSize = 0.0f;

  struct Fit {
    float fontSize;
    std::string_view text;  // valid until the label or its rectangle next changes
  };
  // What is drawn in a rectangle of `size`.
  Fit fit(Vec2 size) const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  // The last fit, so an unchanged label is not measured again every frame.
  struct FitCache {
    std::string text;
    Vec2 size;
    float fontSize = 0.0f;
    float minFontSize = 0.0f;
    bool bold = false;
    bool valid = false;
    float fittedSize = 0.0f;
    std::string shortened;  // the text cut short with its ellipsis; empty when it fits whole
  };
  mutable FitCache fit_;
  void refit(Vec2 size) const;
};

class Image : public Cloneable<Image, UIElement> {
 public:
  bool holdsReferences() const override { return false; }
  std::string sprite;
  Color color{1, 1, 1, 1};
  // Taps hit only where the sprite's alpha reaches this threshold; 0 means the whole rectangle.
  float alphaHitTestMinimumThreshold = 0.0f;
  bool raycastTarget = true;
  DrawLayer layer = DrawLayer::Scene;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

// A bound operation of a component, pressed by a button.
struct ButtonBinding {
  Component* target = nullptr;
  std::string operation;
};

class Button : public Cloneable<Button, UIElement> {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  void bind(Component& target, std::string operation) { onClick.push_back({&target, std::move(operation)}); }
  // Runs the bound operations without the checks a finger is subject to.
  void press();
  // What a tap would find: empty when the button can be pressed, else the reason it cannot.
  std::string_view refusal() const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

class Slider : public Cloneable<Slider, UIElement> {
 public:
  bool holdsReferences() const override { return false; }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  // Like any slider control, the value is kept inside [min, max].
  void setMinValue(float v);
  void setMaxValue(float v);
  void setValue(float v);

  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
  Color fillColor{0.3f, 0.8f, 0.4f, 1};

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

// Where an object's rectangle sticks in its parent's, in fractions of the parent's size per
// axis: equal anchors pin it to a point (0 the top or left edge, 0.5 the centre, 1 the bottom
// or right edge); different ones stretch it between the two. The pivot is the point of the
// object's own rectangle that is placed, in the same fractions.
struct Anchors {
  Vec2 min;
  Vec2 max;
  Vec2 pivot;
};
namespace anchors {
inline constexpr Anchors kTopLeft{{0, 0}, {0, 0}, {0, 0}};
inline constexpr Anchors kTop{{0, 0}, {1, 0}, {0.5f, 0}};     // along the top edge, as wide as the parent
inline constexpr Anchors kBottom{{0, 1}, {1, 1}, {0.5f, 1}};  // along the bottom edge
inline constexpr Anchors kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
inline constexpr Anchors kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}};  // every edge at its distance from the parent's
}  // namespace anchors

// Lays its object's rectangle out from its parent's size whenever that changes (see
// applyAnchors). The object keeps the offsets it had when anchored.
class RectAnchor : public Cloneable<RectAnchor, UIElement> {
 public:
  bool holdsReferences() const override { return false; }
  Anchors anchors;
  Vec2 anchoredPosition;  // the pivot's distance from the point the anchors name
  Vec2 sizeDelta;         // the size beyond the anchors' span

  // Takes `rect`, laid out in a parent of `parentSize`, as what these anchors keep.
  void hold(Rect rect, Vec2 parentSize);
  Rect rectIn(Vec2 parentSize) const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

// Anchors `object` where it lies now in its parent.
RectAnchor& anchor(GameObject& object, Anchors anchors);
// Lays out every anchored object under `root` from its parent's size, parents first.
void applyAnchors(GameObject& root);

// Lays its children out in a grid by child index (or by cell, under a view), so a list of any length costs nothing to
// lay out: positions are computed only for the children that are looked at.
class GridLayout : public Cloneable<GridLayout, UIElement> {
 public:
  bool holdsReferences() const override { return false; }
  Vec2 cellSize{300, 400};
  Vec2 spacing{20, 20};
  Vec2 padding{20, 20};
  int columns = 3;

  Vec2 cellPosition(std::size_t index) const;
  Vec2 contentSize(std::size_t count) const;

  // Once a view filters the list, the children it hides (hidden[i] for child i) take no cell and
  // the others close up in child order. The flags sit here, one byte a child, so a view over a
  // million children is one pass over bytes; they move with their children. Unfiltered, cell i is
  // child i and no flag is read.
  void showFiltered(std::vector<std::uint8_t> hidden);
  void showAll();
  bool filtered() const { return filtered_; }
  bool hidden(std::size_t child) const { return filtered_ && child < hidden_.size() && hidden_[child] != 0; }
  // A number per child that the list's owner gives and that moves with its child, so a view reads
  // what it needs of a million children without visiting them; kUntagged where none was given.
  static constexpr std::int32_t kUntagged = -1;
  void tagChild(std::size_t child, std::int32_t tag);
  std::int32_t childTag(std::size_t child) const { return child < tags_.size() ? tags_[child] : kUntagged; }
  // The children's moves, told by the object that holds them: child i is now the one that was at
  // from[i]; one child went from one place to another; a child was added at the end (shown).
  void childrenPermuted(std::span<const std::uint32_t> from);
  void childMoved(std::size_t from, std::size_t to);
  void childAdded();
  std::size_t shownCount() const;
  // The child index in cell `cell` (below shownCount()).
  std::size_t shownChild(std::size_t cell) const;
  // The cell of child `child`; a hidden child gets the cell the next shown one has.
  std::size_t cellOf(std::size_t child) const;
  // Child indexes whose cells meet the band [top, bottom) of the grid's local y, as [first, last).
  std::pair<std::size_t, std::size_t> visibleRange(float top, float bottom, std::size_t count) const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void refresh() const;

  bool filtered_ = false;
  std::vector<std::uint8_t> hidden_;  // per child index, while filtered
  std::vector<std::int32_t> tags_;    // per child index, once any is given
  mutable bool stale_ = true;
  mutable std::vector<std::uint32_t> shown_;   // child index per cell
  mutable std::vector<std::uint32_t> cellOf_;  // cell per child index
};

// A viewport that clips its content and lets the pointer drag it along its axes.
class ScrollView : public Cloneable<ScrollView, UIElement> {
 public:
  GameObject* content = nullptr;
  bool horizontal = false;
  bool vertical = true;

  Vec2 contentPosition() const;
  void setContentPosition(Vec2 position);
  // Moves the content by a drag, kept inside the range where it still covers the viewport.
  void scrollBy(Vec2 delta);
  Vec2 contentExtent() const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
