/*
 * Holds the scene tree: a parent owns its children and components, and their order in its list is
 * the sibling order that grids lay out. Children may be deferred, in which case a maker answers
 * questions about labels and sprites until something needs the real objects. Calls that add to or
 * reorder the list make deferred children first. Reorders check the whole order before moving
 * anything, then tell the parent's grid, so its own record follows the list. Positions are worked
 * out by climbing to the root on each call, with nothing cached.
 */
#include "platform/game_object.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/engine.h"
#include "platform/ui.h"

namespace casesim {

namespace {

std::optional<float> numberPast(std::string_view text, std::size_t prefix, const NumberCulture& culture) {
  // substr throws when the start lies past the end, so a shorter text is turned away first. A text
  // of exactly `prefix` characters passes on an empty rest.
  if (text.size() < prefix) return std::nullopt;
  return parseNumber(text.substr(prefix), culture);
}

}  // namespace

// The general way: build the label's whole text, then parse what follows the prefix. A maker that
// has the number at hand can override this and skip the string.
std::optional<float> DeferredChildren::labelNumber(std::uint32_t key, std::size_t index, std::size_t prefix,
                                                   const NumberCulture& culture) const {
  std::string text;
  if (!labelText(key, index, text)) return std::nullopt;
  return numberPast(text, prefix, culture);
}

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

GameObject::~GameObject() = default;

// An object counts as active only if it and each of its ancestors are, so switching off one parent
// switches off the subtree without touching the children's own flags.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// A linear search through the parent's list, so calling it for each child of a long list costs
// quadratic time. An object without a parent also gets 0.
std::size_t GameObject::siblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void GameObject::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  const std::size_t from = siblingIndex();
  // The list holds at least this object, so size - 1 cannot wrap. An index past the end means the
  // last place.
  const std::size_t to = std::min(index, siblings.size() - 1);
  // Rotating only the stretch between the two places keeps the order of the others. With A B C D
  // E, moving B from 1 to 3 gives A C D B E; moving D from 3 to 1 gives A D B C E.
  if (from < to)
    std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(from),
                siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                siblings.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  else if (to < from)
    std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(to),
                siblings.begin() + static_cast<std::ptrdiff_t>(from),
                siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1);
  if (GridLayout* grid = parent_->grid()) grid->childMoved(from, to);
}

GridLayout* GameObject::grid() const { return getComponent<GridLayout>(); }

bool GameObject::hidden() const {
  const GridLayout* layout = parent_ ? parent_->grid() : nullptr;
  // The sibling search runs only when the parent has a grid, as there is no flag to read
  // otherwise.
  return layout && layout->hidden(siblingIndex());
}

void GameObject::makeChildrenNow() const {
  // The maker is cleared before the copy and the fill. While it is set, a look at a child of this
  // object would enter here again without end.
  const DeferredChildren* maker = std::exchange(deferred_, nullptr);
  auto& self = const_cast<GameObject&>(*this);
  scene_->copyChildren(maker->prototype(), self);
  maker->fill(self, deferredKey_);
}

void GameObject::deferChildren(const DeferredChildren& maker, std::uint32_t key) {
  // The maker's rows stand for the whole child list, and childCount() answers from the prototype
  // alone, so they cannot be mixed with children already there.
  if (!children_.empty() || deferred_) throw std::logic_error("deferChildren: '" + name + "' already has children");
  deferred_ = &maker;
  deferredKey_ = key;
}

bool GameObject::childLabel(std::size_t index, std::string& out) const {
  // The maker answers for the row by its key, so reading labels down a long list makes no objects.
  if (deferred_) return deferred_->labelText(deferredKey_, index, out);
  if (index >= children_.size()) return false;
  const Text* label = children_[index]->getComponent<Text>();
  if (!label) return false;
  out = label->text;
  return true;
}

bool GameObject::childSprite(std::size_t index, std::string& out) const {
  if (deferred_) return deferred_->spriteName(deferredKey_, index, out);
  if (index >= children_.size()) return false;
  const Image* picture = children_[index]->getComponent<Image>();
  if (!picture) return false;
  out = picture->sprite;
  return true;
}

// By default each row shows the prototype's picture, whatever its key. A maker whose rows differ
// in sprite must override this to agree with what fill() writes.
bool DeferredChildren::spriteName(std::uint32_t /*key*/, std::size_t index, std::string& out) const {
  return prototype().childSprite(index, out);
}

std::optional<float> GameObject::childLabelNumber(std::size_t index, std::size_t prefix,
                                                  const NumberCulture& culture) const {
  if (deferred_) return deferred_->labelNumber(deferredKey_, index, prefix, culture);
  if (index >= children_.size()) return std::nullopt;
  const Text* label = children_[index]->getComponent<Text>();
  if (!label) return std::nullopt;
  return numberPast(label->text, prefix, culture);
}

