/*
 * Measures, wraps and shrinks label text, and holds the behaviour of buttons, sliders, anchored
 * rectangles, grids and scroll views. For a label, Text::fit answers from a cache, and refit runs
 * trial sizes through wrapText, which in turn rests on textWidth and the font's advance tables.
 * Layout runs from parent to child: applyAnchors writes a child's size before it visits that
 * child's own children. In a grid, changes to the children or to the filter only mark the cell
 * maps stale, and the next filtered lookup rebuilds them. A scroll view takes its range from the
 * grid's shown children when its content has a grid.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.h"
#include "platform/font_metrics.h"
#include "platform/game_object.h"

namespace casesim {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Steps of the search for the largest size that fits; the last is within 0.5 % of it.
constexpr int kFitSteps = 8;

// The next code point of `s` from `i`, moving `i` past it; a broken sequence reads as one
// unknown character per byte.
char32_t nextCodepoint(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // Covers a stray continuation byte as lead and a sequence cut off by the end of the string, so
  // the loop below can read its bytes unchecked.
  if (extra == 0 || i + static_cast<std::size_t>(extra) > s.size()) return 0xFFFD;
  // The shift leaves the lead byte's payload bits: five for a two-byte sequence, four for three,
  // three for four. E2 80 A6 gives 2, then 0x80, then 0x2026.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i]);
    // The byte that breaks the sequence is not consumed, so it is read next as a lead: E2 41 gives
    // 0xFFFD and then 'A'.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
    ++i;
  }
  return c;
}

std::uint16_t advanceOf(const font::Face& face, char32_t c) {
  const font::Advance* end = face.advances + face.count;
  // The search needs the face's table sorted by code point. It finds the first entry not below c,
  // which may belong to another character, hence the equality test before its units are used.
  const font::Advance* at =
      std::lower_bound(face.advances, end, c, [](const font::Advance& a, char32_t v) { return a.codepoint < v; });
  return at != end && at->codepoint == c ? at->units : face.fallback;
}

// Checks height by the number of lines and then width line by line, because wrapText leaves a word
// that is too wide on its own line. The wrapped lines stay in `lines` even when the answer is
// false, and refit uses them after its last failure.
bool linesFit(std::string_view text, float size, bool bold, Vec2 box, std::vector<TextLine>& lines) {
  const float width = std::max(1.0f, box.x - 2 * kTextInset);
  wrapText(text, size, bold, width, lines);
  if (static_cast<int>(lines.size()) > linesHeld(box.y, size)) return false;
  return std::all_of(lines.begin(), lines.end(), [&](const TextLine& l) {
    return textWidth(text.substr(l.begin, l.end - l.begin), size, bold) <= width;
  });
}

// The longest start of `line` that fits `width` with the ellipsis after it, cut between code points.
std::size_t cutToFit(std::string_view line, float size, bool bold, float width) {
  // Negative when the ellipsis alone is wider than the line; the first character then breaks the
  // loop and only the ellipsis is drawn.
  const float room = width - textWidth(kEllipsis, size, bold);
  float used = 0.0f;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    nextCodepoint(line, i);
    // Adding up single characters matches the width of the whole piece because textWidth sums
    // advances and has no kerning.
    used += textWidth(line.substr(start, i - start), size, bold);
    if (used > room) break;
    kept = i;
  }
  while (kept > 0 && line[kept - 1] == ' ') --kept;
  return kept;
}

}  // namespace

float textWidth(std::string_view utf8, float fontSize, bool bold) {
  const font::Face& face = bold ? font::bold() : font::regular();
  std::uint32_t units = 0;
  // Units are added as integers and scaled once, so the width grows in proportion to the font
  // size: 1500 units at size 40, with 1000 units per em, make 60.
  for (std::size_t i = 0; i < utf8.size();) units += advanceOf(face, nextCodepoint(utf8, i));
  return static_cast<float>(units) * fontSize / static_cast<float>(face.unitsPerEm);
}

// Works in byte offsets and always yields at least one line, {0, 0} for empty text; refit indexes
// the result on that ground. An empty paragraph keeps its line: "a\n\nb" gives {0, 1}, {2, 2}, {3,
// 4}.
void wrapText(std::string_view text, float fontSize, bool bold, float width, std::vector<TextLine>& lines) {
  lines.clear();
  std::size_t last = text.size();
  // Trailing line breaks add no lines, as long as one line is left.
  while (last > 0 && text[last - 1] == '\n') --last;
  std::size_t paragraph = 0;
  for (;;) {
    const std::size_t paragraphEnd = std::min(text.find('\n', paragraph), last);
    std::size_t lineBegin = paragraph;
    std::size_t lineEnd = paragraph;
    // The bound is inclusive so that an empty paragraph still passes through once. After the last
    // word, `word` lands beyond paragraphEnd and the loop stops.
    for (std::size_t word = paragraph; word <= paragraphEnd;) {
      const std::size_t wordEnd = std::min(text.find(' ', word), paragraphEnd);
      // The first condition accepts a line's first word whatever its width, so no empty line comes
      // before a long word. With room for only two letters, "ab cd" breaks into {0, 2} and {3, 5};
      // the space at 2 belongs to neither line.
      if (lineEnd > lineBegin && textWidth(text.substr(lineBegin, wordEnd - lineBegin), fontSize, bold) > width) {
        lines.push_back({lineBegin, lineEnd});
        lineBegin = word;
      }
      lineEnd = wordEnd;
      word = wordEnd + 1;
    }
    lines.push_back({lineBegin, lineEnd});
    if (paragraphEnd >= last) break;
    paragraph = paragraphEnd + 1;
  }
}

int linesHeld(float height, float fontSize) {
  // A hair of room for rounding: a rectangle exactly two lines high holds two.
  return std::max(1, static_cast<int>(std::floor(height / (fontSize * kLineHeight) + 0.001f)));
}

Text::Fit Text::fit(Vec2 size) const {
  if (!shrinkToFit) return {fontSize, text};
  const FitCache& c = fit_;
  // The label's fields are public and change without notice, so each input of the fit is compared
  // here. A new field that affects wrapping or size must join this test and be stored in refit.
  if (!c.valid || c.size.x != size.x || c.size.y != size.y || c.fontSize != fontSize || c.minFontSize != minFontSize ||
      c.bold != bold || c.text != text)
    refit(size);
  return {fit_.fittedSize, fit_.shortened.empty() ? std::string_view(text) : std::string_view(fit_.shortened)};
}

void Text::refit(Vec2 size) const {
  FitCache& c = fit_;
  c.text = text;
  c.size = size;
  c.fontSize = fontSize;
  c.minFontSize = minFontSize;
  c.bold = bold;
  c.valid = true;
  c.shortened.clear();
  std::vector<TextLine> lines;
  // The minimum never exceeds fontSize, so fitting cannot enlarge a label. With fontSize 40 and no
  // minimum set, it is 24.
  const float smallest = std::min(fontSize, minFontSize > 0 ? minFontSize : fontSize * kDefaultMinScale);
  if (linesFit(text, fontSize, bold, size, lines)) {
    c.fittedSize = fontSize;
    return;
  }
  if (linesFit(text, smallest, bold, size, lines)) {
    float fits = smallest;
    float fails = fontSize;
    // `fits` holds a size that passed and `fails` one that did not, so the result is a tested
    // size. Between 24 and 40, eight halvings leave a gap of 0.0625.
    for (int step = 0; step < kFitSteps; ++step) {
      const float mid = (fits + fails) / 2;
      (linesFit(text, mid, bold, size, lines) ? fits : fails) = mid;
    }
    c.fittedSize = fits;
    return;
  }
  // Even the smallest size is too large: the lines the rectangle holds, the last cut short.
  c.fittedSize = smallest;
  // `lines` still holds the wrap at the smallest size, from the failed test above. Both counts are
  // at least one, so held - 1 is a valid index.
  const std::size_t held = std::min(lines.size(), static_cast<std::size_t>(linesHeld(size.y, smallest)));
  const TextLine last = lines[held - 1];
  const float width = std::max(1.0f, size.x - 2 * kTextInset);
  const std::size_t kept =
      cutToFit(std::string_view(text).substr(last.begin, last.end - last.begin), smallest, bold, width);
  // `kept` counts from the start of the last line, so its offset is added: a line starting at byte
  // 30 with 12 kept leaves the first 42 bytes. The ellipsis makes `shortened` non-empty, which is
  // how fit() knows to use it.
  c.shortened.assign(text, 0, last.begin + kept);
  c.shortened += kEllipsis;
}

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

// Bindings run in order; one without a live target is skipped, and an unknown operation is logged
// without stopping the rest. The loop walks onClick itself, so an operation must not add or remove
// this button's bindings while it runs.
void Button::press() {
  for (const ButtonBinding& b : onClick) {
    if (!b.target || b.target->destroyed()) continue;
    if (const Operation* op = b.target->findOperation(b.operation))
      op->invoke(*b.target);
    else
      engine().log().write("Button '" + gameObject().name + "': no operation " + b.operation);
  }
}

// Gives the first reason that applies, an inactive object before the button's own flags. The views
// point at string literals, so they stay valid.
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

// std::clamp needs its lower bound not above its upper one, so a minimum raised past the maximum
// serves as both: with 0 to 1 and value 0.5, a minimum of 5 moves the value to 5. setMaxValue
// mirrors this.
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
  // NaN would pass through std::clamp unchanged, since its comparisons are all false, so it is
  // turned into the lower bound.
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

namespace {

float spanOf(float parent, float min, float max) { return parent * (max - min); }

}  // namespace

// The inverse of rectIn for the same parent size. With x anchors 0 to 1 and pivot 0.5, a rectangle
// at 100, 800 wide in a parent of 1000, gives sizeDelta -200 and anchoredPosition 0.
void RectAnchor::hold(Rect rect, Vec2 parentSize) {
  const Vec2 span{spanOf(parentSize.x, anchors.min.x, anchors.max.x),
                  spanOf(parentSize.y, anchors.min.y, anchors.max.y)};
  sizeDelta = {rect.w - span.x, rect.h - span.y};
  const Vec2 reference{parentSize.x * anchors.min.x + span.x * anchors.pivot.x,
                       parentSize.y * anchors.min.y + span.y * anchors.pivot.y};
  anchoredPosition = {rect.x + rect.w * anchors.pivot.x - reference.x, rect.y + rect.h * anchors.pivot.y - reference.y};
}

// Continuing the example in hold(), a parent widened to 1200 gives width 1000 and the pivot at
// 600, so x is 100 again and both margins stay 100.
Rect RectAnchor::rectIn(Vec2 parentSize) const {
  const Vec2 span{spanOf(parentSize.x, anchors.min.x, anchors.max.x),
                  spanOf(parentSize.y, anchors.min.y, anchors.max.y)};
  const Vec2 size{span.x + sizeDelta.x, span.y + sizeDelta.y};
  const Vec2 pivotAt{parentSize.x * anchors.min.x + span.x * anchors.pivot.x + anchoredPosition.x,
                     parentSize.y * anchors.min.y + span.y * anchors.pivot.y + anchoredPosition.y};
  return {pivotAt.x - size.x * anchors.pivot.x, pivotAt.y - size.y * anchors.pivot.y, size.x, size.y};
}

const ClassInfo& RectAnchor::classInfo() const {
  static const ClassInfo info{"RectAnchor", {}};
  return info;
}
void RectAnchor::visitFields(FieldVisitor&) {}

RectAnchor& anchor(GameObject& object, Anchors anchors) {
  RectAnchor* held = object.getComponent<RectAnchor>();
  if (!held) held = &object.addComponent<RectAnchor>();
  // Set before hold(), which reads them. The object's rectangle and its parent's size must already
  // be final, as the offsets are taken from them now; an object without a parent is measured
  // against its own size.
  held->anchors = anchors;
  const Vec2 parentSize = object.parent() ? object.parent()->size : object.size;
  held->hold({object.position.x, object.position.y, object.size.x, object.size.y}, parentSize);
  return *held;
}

// The root's own rectangle is left alone. Children without an anchor keep theirs but are still
// descended into, as anchored objects may lie below them.
void applyAnchors(GameObject& root) {
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    GameObject& child = *root.child(i);
    if (const auto* a = child.getComponent<RectAnchor>()) {
      const Rect r = a->rectIn(root.size);
      child.position.x = r.x;
      child.position.y = r.y;
      child.size = {r.w, r.h};
    }
    // Deferred parts are made as copies of their prototype, laid out as it is; laying them out
    // here would make every card of a list.
    if (!child.childrenDeferred()) applyAnchors(child);
  }
}

// With the default sizes and three columns, index 4 is column 1, row 1, at (340, 440). A column
// count below one is treated as one, which avoids dividing by zero.
Vec2 GridLayout::cellPosition(std::size_t index) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  const float col = static_cast<float>(index % cols);
  const float row = static_cast<float>(index / cols);
  return {padding.x + col * (cellSize.x + spacing.x), padding.y + row * (cellSize.y + spacing.y)};
}

Vec2 GridLayout::contentSize(std::size_t count) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  // Rounds up so that a part-filled row counts whole: 7 cells in 3 columns make 3 rows, 1280 high
  // with the defaults. No rows is a case of its own below because rows - 1 would wrap around.
  const std::size_t rows = (count + cols - 1) / cols;
  const float w = 2 * padding.x + static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
  const float h =
      rows == 0 ? 2 * padding.y
                : 2 * padding.y + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  return {w, h};
}

// Ignores the filter, so under a view `count` should be shownCount() and the results are cells to
// pass to shownChild().
std::pair<std::size_t, std::size_t> GridLayout::visibleRange(float top, float bottom, std::size_t count) const {
  const std::size_t cols = static_cast<std::size_t>(std::max(1, columns));
  const float pitch = cellSize.y + spacing.y;
  if (count == 0 || !(pitch > 0) || !(bottom > top)) return {0, 0};
  // Row r spans [padding + r * pitch, padding + r * pitch + cellSize.y); it meets the band when it
  // starts before `bottom` and ends after `top`. A row starting exactly at `bottom` is not seen.
  const float rows = static_cast<float>((count + cols - 1) / cols);
  // With the defaults, a band from 500 to 1000 over 30 cells gives rows 1 up to 3, cells [3, 9).
  // Clamping happens while the values are floats, since converting a negative or too large float
  // to an unsigned integer is undefined.
  const float firstRow = std::clamp(std::floor((top - padding.y - cellSize.y) / pitch) + 1, 0.0f, rows);
  const float endRow = std::clamp(std::ceil((bottom - padding.y) / pitch), 0.0f, rows);
  if (!(firstRow < endRow)) return {0, 0};
  const std::size_t first = static_cast<std::size_t>(firstRow) * cols;
  const std::size_t last = static_cast<std::size_t>(endRow) * cols;
  return {std::min(first, count), std::min(last, count)};
}

// Expects one flag per child: childAdded appends to the list, and a permutation drops it if the
// sizes differ. Children beyond a shorter list count as shown. The stale mark is needed because a
// new filter leaves the child count, refresh's other test, unchanged.
void GridLayout::showFiltered(std::vector<std::uint8_t> hidden) {
  filtered_ = true;
  hidden_ = std::move(hidden);
  stale_ = true;
}

void GridLayout::showAll() {
  filtered_ = false;
  hidden_.clear();
  stale_ = true;
}

void GridLayout::tagChild(std::size_t child, std::int32_t tag) {
  const std::size_t n = gameObject().childCount();
  if (child >= n) return;
  // The first tag brings the list to one entry per child, so later moves keep it in step; until
  // then it stays empty and costs nothing.
  tags_.resize(n, kUntagged);
  tags_[child] = tag;
}

namespace {

// Per-child values put into the children's new order; a list that lost step with its children
// (never, while every move is told) is dropped rather than read wrong.
template <class T>
void permuteBeside(std::vector<T>& values, std::span<const std::uint32_t> from) {
  if (values.size() != from.size()) {
    values.clear();
    return;
  }
  std::vector<T> next;
  next.reserve(from.size());
  // Reads from the old list while filling a new one, as writing in place would overwrite values
  // still needed. From {2, 0, 1}, a b c becomes c a b.
  for (std::uint32_t i : from) next.push_back(values[i]);
  values = std::move(next);
}

template <class T>
void moveBeside(std::vector<T>& values, std::size_t from, std::size_t to) {
  if (from >= values.size() || to >= values.size()) return;
  const auto at = [&](std::size_t i) { return values.begin() + static_cast<std::ptrdiff_t>(i); };
  // Rotating only the stretch between the two places shifts the others by one: moving 1 to 3 turns
  // a b c d into a c d b, and moving 3 to 1 gives a d b c.
  if (from < to)
    std::rotate(at(from), at(from) + 1, at(to) + 1);
  else if (to < from)
    std::rotate(at(to), at(from), at(from) + 1);
}

}  // namespace

void GridLayout::childrenPermuted(std::span<const std::uint32_t> from) {
  stale_ = true;
  permuteBeside(hidden_, from);
  permuteBeside(tags_, from);
}

void GridLayout::childMoved(std::size_t from, std::size_t to) {
  stale_ = true;
  moveBeside(hidden_, from, to);
  moveBeside(tags_, from, to);
}

void GridLayout::childAdded() {
  stale_ = true;
  if (filtered_) hidden_.push_back(0);
  if (!tags_.empty()) tags_.push_back(kUntagged);
}

// Rebuilt only after the children or the view changed, in one pass over the flags; written
// without a branch on them, so the pass runs at the speed of memory.
void GridLayout::refresh() const {
  const std::size_t n = gameObject().childCount();
  // The size test also catches a child count that changed without the grid being told.
  if (!stale_ && cellOf_.size() == n) return;
  shown_.resize(n);
  cellOf_.resize(n);
  std::size_t cells = 0;
  // Each child is written at the next free cell, but only a shown one advances it, so the next
  // child overwrites a hidden one. Flags {0, 1, 0} give cellOf_ {0, 1, 1} and shown_ {0, 2} once
  // the tail is trimmed. `cells` never passes i, so the writes stay in bounds.
  for (std::size_t i = 0; i < n; ++i) {
    cellOf_[i] = static_cast<std::uint32_t>(cells);
    shown_[cells] = static_cast<std::uint32_t>(i);
    cells += i < hidden_.size() && hidden_[i] != 0 ? 0 : 1;
  }
  shown_.resize(cells);
  stale_ = false;
}

std::size_t GridLayout::shownCount() const {
  if (!filtered_) return gameObject().childCount();
  refresh();
  return shown_.size();
}

std::size_t GridLayout::shownChild(std::size_t cell) const {
  if (!filtered_) return cell;
  refresh();
  // The cell is not checked, so it must be below shownCount().
  return shown_[cell];
}

std::size_t GridLayout::cellOf(std::size_t child) const {
  if (!filtered_) return child;
  refresh();
  return child < cellOf_.size() ? cellOf_[child] : shown_.size();
}

const ClassInfo& GridLayout::classInfo() const {
  static const ClassInfo info{"GridLayout", {}};
  return info;
}
void GridLayout::visitFields(FieldVisitor& v) { field(v, "columns", columns); }

Vec2 ScrollView::contentPosition() const { return content ? Vec2{content->position.x, content->position.y} : Vec2{}; }

// Sets the position as given, without the limits scrollBy applies.
void ScrollView::setContentPosition(Vec2 p) {
  if (!content) return;
  content->position.x = p.x;
  content->position.y = p.y;
}

Vec2 ScrollView::contentExtent() const {
  if (!content) return {};
  // Counting only shown children makes the scroll range shrink with a filter.
  if (const auto* grid = content->getComponent<GridLayout>()) return grid->contentSize(grid->shownCount());
  return content->size;
}

void ScrollView::scrollBy(Vec2 delta) {
  if (!content) return;
  // Content positions run from 0 down to view minus extent: a view 800 high over 1280 allows -480
  // to 0, so a drag of -200 from -400 stops at -480. Content smaller than the view is pinned at 0.
  // The extent is read afresh, so a zero delta pulls content back into range after its list
  // shrank.
  const Vec2 extent = contentExtent();
  const Vec2 view = gameObject().size;
  if (horizontal)
    content->position.x = std::clamp(content->position.x + delta.x, std::min(0.0f, view.x - extent.x), 0.0f);
  if (vertical)
    content->position.y = std::clamp(content->position.y + delta.y, std::min(0.0f, view.y - extent.y), 0.0f);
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
