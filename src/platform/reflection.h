#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace casesim {

class Component;
class GameObject;
class Material;

// A field as the visitor sees it: its declared name and, for an array element, its index.
struct FieldId {
  std::string_view name;
  int index = -1;
};

// Each component lists its fields through this visitor. The same listing serves inspection
// (`show`, the JSON dump) and the remapping of references when a template is spawned.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void visit(FieldId id, std::int32_t& value) = 0;
  virtual void visit(FieldId id, float& value) = 0;
  virtual void visit(FieldId id, bool& value) = 0;
  virtual void visit(FieldId id, std::string& value) = 0;
  virtual void visit(FieldId id, Color& value) = 0;
  virtual void visit(FieldId id, GameObject*& value) = 0;
  virtual void visit(FieldId id, Component*& value) = 0;
  virtual void visit(FieldId id, Material*& value) = 0;
  // Announces an array before its elements are visited one by one.
  virtual void array(std::string_view /*name*/, std::size_t /*size*/) {}
};

template <class T>
concept ComponentType = std::derived_from<T, Component>;

template <class T>
void field(FieldVisitor& v, FieldId id, T& value) {
  v.visit(id, value);
}

// Typed component references are visited as Component* and written back with their own type;
// the visitors only ever replace a reference with one of the same class.
template <ComponentType T>
void field(FieldVisitor& v, FieldId id, T*& value) {
  Component* c = value;
  v.visit(id, c);
  value = static_cast<T*>(c);
}

template <class T>
void field(FieldVisitor& v, std::string_view name, T& value) {
  field(v, FieldId{name, -1}, value);
}

template <class T>
void field(FieldVisitor& v, std::string_view name, std::vector<T>& values) {
  v.array(name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) field(v, FieldId{name, static_cast<int>(i)}, values[i]);
}

inline void field(FieldVisitor& v, std::string_view name, std::vector<bool>& values) {
  v.array(name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    bool b = values[i];
    v.visit(FieldId{name, static_cast<int>(i)}, b);
    values[i] = b;
  }
}

// A public operation: no arguments, no result; bound to buttons, delayed calls and scripts.
struct Operation {
  std::string_view name;
  void (*run)(Component&);
  // The reference fields the operation follows, separated by blanks. A scene may leave fields of a
  // component unwired where it never presses the buttons that need them, yet a script or a stale
  // binding can still call the operation there.
  std::string_view needs = {};
  // One of a family an instance names at run time (IndexedOperations): runs as runAt(target, index)
  // in place of run.
  void (*runAt)(Component&, std::int32_t) = nullptr;
  std::int32_t index = 0;

  // Runs the operation on `target`, or, when a field it needs holds nothing, writes which ones to
  // the debug log and leaves everything as it was.
  void invoke(Component& target) const;
};

// The fields among `needs` (blank-separated) that hold no reference in `target`, or that `target`
// does not list at all, separated by ", "; empty when every one is wired. An array counts as
// unwired when it is empty or one of its elements is.
std::string unwiredFields(Component& target, std::string_view needs);

template <class T, void (T::*Member)()>
void invokeMember(Component& c) {
  (static_cast<T&>(c).*Member)();
}

#define CASESIM_OPERATION(Class, Name) \
  ::casesim::Operation { #Name, &::casesim::invokeMember < Class, &Class::Name> }

// An operation that follows the reference fields named in `Fields` ("sellUI clickSound").
#define CASESIM_OPERATION_NEEDING(Class, Name, Fields) \
  ::casesim::Operation { #Name, &::casesim::invokeMember < Class, &Class::Name>, Fields }

// Operations an instance names from its data, one per index, all run by the same member taking
// the index: the case openers have one per case of their content. The names are kept here, so
// the operations stay valid as long as this object is not assigned again.
class IndexedOperations {
 public:
  void assign(std::vector<std::string> names, void (*runAt)(Component&, std::int32_t));
  const Operation* find(std::string_view name) const;
  std::size_t size() const { return operations_.size(); }
  const Operation& operator[](std::size_t i) const { return operations_[i]; }

 private:
  std::vector<std::string> names_;
  std::vector<Operation> operations_;
};

template <class T, void (T::*Member)(std::int32_t)>
void invokeMemberAt(Component& c, std::int32_t index) {
  (static_cast<T&>(c).*Member)(index);
}

struct ClassInfo {
  std::string_view name;
  std::span<const Operation> operations;

  const Operation* findOperation(std::string_view opName) const {
    for (const Operation& op : operations)
      if (op.name == opName) return &op;
    return nullptr;
  }
};

}  // namespace casesim
