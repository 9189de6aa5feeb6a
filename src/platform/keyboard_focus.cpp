/*
 * Works out which buttons and cards the keyboard can reach from what is drawn, and moves, presses
 * and marks a focus among them. The stops are rebuilt from a draw list on each use and the focus
 * is matched by object address, so a focused object that is no longer drawn is simply not found.
 * sceneChanging() keeps the focus's name before a scene goes, and follow() then picks it up in the
 * new one, also moving the focus into a dialog and back to its opener. None of this following
 * happens until a key has been handled or a press has landed.
 */
#include "platform/keyboard_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// Buttons whose tops lie within this of each other read as one row, left to right.
constexpr float kRowBand = 40.0f;
// The ring stands this far outside the button, so it never hides the button's own edge.
constexpr float kRingOutset = 10.0f;
// Kept between a scrolled-in button and its viewport's edge.
constexpr float kScrollMargin = 16.0f;
constexpr Color kRingColor{1, 1, 1, 1};
constexpr Color kRingEdge{0.02f, 0.03f, 0.06f, 1};

// The search starts at the object itself, so a label or icon drawn inside a button leads to that
// button.
Button* nearestButton(const GameObject* o) {
  for (; o; o = o->parent())
    if (auto* b = o->getComponent<Button>()) return b;
  return nullptr;
}

bool readsBefore(const FocusTarget& a, const FocusTarget& b) {
  // Fixed bands, not the distance between two tops, keep the order consistent across any three
  // buttons, which the sort needs. Tops at 45 and 75 both fall in band 1, so x decides.
  const float rowA = std::floor(a.rect.y / kRowBand), rowB = std::floor(b.rect.y / kRowBand);
  if (rowA != rowB) return rowA < rowB;
  return a.rect.x < b.rect.x;
}

// How far the content must move for `rect` to lie inside `view` along one axis.
float intoView(float at, float size, float viewAt, float viewSize) {
  // For a view from 100 to 500, a button at 60 needs +56 and lands at 116. One at 480 of size 50
  // needs -46 and ends at 484. If it is too big to fit, the larger of the two moves wins, which
  // brings its start into view rather than its end.
  if (at < viewAt) return viewAt - at + kScrollMargin;
  if (at + size > viewAt + viewSize)
    return std::max(viewAt - at + kScrollMargin, viewAt + viewSize - at - size - kScrollMargin);
  return 0.0f;
}

void scrollIntoView(const FocusTarget& target) {
  // A clip without width means the item is not clipped, so there is no viewport to scroll.
  if (target.clip.w <= 0) return;
  for (const GameObject* o = target.object; o; o = o->parent())
    if (auto* view = o->getComponent<ScrollView>()) {
      const Vec2 delta{view->horizontal ? intoView(target.rect.x, target.rect.w, target.clip.x, target.clip.w) : 0.0f,
                       view->vertical ? intoView(target.rect.y, target.rect.h, target.clip.y, target.clip.h) : 0.0f};
      if (delta.x != 0 || delta.y != 0) view->scrollBy(delta);
      // Only the nearest scroll view is moved, since the target's clip is measured against one
      // viewport.
      return;
    }
}

}  // namespace

// True for a single button sitting on a scroll view whose content is a grid. Such a button takes
// presses for a whole list, so the keyboard stops at the cards instead of at it.
bool standsForCards(const Button& button) {
  const ScrollView* view = button.gameObject().getComponent<ScrollView>();
  return view && view->content && view->content->getComponent<GridLayout>();
}

namespace {

bool endsWith(const std::string& name, std::string_view tail) {
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool isKeyName(std::string_view name) {
  static constexpr std::string_view kNamed[] = {"Tab",       "Shift+Tab", "Enter",     "Space",     "Escape",
                                                "Backspace", "Delete",    "Home",      "End",       "PageUp",
                                                "PageDown",  "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight"};
  // Single characters count only as capital letters or digits; a lower-case letter is no key name.
  if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
  return std::find(std::begin(kNamed), std::end(kNamed), name) != std::end(kNamed);
}

// An unclipped image that takes clicks and reaches all four canvas edges blocks everything drawn
// before it. The object is tested for null first because its components are read next.
bool coversCanvas(const DrawItem& item, Vec2 canvas) {
  if (item.kind != DrawItem::Kind::Image || item.clip.w > 0 || !item.object) return false;
  const Image* image = item.object->getComponent<Image>();
  return image && image->raycastTarget && item.rect.x <= 0 && item.rect.y <= 0 &&
         item.rect.x + item.rect.w >= canvas.x && item.rect.y + item.rect.h >= canvas.y;
}

// Later items lie on top, so the last cover wins and whatever comes before it is out of reach.
// Without a cover the whole list is reachable from 0.
std::size_t reachableFrom(const DrawList& list) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.items.size(); ++i)
    if (coversCanvas(list.items[i], list.canvas)) start = i;
  return start;
}

