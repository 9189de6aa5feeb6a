/*
 * Resolves names such as Type.field[i] against the live scene and spells what they hold as
 * protocol text. A path goes through steps: the component is found by class name, a visitor walks
 * its fields and copies out the values under the wanted name, an index may narrow an array to one
 * element, and describe() picks the spelling by the value's type. References stay raw pointers
 * into the scene throughout, so a selection is good only while the objects behind it live. Lookups
 * that fail throw QueryError with a message naming what was asked for. No state is kept here
 * between calls.
 */
#include "protocol/scene_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/quoted_text.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// Joins several lambdas into one callable, so std::visit can pick the overload that fits the value
// held. Without the using line the inherited call operators would be ambiguous.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
// Clang before 17 does not deduce aggregate templates by itself.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Copies out the values visited under one name.
class FieldFinder final : public FieldVisitor {
 public:
  // The name is kept as a view, so its text must outlive the finder; selectField holds both within
  // one call.
  explicit FieldFinder(std::string_view name) : name_(name) {}

  void visit(FieldId id, std::int32_t& v) override { take(id, v); }
  void visit(FieldId id, float& v) override { take(id, v); }
  void visit(FieldId id, bool& v) override { take(id, v); }
  void visit(FieldId id, std::string& v) override { take(id, v); }
  void visit(FieldId id, Color& v) override { take(id, v); }
  void visit(FieldId id, GameObject*& v) override { take(id, v); }
  void visit(FieldId id, Component*& v) override { take(id, v); }
  void visit(FieldId id, Material*& v) override { take(id, v); }
  // Must come before the array's elements, because it switches the finder to collecting. An array
  // of size 0 still counts as found, so it reads as [] and not as a missing field.
  void array(std::string_view name, std::size_t size) override {
    if (name != name_ || found_) return;
    found_ = true;
    inArray_ = true;
    selection_.isArray = true;
    selection_.values.reserve(size);
  }

  bool found() const { return found_; }
  // Moves the values out, so it is meant to be called once, after found() is true.
  FieldSelection take() { return std::move(selection_); }

 private:
  template <class T>
  void take(FieldId id, const T& v) {
    if (id.name != name_) return;
    // Inside an array only indexed visits are collected, and a plain field of the same name is
    // dropped. Outside an array the first match wins and later ones are ignored.
    if (inArray_ ? id.index < 0 : found_) return;
    found_ = true;
    selection_.values.emplace_back(v);
  }

  std::string_view name_;
  bool found_ = false;
  bool inArray_ = false;
  FieldSelection selection_;
};

std::string formatVec2(Vec2 v) { return formatFloat(v.x) + "," + formatFloat(v.y); }

std::string describeMaterial(const Material& m) {
  return "texture=" + m.texture + " offset=" + formatVec2(m.mainTextureOffset);
}

std::string describeText(const Text& t) { return jsonString(t.text) + " color=" + formatColor(t.color); }

std::string describeImage(const Image& i) {
  return "sprite=" + i.sprite + " color=" + formatColor(i.color) + " enabled=" + formatBool(i.enabled);
}

// `active` is the object's own flag, as the game last set it; a hidden parent shows on the
// parent, and a tap on a button under it says "inactive".
std::string describeButton(const Button& b) {
  return "active=" + formatBool(b.gameObject().activeSelf()) + " interactable=" + formatBool(b.interactable) +
         " enabled=" + formatBool(b.enabled);
}

std::string describeSlider(const Slider& s) {
  return "min=" + formatFloat(s.minValue()) + " max=" + formatFloat(s.maxValue()) + " value=" + formatFloat(s.value());
}

std::string describeMesh(const MeshRenderer& r) {
  const Material* m = r.material();
  return "enabled=" + formatBool(r.enabled) + " material=" + (m ? m->texture : std::string()) +
         " offset=" + formatVec2(m ? m->mainTextureOffset : Vec2{});
}

// An animator without parameters gives an empty string.
std::string describeAnimator(const Animator& a) {
  std::string out;
  for (const auto& [name, value] : a.parameters()) {
    if (!out.empty()) out += ' ';
    out += name + "=" + formatBool(value);
  }
  return out;
}

std::string describeAudio(const AudioSource& s) {
  return "clip=" + s.clip + " pitch=" + formatFloat(s.pitch) + " plays=" + std::to_string(s.playCount);
}

