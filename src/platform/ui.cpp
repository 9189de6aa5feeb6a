#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace casesim {

const ClassInfo& Text::classInfo() const {
  static const ClassInfo info{"Text", {}};
  return info;
}
void Text::visitFields(FieldVisitor& v) {
  field(v, "text", text);
  field(v, "color", color);
  field(v, "fontSize", fontSize);
}

const ClassInfo& Image::classInfo() const {
  static const ClassInfo info{"Image", {}};
  return info;
}
void Image::visitFields(FieldVisitor& v) {
  field(v, "sprite", sprite);
  field(v, "color", color);
  field(v, "enabled", enabled);
  field(v, "alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
}

void Button::press() {
  for (const ButtonBinding& b : onClick) {
    if (!b.target || b.target->destroyed()) continue;
    if (const Operation* op = b.target->classInfo().findOperation(b.operation)) op->invoke(*b.target);
    else engine().log().write("Button '" + gameObject().name + "': no operation " + b.operation);
  }
}

std::string_view Button::refusal() const {
  if (!gameObject().activeInHierarchy()) return "inactive";
  if (!enabled) return "disabled";
  if (!interactable) return "not interactable";
  return {};
}

const ClassInfo& Button::classInfo() const {
  static const ClassInfo info{"Button", {}};
  return info;
}
void Button::visitFields(FieldVisitor& v) {
  field(v, "interactable", interactable);
  field(v, "enabled", enabled);
  v.array("onClick", onClick.size());
  for (std::size_t i = 0; i < onClick.size(); ++i) v.visit(FieldId{"onClick", static_cast<int>(i)}, onClick[i].target);
}

void Slider::setMinValue(float v) {
  min_ = v;
  value_ = std::clamp(value_, min_, std::max(min_, max_));
}
void Slider::setMaxValue(float v) {
  max_ = v;
  value_ = std::clamp(value_, std::min(min_, max_), max_);
}
void Slider::setValue(float v) {
  const float lo = std::min(min_, max_);
  const float hi = std::max(min_, max_);
  value_ = std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

const ClassInfo& Slider::classInfo() const {
  static const ClassInfo info{"Slider", {}};
  return info;
}
void Slider::visitFields(FieldVisitor& v) {
  field(v, "minValue", min_);
  field(v, "maxValue", max_);
  field(v, "value", value_);
}

Vec2 GridLayout::cellPosition(std::size_t index) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  const float col = static_cast<float>(index % cols);
  const float row = static_cast<float>(index / cols);
  return {padding.x + col * (cellSize.x + spacing.x), padding.y + row * (cellSize.y + spacing.y)};
}

Vec2 GridLayout::contentSize(std::size_t count) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  const std::size_t rows = (count + cols - 1) / cols;
  const float w = 2 * padding.x + static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
  const float h = rows == 0 ? 2 * padding.y
                            : 2 * padding.y + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  return {w, h};
}

std::pair<std::size_t, std::size_t> GridLayout::visibleRange(float top, float bottom, std::size_t count) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  const float pitch = cellSize.y + spacing.y;
  if (count == 0 || !(pitch > 0) || !(bottom > top)) return {0, 0};
  // Row r spans [padding + r * pitch, padding + r * pitch + cellSize.y); it meets the band when it
  // starts before `bottom` and ends after `top`. A row starting exactly at `bottom` is not seen.
  const float rows = static_cast<float>((count + cols - 1) / cols);
  const float firstRow = std::clamp(std::floor((top - padding.y - cellSize.y) / pitch) + 1, 0.0f, rows);
  const float endRow = std::clamp(std::ceil((bottom - padding.y) / pitch), 0.0f, rows);
  if (!(firstRow < endRow)) return {0, 0};
  const std::size_t first = static_cast<std::size_t>(firstRow) * cols;
  const std::size_t last = static_cast<std::size_t>(endRow) * cols;
  return {std::min(first, count), std::min(last, count)};
}

const ClassInfo& GridLayout::classInfo() const {
  static const ClassInfo info{"GridLayout", {}};
  return info;
}
void GridLayout::visitFields(FieldVisitor& v) { field(v, "columns", columns); }

Vec2 ScrollView::contentPosition() const {
  return content ? Vec2{content->position.x, content->position.y} : Vec2{};
}

void ScrollView::setContentPosition(Vec2 p) {
  if (!content) return;
  content->position.x = p.x;
  content->position.y = p.y;
}

Vec2 ScrollView::contentExtent() const {
  if (!content) return {};
  if (const auto* grid = content->getComponent<GridLayout>()) return grid->contentSize(content->childCount());
  return content->size;
}

void ScrollView::scrollBy(Vec2 delta) {
  if (!content) return;
  const Vec2 extent = contentExtent();
  const Vec2 view = gameObject().size;
  if (horizontal) content->position.x = std::clamp(content->position.x + delta.x, std::min(0.0f, view.x - extent.x), 0.0f);
  if (vertical) content->position.y = std::clamp(content->position.y + delta.y, std::min(0.0f, view.y - extent.y), 0.0f);
}

const ClassInfo& ScrollView::classInfo() const {
  static const ClassInfo info{"ScrollView", {}};
  return info;
}
void ScrollView::visitFields(FieldVisitor& v) {
  field(v, "content", content);
  field(v, "horizontal", horizontal);
  field(v, "vertical", vertical);
}

}  // namespace casesim