const GameObject* dialogOf(const DrawList& list) {
  const std::size_t start = reachableFrom(list);
  // One cover alone is just the screen's background; a dialog needs a second above it. Covers at
  // items 0 and 40 give the object of item 40, while a lone cover gives null.
  for (std::size_t i = 0; i < start; ++i)
    if (coversCanvas(list.items[i], list.canvas)) return list.items[start].object;
  return nullptr;
}

Rect dialogBounds(const DrawList& list) {
  if (!dialogOf(list)) return {};
  // The box starts inside out so that the first image sets its edges. If no image follows the
  // cover it stays that way, and an empty rect is returned.
  float left = list.canvas.x, top = list.canvas.y, right = 0, bottom = 0;
  for (std::size_t i = reachableFrom(list) + 1; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind != DrawItem::Kind::Image || item.rect.w <= 0 || item.rect.h <= 0) continue;
    left = std::min(left, item.rect.x);
    top = std::min(top, item.rect.y);
    right = std::max(right, item.rect.x + item.rect.w);
    bottom = std::max(bottom, item.rect.y + item.rect.h);
  }
  return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
}

const GameObject* cardOfListButton(const Button& button, const GameObject* part) {
  const ScrollView* view = button.gameObject().getComponent<ScrollView>();
  if (!standsForCards(button)) return nullptr;
  // Climbs from the drawn part to the direct child of the list's content, which is the card. A
  // part outside the content, such as the panel, reaches the button first and yields null.
  for (const GameObject* o = part; o && o != &button.gameObject(); o = o->parent())
    if (o->parent() == view->content) return o;
  return nullptr;
}

std::vector<FocusTarget> focusTargets(const DrawList& list) {
  std::vector<FocusTarget> targets;
  const std::size_t start = reachableFrom(list);
  for (std::size_t i = start; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    // A cover is skipped even if a button sits on it or above it in the tree, so the backdrop is
    // no stop.
    if (coversCanvas(item, list.canvas)) continue;
    Button* button = nearestButton(item.object);
    if (!button) continue;
    const bool forCards = standsForCards(*button);
    const GameObject* card = forCards ? cardOfListButton(*button, item.object) : nullptr;
    // The list's own panel is no stop: its cards are.
    if (forCards && !card) continue;
    const GameObject* object = card ? card : &button->gameObject();
    const bool known =
        std::any_of(targets.begin(), targets.end(), [&](const FocusTarget& t) { return t.object == object; });
    // A button is usually drawn as several items, and the first one drawn supplies the clip that
    // is kept.
    if (known) continue;
    targets.push_back({button, object, object->canvasRect(), item.clip});
  }
  // Stable, so targets in the same band with the same x keep their draw order.
  std::stable_sort(targets.begin(), targets.end(), readsBefore);
  return targets;
}

void KeyboardFocus::handleKeys(Engine& engine, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    // Any key counts as keyboard use, even one without an action below.
    inUse_ = true;
    if (key == "Tab")
      move(engine, 1);
    else if (key == "Shift+Tab")
      move(engine, -1);
    else if (key == "Enter" || key == "Space")
      press(engine, focused_);
    else if (key == "Escape")
      cancel(engine);
  }
}

void KeyboardFocus::move(Engine& engine, int step) {
  const std::vector<FocusTarget> targets = focusTargets(engine.drawList());
  if (targets.empty()) {
    focused_ = nullptr;
    return;
  }
  const auto n = static_cast<long>(targets.size());
  const auto at =
      std::find_if(targets.begin(), targets.end(), [&](const FocusTarget& t) { return t.object == focused_; });
  // Used when nothing is focused or the focus is no longer among the stops: Tab then begins at the
  // first stop and Shift+Tab at the last.
  long next = step > 0 ? 0 : n - 1;
  // Adding n keeps the remainder from going negative: with 5 stops, -1 from 0 gives 4, and +1 from
  // 4 gives 0.
  if (at != targets.end()) next = ((at - targets.begin()) + step + n) % n;
  const FocusTarget& target = targets[static_cast<std::size_t>(next)];
  focused_ = target.object;
  scrollIntoView(target);
}