// The description of an engine element the protocol knows; none for the game's own components.
std::optional<std::string> describeKnown(const Component& c) {
  // A dynamic_cast also matches derived classes, so a subclass of Text would be described as text.
  // The first match decides.
  if (const auto* t = dynamic_cast<const Text*>(&c)) return describeText(*t);
  if (const auto* i = dynamic_cast<const Image*>(&c)) return describeImage(*i);
  if (const auto* b = dynamic_cast<const Button*>(&c)) return describeButton(*b);
  if (const auto* s = dynamic_cast<const Slider*>(&c)) return describeSlider(*s);
  if (const auto* r = dynamic_cast<const MeshRenderer*>(&c)) return describeMesh(*r);
  if (const auto* a = dynamic_cast<const Animator*>(&c)) return describeAnimator(*a);
  if (const auto* s = dynamic_cast<const AudioSource*>(&c)) return describeAudio(*s);
  return std::nullopt;
}

// Components of the game itself fall back to their two flags, the object's own active flag first.
std::string describeComponent(const Component& c) {
  if (auto known = describeKnown(c)) return *known;
  return "active=" + formatBool(c.gameObject().activeSelf()) + " enabled=" + formatBool(c.enabled);
}

// An object shows whether it is active, then the element that gives it its meaning: a button
// before its picture and label, a label before a background picture.
std::string describeObject(const GameObject& o) {
  // The order of these lookups is the priority: an object with both a Button and an Image is
  // described as a button. Each step runs only while nothing has been chosen.
  const Component* chosen = o.getComponent<Button>();
  if (!chosen) chosen = o.getComponent<Slider>();
  if (!chosen) chosen = o.getComponent<Text>();
  if (!chosen) chosen = o.getComponent<Image>();
  if (!chosen) chosen = o.getComponent<MeshRenderer>();
  if (!chosen) chosen = o.getComponent<Animator>();
  if (!chosen) chosen = o.getComponent<AudioSource>();
  std::string active = "active=" + formatBool(o.activeSelf());
  if (!chosen) return active;
  // A button says whether its object is active itself.
  if (chosen == o.getComponent<Button>()) return *describeKnown(*chosen);
  // The optional is dereferenced unchecked because every kind chosen above is one describeKnown
  // answers for. A kind added to that list must be added there too, or this would read an empty
  // optional.
  return active + " " + *describeKnown(*chosen);
}

// Spells one array element so that the whole array stays valid JSON. It differs from describe() in
// that a float that is not finite becomes null, and colours and references are put in quotes:
// opaque red is "#FF0000FF" with the quotes here, without them as a lone value.
std::string describeElement(const FieldValue& value) {
  return std::visit(Overloaded{
                        [](std::int32_t v) { return std::to_string(v); },
                        [](float v) { return std::isfinite(v) ? formatFloat(v) : std::string("null"); },
                        [](bool v) { return formatBool(v); },
                        [](const std::string& v) { return jsonString(v); },
                        [&](const auto&) { return jsonString(describe(value)); },
                    },
                    value);
}

// An object's own labels come before those of its children. All levels append to the same string,
// so the test for a blank looks at everything gathered so far and not just this object. Inactive
// objects are included.
void appendLabels(const GameObject& o, std::string& out) {
  for (const auto& c : o.components())
    if (const auto* t = dynamic_cast<const Text*>(c.get())) {
      if (!out.empty()) out += ' ';
      out += jsonString(t->text);
    }
  for (std::size_t i = 0; i < o.childCount(); ++i) appendLabels(*o.child(i), out);
}

// The first object of that name, depth first, if any; with `activeOnly` only one active in the
// hierarchy.
const GameObject* findNamed(const GameObject& root, std::string_view name, bool activeOnly) {
  if (root.name == name && (!activeOnly || root.activeInHierarchy())) return &root;
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (const GameObject* found = findNamed(*root.child(i), name, activeOnly)) return found;
  return nullptr;
}

std::string rectText(const Rect& r) {
  return formatFloat(r.x) + " " + formatFloat(r.y) + " " + formatFloat(r.w) + " " + formatFloat(r.h);
}

// Climbs to the root first and adds names on the way back, so C under B under the root A gives
// A/B/C.
std::string objectPath(const GameObject& o) { return o.parent() ? objectPath(*o.parent()) + "/" + o.name : o.name; }

// JSON has no spelling for NaN or infinity, so both become null.
std::string jsonFloat(float v) { return std::isfinite(v) ? formatFloat(v) : std::string("null"); }

// Writes a component's fields as the members of a JSON object, arrays as JSON arrays.
class DumpVisitor final : public FieldVisitor {
 public:
  // Writes straight into the caller's string, which must outlive the visitor. The caller supplies
  // the braces around the members.
  explicit DumpVisitor(std::string& out) : out_(out) {}

