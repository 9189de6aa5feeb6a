#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/color.h"

namespace casesim {

class Button;
class Component;
class Engine;
class EngineOverlay;
class GameObject;
class Material;
struct AudioEvent;

// A line or name that does not fit the protocol or the live scene: no such command, instance,
// field or index.
class QueryError : public std::runtime_error {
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

// `Type.field` or `Type.field[i]`; for `call` the field is the operation's name.
struct FieldPath {
  std::string type;
  std::string field;
  int index = -1;
};

// Reads `Type.field`, `Type.field[i]` (when `allowIndex`) or `Type.Operation`; throws QueryError
// saying what was expected.
FieldPath parseFieldPath(std::string_view text, bool allowIndex);
// The path as written: `Type.field` or `Type.field[i]`.
std::string fieldName(const FieldPath& path);

// The live instance whose class is called `type`, as Engine::findByClassName finds it.
Component& liveInstance(const Engine& engine, std::string_view type);
// `index` < 0 selects the whole field.
FieldSelection selectField(Component& component, std::string_view field, int index);

// The one value a path names in the live scene; a whole array must be indexed.
FieldValue selectOne(const Engine& engine, const FieldPath& path);
// The button held in the field a path names (a button, or an object that carries one).
Button& buttonIn(const Engine& engine, const FieldPath& path);
// Why a finger would not press `button`: empty when it would. A visible overlay (the house
// advertisement) meets the finger first.
std::string_view tapRefusal(const Button& button, const EngineOverlay* overlay);
// Runs `Type.Operation` on the live instance, as a bound button would, without its checks.
void callOperation(const Engine& engine, const FieldPath& path);
// The `show` answer: the value or values the path names.
std::string showField(const Engine& engine, const FieldPath& path);
// The `children` answer: the labels of each child of the container the path names, in order.
std::vector<std::string> childLabels(const Engine& engine, const FieldPath& path);

// Where the object a field holds lies on the reference canvas: "x y w h".
std::string describeRect(const Engine& engine, const FieldPath& path);
// Every button a finger can reach now, a line each: its object's name and where a finger
// reaches it once it is scrolled into view ("NAME X Y W H", canvas units).
std::string describeTouchAreas(Engine& engine);
// The object of that name (one active in the hierarchy first): "x y w h active".
std::string describeNamedObject(const Engine& engine, std::string_view name);
// One audio event: "CLIP pitch=F delay=F".
std::string describeSound(const AudioEvent& event);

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
