#pragma once

#include <memory>

#include "platform/object_pool.h"
#include "platform/reflection.h"

namespace casesim {

class Engine;
class GameObject;

// Base of every scene component. The engine calls awake() when the component comes to life,
// start() before its first frame call, then update() every frame and fixedUpdate() every fixed
// step while its object is active in the hierarchy and the component is enabled.
class Component {
 public:
  Component() = default;
  Component(const Component& other) : enabled(other.enabled) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  static void* operator new(std::size_t size) { return pool::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { pool::release(block, size); }

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onDestroy() {}

  virtual const ClassInfo& classInfo() const = 0;
  // The operation `name` of this instance: one of its class, or one it names from its data.
  virtual const Operation* findOperation(std::string_view name) const { return classInfo().findOperation(name); }
  virtual void visitFields(FieldVisitor& /*visitor*/) {}
  // A copy for spawning templates; components that are never spawned return nullptr.
  virtual std::unique_ptr<Component> clone() const { return nullptr; }
  // UI elements answer false: they have no frame work, so huge card lists cost nothing per frame.
  virtual bool receivesFrameCalls() const { return true; }
  // Whether visitFields() may meet a reference to an object or component; a spawned copy only
  // has such fields rewritten, so plain pictures and labels copy without a visit.
  virtual bool holdsReferences() const { return true; }

  GameObject& gameObject() const { return *owner_; }
  Engine& engine() const;
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  bool enabled = true;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool started_ = false;
  bool destroyed_ = false;
};

// Gives a component class its copy for spawning.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace casesim