  void visit(FieldId id, std::int32_t& v) override { put(id, std::to_string(v)); }
  void visit(FieldId id, float& v) override { put(id, jsonFloat(v)); }
  void visit(FieldId id, bool& v) override { put(id, formatBool(v)); }
  void visit(FieldId id, std::string& v) override { put(id, jsonString(v)); }
  void visit(FieldId id, Color& v) override { put(id, jsonString(formatColor(v))); }
  // References are written as paths and not followed, so two objects that point at each other
  // cannot make the dump endless.
  void visit(FieldId id, GameObject*& v) override { put(id, v ? jsonString(objectPath(*v)) : "null"); }
  void visit(FieldId id, Component*& v) override {
    put(id, v ? jsonString(std::string(v->classInfo().name) + "@" + objectPath(v->gameObject())) : "null");
  }
  void visit(FieldId id, Material*& v) override {
    put(id, v ? "{\"texture\":" + jsonString(v->texture) + ",\"offset\":[" + jsonFloat(v->mainTextureOffset.x) + "," +
                    jsonFloat(v->mainTextureOffset.y) + "]}"
              : "null");
  }
  // Opens the array and notes how many elements are owed; put() closes it after the last. The
  // component must therefore visit exactly that many indexed values next, or the bracket lands in
  // the wrong place. With size 2 and values 3 and 5 the output grows as [ then 3 then ,5 and ].
  // For size 0 no element will come, so the bracket is closed here.
  void array(std::string_view name, std::size_t size) override {
    separate(first_);
    out_ += jsonString(name) + ":[";
    remaining_ = size;
    firstElement_ = true;
    if (size == 0) out_ += ']';
  }

 private:
  void put(FieldId id, const std::string& json) {
    // An indexed value is an element only while some are still owed; otherwise it is written as a
    // named member.
    if (id.index >= 0 && remaining_ > 0) {
      separate(firstElement_);
      out_ += json;
      if (--remaining_ == 0) out_ += ']';
      return;
    }
    separate(first_);
    out_ += jsonString(id.name) + ":" + json;
  }
  // The flag is passed in because members and elements each keep their own: an array's first
  // element takes no comma even when the array is not the first member.
  void separate(bool& first) {
    if (!first) out_ += ',';
    first = false;
  }

  std::string& out_;
  bool first_ = true;
  bool firstElement_ = true;
  std::size_t remaining_ = 0;
};

// Appends the object and its subtree to one shared string. The active flag is the object's own, so
// an object under a hidden parent can still say true.
void dumpObject(const GameObject& o, std::string& out) {
  const Rect r = o.canvasRect();
  out += "{\"name\":" + jsonString(o.name) + ",\"active\":" + formatBool(o.activeSelf()) + ",\"rect\":[" +
         jsonFloat(r.x) + "," + jsonFloat(r.y) + "," + jsonFloat(r.w) + "," + jsonFloat(r.h) + "],\"components\":[";
  bool first = true;
  for (const auto& c : o.components()) {
    if (!first) out += ',';
    first = false;
    out += "{\"type\":" + jsonString(c->classInfo().name) + ",\"enabled\":" + formatBool(c->enabled) + ",\"fields\":{";
    // Each component needs a new visitor, since its first-member flag must start out true inside
    // the new braces; a reused one would open them with a comma.
    DumpVisitor fields(out);
    c->visitFields(fields);
    out += "}}";
  }
  out += "],\"children\":[";
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    if (i > 0) out += ',';
    dumpObject(*o.child(i), out);
  }
  out += "]}";
}

// Spelled out as ASCII ranges, so the locale has no say in what a name may hold. An empty name or
// one that starts with a digit is refused.
bool isIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Script lines come from outside: a message quotes them escaped and cut.
constexpr std::size_t kQuotedLimit = 60;
std::string quoted(std::string_view s) { return quotedExcerpt(s, kQuotedLimit); }

// The whole text must be a number: an empty text, "3x" and a value too large for int are all
// refused. A negative number parses but is refused as well, because an index below 0 means "no
// index" in a FieldPath.
int parseIndex(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0)
    throw QueryError("bad number " + quoted(text) + " (expected an index, 0 or more)");
  return value;
}

}  // namespace

