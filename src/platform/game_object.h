#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/number_format.h"
#include "platform/object_pool.h"

namespace casesim {

class GameObject;
class GridLayout;
class Scene;

// Makes an object's children the first time anything looks into them, as copies of the children
// of `prototype()` that `fill()` then gives their own data. A list of a million cards thus holds
// one light object per card; only the cards drawn or inspected carry their parts.
class DeferredChildren {
 public:
  virtual ~DeferredChildren() = default;
  virtual const GameObject& prototype() const = 0;
  // Writes the data of row `key` into the freshly copied children of `object`.
  virtual void fill(GameObject& object, std::uint32_t key) const = 0;
  // The text the label on child `index` of row `key` shows once made; false if it has no label.
  virtual bool labelText(std::uint32_t key, std::size_t index, std::string& out) const = 0;
  // What that label reads as past its first `prefix` characters, as parseNumber reads it; nothing
  // when it has no label or a shorter one. A maker that knows the number may skip the text.
  virtual std::optional<float> labelNumber(std::uint32_t key, std::size_t index, std::size_t prefix,
                                           const NumberCulture& culture) const;
  // The sprite the picture on child `index` of row `key` shows once made; false if it has none.
  // Unless the maker says otherwise, the prototype's.
  virtual bool spriteName(std::uint32_t key, std::size_t index, std::string& out) const;
};

// A scene object: a node of the hierarchy holding components. Positions are local to the
// parent, in reference-canvas units with y growing downwards; `size` is the object's rectangle.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  static void* operator new(std::size_t size) { return pool::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { pool::release(block, size); }

  std::string name;
  Vec3 position;
  Vec3 rotation;  // degrees
  Vec2 size;

  bool activeSelf() const { return active_; }
  void setActive(bool active) { active_ = active; }
  bool activeInHierarchy() const;
  // Left out of its grid's cells and of the draw while a view filters the list it is in; it keeps
  // its place among its siblings, so orders and counts read as without the view. The grid holds
  // the flag (GridLayout::showFiltered); this finds the object's place first.
  bool hidden() const;

  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return deferred_ ? deferred_->prototype().childCount() : children_.size(); }
  GameObject* child(std::size_t index) const {
    makeDeferredChildren();
    return children_[index].get();
  }
  // The text of the label on child `index`, read without making deferred children; false when
  // there is no such child or it carries no label.
  bool childLabel(std::size_t index, std::string& out) const;
  // The same label read as a number past its first `prefix` characters, as parseNumber reads it;
  // nothing when there is no such label or it is shorter.
  std::optional<float> childLabelNumber(std::size_t index, std::size_t prefix, const NumberCulture& culture) const;
  // The sprite of the picture on child `index`, read the same way.
  bool childSprite(std::size_t index, std::string& out) const;
  // Children to be made on first use; the object must have none yet, and `maker` must outlive it.
  void deferChildren(const DeferredChildren& maker, std::uint32_t key);
  bool childrenDeferred() const { return deferred_ != nullptr; }
  std::size_t siblingIndex() const;
  // Moves this object among its siblings; the ones in between shift by one.
  void setSiblingIndex(std::size_t index);
  // Puts the children into the given order in one pass; `order` must hold exactly the children.
  void reorderChildren(std::span<GameObject* const> order);
  // The same by positions: child i becomes the one now at from[i]; `from` must be a permutation.
  // `known` may hold the children of the first places already, known[i] being the one now at
  // from[i]: a caller that moved the children along with lists of its own spares looking a million
  // of them up one by one, and passes over the lists in order check that they match.
  void permuteChildren(std::span<const std::uint32_t> from, std::span<GameObject* const> known = {});

  // A new child at the end of the children, built in place.
  GameObject& addChild(std::string childName);

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    addComponentOwned(std::move(owned));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  std::span<const std::unique_ptr<Component>> components() const { return components_; }
  void addComponentOwned(std::unique_ptr<Component> component);
  GameObject& adoptChildOwned(std::unique_ptr<GameObject> child);
  void reserve(std::size_t components, std::size_t children) {
    components_.reserve(components);
    children_.reserve(children);
  }

  Scene& scene() const { return *scene_; }
  // Position of the object's top-left corner in canvas units, layout and scrolling included.
  Vec2 canvasPosition() const;
  Rect canvasRect() const;

 private:
  friend class Scene;
  friend class StandInPool;

  // Inline, as reading a child of a list of a million cards asks this a million times.
  void makeDeferredChildren() const {
    if (deferred_) makeChildrenNow();
  }
  void makeChildrenNow() const;
  // The grid laying out these children, which hears of their moves.
  GridLayout* grid() const;
  // permuteChildren when no child is known: each is looked up, and `from` checked to be a permutation.
  void permuteByLookup(std::span<const std::uint32_t> from);

  Scene* scene_;
  GameObject* parent_ = nullptr;
  bool active_ = true;
  std::uint32_t deferredKey_ = 0;  // sits in what would be padding
  mutable const DeferredChildren* deferred_ = nullptr;
  mutable std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace casesim