// The object is only compared with the current stops, so one that is covered or no longer drawn
// returns false. True means it was reached, even if the button refused the press.
bool KeyboardFocus::press(Engine& engine, const GameObject* object) {
  if (!object) return false;
  for (const FocusTarget& target : focusTargets(engine.drawList()))
    if (target.object == object) {
      focused_ = object;
      inUse_ = true;
      pressTarget(engine, target);
      return true;
    }
  return false;
}

void KeyboardFocus::pressTarget(Engine& engine, const FocusTarget& target) {
  // The refusal is read before the press, which may change the answer. A refused press is still
  // noted with the engine, but the button's action does not run.
  const bool refused = !target.button->refusal().empty();
  engine.notePress(*target.button, refused);
  if (!refused) target.button->press();
}

void KeyboardFocus::cancel(Engine& engine) {
  const std::vector<FocusTarget> targets = focusTargets(engine.drawList());
  // Searched from the end of the reading order, so the last matching button wins. The focus itself
  // is left where it was.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (endsWith(it->object->name, "Close") || endsWith(it->object->name, "Cancel")) {
      pressTarget(engine, *it);
      return;
    }
  // A dialog with a single way out (the reveal) is left by it.
  if (targets.size() == 1 && dialogOf(engine.drawList())) pressTarget(engine, targets.front());
}

// Tells whether a further step in this direction would wrap around. Without a focus or any stops
// there is no end to be at.
bool KeyboardFocus::atEnd(const DrawList& list, int step) const {
  if (!focused_) return false;
  const std::vector<FocusTarget> targets = focusTargets(list);
  if (targets.empty()) return false;
  const FocusTarget& end = step > 0 ? targets.back() : targets.front();
  return end.object == focused_;
}

void KeyboardFocus::sceneChanging() {
  // The name is copied while the old object still exists, so this must run before the scene is
  // torn down. The pointers are dropped because they would dangle afterwards.
  carried_ = inUse_ && focused_ ? focused_->name : std::string();
  focused_ = dialog_ = opener_ = nullptr;
}

void KeyboardFocus::follow(const DrawList& list) {
  if (!inUse_) return;
  const GameObject* dialog = dialogOf(list);
  // Nothing to follow: the same dialog (or none) with its focus, and no scene just loaded.
  if (dialog == dialog_ && carried_.empty() && (focused_ || !dialog)) return;
  const std::vector<FocusTarget> targets = focusTargets(list);
  const GameObject* first = targets.empty() ? nullptr : targets.front().object;
  const auto find = [&](auto accept) -> const GameObject* {
    const auto at = std::find_if(targets.begin(), targets.end(), accept);
    return at == targets.end() ? nullptr : at->object;
  };
  if (!carried_.empty()) {
    // The new scene has different objects, so the name is the only link. With no match the first
    // stop takes the focus.
    const GameObject* same = find([&](const FocusTarget& t) { return t.object->name == carried_; });
    focused_ = same ? same : first;
    carried_.clear();
  } else if (dialog && dialog != dialog_) {
    // Remembered only when coming from no dialog. One dialog replacing another keeps the first
    // opener, so closing the last returns to where the user began.
    if (!dialog_) opener_ = focused_;
    focused_ = first;
  } else if (dialog) {
    // The dialog's buttons came after it (the reveal's, once the roll stops).
    focused_ = first;
  } else {
    // The dialog has closed. The opener is looked for among the current stops, as it may have gone
    // meanwhile; then the focus stays as it is.
    const GameObject* opener = find([&](const FocusTarget& t) { return t.object == opener_; });
    focused_ = opener ? opener : focused_;
    opener_ = nullptr;
  }
  dialog_ = dialog;
}

// Appended last, the ring lies over everything already in the list. A focus that is not a stop in
// this list gets none.
void KeyboardFocus::appendRing(DrawList& list) const {
  if (!focused_) return;
  for (const FocusTarget& target : focusTargets(list))
    if (target.object == focused_) {
      DrawItem ring;
      ring.kind = DrawItem::Kind::Focus;
      ring.rect = {target.rect.x - kRingOutset, target.rect.y - kRingOutset, target.rect.w + 2 * kRingOutset,
                   target.rect.h + 2 * kRingOutset};
      // The clip grows by the same outset, or the ring of a button flush with the viewport's edge
      // would be cut off. An unclipped target leaves the ring unclipped.
      if (target.clip.w > 0)
        ring.clip = {target.clip.x - kRingOutset, target.clip.y - kRingOutset, target.clip.w + 2 * kRingOutset,
                     target.clip.h + 2 * kRingOutset};
      ring.color = kRingColor;
      ring.fillColor = kRingEdge;
      ring.object = focused_;
      list.items.push_back(ring);
      return;
    }
}

}  // namespace casesim