// Splits at the first dot, so a second dot ends up in the field part and is refused there as no
// identifier. "Shop.prices[2]" gives the type Shop, the field prices and the index 2.
FieldPath parseFieldPath(std::string_view text, bool allowIndex) {
  const std::string expected = allowIndex ? " (expected Type.field or Type.field[i])" : " (expected Type.Operation)";
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) throw QueryError("bad name " + quoted(text) + expected);
  FieldPath path{std::string(text.substr(0, dot)), {}, -1};
  std::string_view field = text.substr(dot + 1);
  // Without allowIndex the bracket stays in the field, and the identifier check below refuses it.
  if (const std::size_t open = field.find('['); open != std::string_view::npos && allowIndex) {
    if (field.back() != ']') throw QueryError("bad name " + quoted(text) + expected);
    // The last character is a closing bracket, so it lies after the opening one and the length
    // cannot drop below zero. For "prices[2]" the size is 9 and the bracket is at 6, which leaves
    // 9 - 6 - 2 = 1 character. Empty brackets leave an empty text, which parseIndex refuses.
    path.index = parseIndex(field.substr(open + 1, field.size() - open - 2));
    field = field.substr(0, open);
  }
  if (!isIdentifier(path.type) || !isIdentifier(field)) throw QueryError("bad name " + quoted(text) + expected);
  path.field = std::string(field);
  return path;
}

std::string fieldName(const FieldPath& path) {
  std::string name = path.type + "." + path.field;
  if (path.index >= 0) name += "[" + std::to_string(path.index) + "]";
  return name;
}

// The missing scene is checked first, so its message differs from that of a scene without such an
// instance.
Component& liveInstance(const Engine& engine, std::string_view type) {
  if (!engine.scene()) throw QueryError("no scene is loaded");
  Component* c = engine.findByClassName(type);
  if (!c)
    throw QueryError("no live " + std::string(type) + " in scene " + std::to_string(engine.activeSceneBuildIndex()));
  return *c;
}

// Copies the whole field first and applies the index afterwards, so the range check counts the
// elements really visited and not the size the array announced. Messages use the component's own
// class name.
FieldSelection selectField(Component& component, std::string_view field, int index) {
  FieldFinder finder(field);
  component.visitFields(finder);
  const std::string name = std::string(component.classInfo().name) + "." + std::string(field);
  if (!finder.found())
    throw QueryError(std::string(component.classInfo().name) + " has no field " + std::string(field));
  FieldSelection all = finder.take();
  if (index < 0) return all;
  if (!all.isArray) throw QueryError(name + " is not an array");
  if (static_cast<std::size_t>(index) >= all.values.size())
    throw QueryError(name + "[" + std::to_string(index) + "] is out of range (it has " +
                     std::to_string(all.values.size()) + " elements)");
  // The element is wrapped as a single value, not as an array of one, so describe() prints it
  // without brackets: index 1 of [4,7,9] shows as 7.
  return FieldSelection{false, {std::move(all.values[static_cast<std::size_t>(index)])}};
}

FieldValue selectOne(const Engine& engine, const FieldPath& path) {
  Component& component = liveInstance(engine, path.type);
  FieldSelection selection = selectField(component, path.field, path.index);
  if (selection.isArray)
    throw QueryError(fieldName(path) + " is an array: name one element, " + fieldName(path) + "[i]");
  // A selection that is no array holds at least one value, since the finder marks a plain field as
  // found only when it stores its value.
  return std::move(selection.values.front());
}

// A component must itself be a button; its neighbours on the same object are not searched. An
// object is asked for its Button. Null references and other values fall through to the same error.
Button& buttonIn(const Engine& engine, const FieldPath& path) {
  const FieldValue value = selectOne(engine, path);
  Button* button = nullptr;
  if (const auto* c = std::get_if<Component*>(&value); c && *c) button = dynamic_cast<Button*>(*c);
  if (const auto* o = std::get_if<GameObject*>(&value); o && *o) button = (*o)->getComponent<Button>();
  if (!button) throw QueryError(fieldName(path) + " holds no button");
  return *button;
}

// The overlay may be null. A visible one answers first, so a button that is also disabled is
// reported as covered.
std::string_view tapRefusal(const Button& button, const EngineOverlay* overlay) {
  if (overlay && overlay->visible()) return "an advertisement covers the scene";
  return button.refusal();
}

void callOperation(const Engine& engine, const FieldPath& path) {
  Component& component = liveInstance(engine, path.type);
  const Operation* op = component.findOperation(path.field);
  if (!op) throw QueryError(path.type + " has no operation " + path.field);
  op->invoke(component);
}

std::string showField(const Engine& engine, const FieldPath& path) {
  Component& component = liveInstance(engine, path.type);
  return describe(selectField(component, path.field, path.index));
}