namespace {

// A sum over (child, position) pairs through a 64-bit mixer: lists of different pairs sum alike only
// by a chance of about one in 2^64.
std::uint64_t pairPrint(const GameObject* child, std::uint64_t position) {
  // The position is spread over all 64 bits before it meets the address, so the print belongs to
  // the pair: two children swapping places change the sum, though the set of children is the same.
  std::uint64_t x = reinterpret_cast<std::uintptr_t>(child) ^ (position * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

void GameObject::permuteChildren(std::span<const std::uint32_t> from, std::span<GameObject* const> known) {
  makeDeferredChildren();
  // With no known children there is nothing to compare by prints, and the lookup path checks the
  // permutation exactly.
  if (known.empty()) return permuteByLookup(from);
  const std::size_t n = children_.size();
  if (from.size() != n || known.size() > n) throw std::invalid_argument("permuteChildren: wrong number of children");
  // The places not known are looked up before anything moves.
  std::vector<GameObject*> rest;
  rest.reserve(n - known.size());
  for (std::size_t i = known.size(); i < n; ++i) {
    // Checked here as well as below, because this loop already indexes the children with it.
    if (from[i] >= n) throw std::invalid_argument("permuteChildren: not a permutation");
    rest.push_back(children_[from[i]].get());
  }
  // Every child must be the one now at its position, each position given once: then the pairs of
  // the new order and those of the children as they stand are the same, and so are their prints.
  std::uint64_t given = 0, held = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (from[i] >= n) throw std::invalid_argument("permuteChildren: not a permutation");
    // Unsigned sums wrap harmlessly and do not depend on order, so no sorting is needed. The known
    // pointers are only hashed here, not followed.
    given += pairPrint(i < known.size() ? known[i] : rest[i - known.size()], from[i]);
    held += pairPrint(children_[i].get(), i);
  }
  if (given != held) throw std::invalid_argument("permuteChildren: a known child is not the one at its position");
  // Each child is handed from its old place to its new one; none is freed.
  for (std::size_t i = 0; i < n; ++i) {
    // Ownership is let go before the slot takes its new child, as reset() would otherwise delete
    // the old one. That child's pointer is still held in `known` or `rest`, which the matching
    // prints vouch for.
    static_cast<void>(children_[i].release());
    children_[i].reset(i < known.size() ? known[i] : rest[i - known.size()]);
  }
  if (GridLayout* layout = grid()) layout->childrenPermuted(from);
}

void GameObject::permuteByLookup(std::span<const std::uint32_t> from) {
  if (from.size() != children_.size()) throw std::invalid_argument("permuteChildren: wrong number of children");
  std::vector<bool> taken(children_.size(), false);
  for (std::uint32_t slot : from) {
    // With the sizes equal, in range and no repeats together make a permutation. {2, 0, 0} fails
    // at the second 0.
    if (slot >= children_.size() || taken[slot]) throw std::invalid_argument("permuteChildren: not a permutation");
    taken[slot] = true;
  }
  std::vector<std::unique_ptr<GameObject>> next(children_.size());
  // from = {2, 0, 1} turns A B C into C A B.
  for (std::size_t i = 0; i < from.size(); ++i) next[i] = std::move(children_[from[i]]);
  children_ = std::move(next);
  if (GridLayout* layout = grid()) layout->childrenPermuted(from);
}

void GameObject::reorderChildren(std::span<GameObject* const> order) {
  makeDeferredChildren();
  if (order.size() != children_.size()) throw std::invalid_argument("reorderChildren: wrong number of children");
  // The whole order is checked before anything moves, so a bad order leaves the children as they were.
  std::vector<std::pair<const GameObject*, std::size_t>> slotOf;
  slotOf.reserve(children_.size());
  for (std::size_t i = 0; i < children_.size(); ++i) slotOf.emplace_back(children_[i].get(), i);
  // Sorted by address, so each child of the new order is found by binary search instead of a scan
  // of the list.
  std::sort(slotOf.begin(), slotOf.end());
  std::vector<std::uint32_t> from(order.size());
  std::vector<bool> taken(children_.size(), false);
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto it = std::lower_bound(slotOf.begin(), slotOf.end(), order[i],
                               [](const auto& slot, const GameObject* o) { return slot.first < o; });
    if (it == slotOf.end() || it->first != order[i]) throw std::invalid_argument("reorderChildren: not a child");
    if (taken[it->second]) throw std::invalid_argument("reorderChildren: a child given twice");
    taken[it->second] = true;
    from[i] = static_cast<std::uint32_t>(it->second);
  }
  std::vector<std::unique_ptr<GameObject>> next(children_.size());
  for (std::size_t i = 0; i < from.size(); ++i) next[i] = std::move(children_[from[i]]);
  children_ = std::move(next);
  if (GridLayout* layout = grid()) layout->childrenPermuted(from);
}

GameObject& GameObject::addChild(std::string childName) {
  return adoptChildOwned(std::make_unique<GameObject>(*scene_, std::move(childName)));
}

GameObject& GameObject::adoptChildOwned(std::unique_ptr<GameObject> child) {
  // Deferred children come first in the list, so they are made before the new one is appended.
  makeDeferredChildren();
  child->parent_ = this;
  children_.push_back(std::move(child));
  if (GridLayout* layout = grid()) layout->childAdded();
  return *children_.back();
}

void GameObject::addComponentOwned(std::unique_ptr<Component> component) {
  component->owner_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  // The owner is set by now, so the scene can reach the object from the component. Components of
  // an object outside the hierarchy are not registered here.
  if (scene_->inHierarchy(*this)) scene_->registerComponent(c);
}

Vec2 GameObject::canvasPosition() const {
  if (!parent_) return {position.x, position.y};
  const Vec2 origin = parent_->canvasPosition();
  // Under a grid the cell decides the place and the object's own position is ignored. Elsewhere
  // offsets add up: a parent at (100, 50) and a position of (20, 10) give (120, 60).
  if (const auto* grid = parent_->getComponent<GridLayout>()) {
    const Vec2 cell = grid->cellPosition(grid->cellOf(siblingIndex()));
    return {origin.x + cell.x, origin.y + cell.y};
  }
  return {origin.x + position.x, origin.y + position.y};
}

Rect GameObject::canvasRect() const {
  const Vec2 p = canvasPosition();
  return {p.x, p.y, size.x, size.y};
}

}  // namespace casesim
