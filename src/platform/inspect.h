#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/color.h"

namespace casesim {

class Component;
class Engine;
class GameObject;
class Material;

// A name that does not fit the live scene: no such instance, field or index.
class InspectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One field value as the component's visitor hands it over.
using FieldValue = std::variant<std::int32_t, float, bool, std::string, Color, GameObject*, Component*, Material*>;

// What `Type.field` or `Type.field[i]` names: one value, or every element of an array field.
struct FieldSelection {
  bool isArray = false;
  std::vector<FieldValue> values;
};

// The live instance whose class is called `type`, as Engine::findByClassName finds it.
Component& liveInstance(const Engine& engine, std::string_view type);
// `index` < 0 selects the whole field.
FieldSelection selectField(Component& component, std::string_view field, int index);

// The value as the script protocol prints it: plain values as they are, references by what
// they show (a label's text and colour, a button's flags, ...), arrays as JSON arrays.
std::string describe(const FieldValue& value);
std::string describe(const FieldSelection& selection);
// The object a reference leads to (a component leads to its own object); throws if there is none.
GameObject& objectOf(const FieldValue& value, std::string_view name);

// The texts of every label in the subtree of `object`, depth first, as JSON strings joined by
// spaces.
std::string labelsOf(const GameObject& object);

// The whole scene as one line of JSON: objects with their flags, rects and components' fields.
std::string dumpScene(const Engine& engine);

// Protocol spellings shared by every value.
std::string formatFloat(float value);
std::string formatBool(bool value);
std::string formatColor(const Color& color);    // #RRGGBBAA, bytes rounded
std::string jsonString(std::string_view text);  // UTF-8 kept as it is

}  // namespace casesim