// Each child gives one entry, an empty string if it has no labels, so positions in the result
// match the children's indices.
std::vector<std::string> childLabels(const Engine& engine, const FieldPath& path) {
  const GameObject& container = objectOf(selectOne(engine, path), fieldName(path));
  std::vector<std::string> labels;
  labels.reserve(container.childCount());
  for (std::size_t k = 0; k < container.childCount(); ++k) labels.push_back(labelsOf(*container.child(k)));
  return labels;
}

std::string describeRect(const Engine& engine, const FieldPath& path) {
  return rectText(objectOf(selectOne(engine, path), fieldName(path)).canvasRect());
}

// Lines are separated, not ended, by line breaks, so no targets give an empty string.
std::string describeTouchAreas(Engine& engine) {
  std::string out;
  for (const FocusTarget& target : focusTargets(engine.drawList())) {
    if (!out.empty()) out += '\n';
    out += target.object->name + " " + rectText(engine.touchArea(target.rect, {}));
  }
  return out;
}

// Searches twice, so that a hidden object earlier in the tree does not win over an active one of
// the same name. When only the second search succeeds, the flag printed is false.
std::string describeNamedObject(const Engine& engine, std::string_view name) {
  Scene* scene = engine.scene();
  const GameObject* found = scene ? findNamed(scene->root(), name, true) : nullptr;
  if (!found && scene) found = findNamed(scene->root(), name, false);
  if (!found)
    throw QueryError("no object " + std::string(name) + " in scene " + std::to_string(engine.activeSceneBuildIndex()));
  return rectText(found->canvasRect()) + " " + formatBool(found->activeInHierarchy());
}

std::string describeSound(const AudioEvent& event) {
  return event.clip + " pitch=" + formatFloat(event.pitch) + " delay=" + formatFloat(event.delay);
}

// Strings are quoted and escaped, so a text with line breaks still gives a one-line answer. Null
// references print as null.
std::string describe(const FieldValue& value) {
  return std::visit(Overloaded{
                        [](std::int32_t v) { return std::to_string(v); },
                        [](float v) { return formatFloat(v); },
                        [](bool v) { return formatBool(v); },
                        [](const std::string& v) { return jsonString(v); },
                        [](const Color& v) { return formatColor(v); },
                        [](GameObject* v) { return v ? describeObject(*v) : std::string("null"); },
                        [](Component* v) { return v ? describeComponent(*v) : std::string("null"); },
                        [](Material* v) { return v ? describeMaterial(*v) : std::string("null"); },
                    },
                    value);
}

// A selection that is no array must hold a value, as selectField ensures; an empty array prints as
// [].
std::string describe(const FieldSelection& selection) {
  if (!selection.isArray) return describe(selection.values.front());
  std::string out = "[";
  for (std::size_t i = 0; i < selection.values.size(); ++i) {
    if (i > 0) out += ',';
    out += describeElement(selection.values[i]);
  }
  return out + "]";
}

// Keeps two failures apart: a value of another type, a material included, is not a scene object,
// while an empty object or component reference drops through to the last line and is reported as
// null.
GameObject& objectOf(const FieldValue& value, std::string_view name) {
  if (const auto* o = std::get_if<GameObject*>(&value)) {
    if (*o) return **o;
  } else if (const auto* c = std::get_if<Component*>(&value)) {
    if (*c) return (*c)->gameObject();
  } else {
    throw QueryError(std::string(name) + " is not a scene object");
  }
  throw QueryError(std::string(name) + " is null");
}

std::string labelsOf(const GameObject& object) {
  std::string out;
  appendLabels(object, out);
  return out;
}

std::string dumpScene(const Engine& engine) {
  std::string out = "{\"scene\":" + std::to_string(engine.activeSceneBuildIndex()) + ",\"root\":";
  if (Scene* scene = engine.scene())
    dumpObject(scene->root(), out);
  else
    out += "null";
  return out + "}";
}

// Nine significant digits are enough to read any finite float back exactly, at the price of
// spellings such as 0.100000001 for 0.1f.
std::string formatFloat(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  return buf;
}

std::string formatBool(bool value) { return value ? "true" : "false"; }

std::string formatColor(const Color& c) {
  auto byte = [](float channel) {
    // NaN is caught first because clamp would let it through, and lround has no defined result for
    // it. Channels outside 0 to 1 are cut to the ends; 0.5 becomes 127.5, rounds to 128 and prints
    // as 80.
    const float v = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    return static_cast<unsigned>(std::lround(v * 255.0f));
  };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(ch));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

}  // namespace casesim
