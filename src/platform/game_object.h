#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/object_pool.h"

namespace casesim {

class Scene;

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

  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const { return children_[index].get(); }
  std::size_t siblingIndex() const;
  // Moves this object among its siblings; the ones in between shift by one.
  void setSiblingIndex(std::size_t index);
  // Puts the children into the given order in one pass; `order` must hold exactly the children.
  void reorderChildren(std::span<GameObject* const> order);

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

  Scene* scene_;
  GameObject* parent_ = nullptr;
  bool active_ = true;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace casesim
