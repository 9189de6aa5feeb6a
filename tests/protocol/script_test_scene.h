/*
 * Builds a two-scene engine in memory and wraps it in a harness that runs script text against it.
 * The scene builders create objects and store pointers to them in Counter, whose visitFields() and
 * classInfo() give scripts the names they can show, tap and call. ScriptHarness connects the
 * engine to a recording store, a seeded generator and a curtain overlay, then sends each text
 * through the parser and the runner. The tests rely on exact names, sizes and creation order here,
 * so a change to a builder can change expected output.
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/rendering.h"
#include "platform/svg.h"
#include "platform/ui.h"
#include "protocol/script.h"
#include "protocol/script_random.h"
#include "protocol/script_runner.h"

// A small engine scene with one field of every kind the script protocol prints, so the runner
// can be driven in-process without the game's scenes.
namespace casesim::testing {

// The pointers refer to objects made through the scene and are not owned here. The label must be
// set before the first frame, because update() uses it without a null check.
class Counter : public Component {
 public:
  std::int32_t presses = 0;
  std::int32_t keyPresses = 0;
  std::int32_t secondaryPresses = 0;
  float ratio = 0.25f;
  float third = 1.0f / 3.0f;
  bool flag = true;
  std::string word = "tier \"5\"\nknife \xC3\xA9";
  std::vector<std::int32_t> numbers{3, 1, 4};
  Color tint{1.0f, 0.5f, 0.25f, 0.25f};
  Text* label = nullptr;
  std::vector<Text*> labels;
  Image* icon = nullptr;
  Button* button = nullptr;
  // Some buttons are held as their GameObject and others as the Button itself, so that scripts can
  // be tested with both kinds of field.
  GameObject* lockedButton = nullptr;
  Button* hiddenButton = nullptr;
  Button* disabledButton = nullptr;
  GameObject* inactiveButton = nullptr;
  Slider* slider = nullptr;
  GameObject* list = nullptr;
  MeshRenderer* screen = nullptr;
  Material* material = nullptr;
  Animator* animator = nullptr;
  AudioSource* sound = nullptr;
  // Left null by the scene builder, to test how a null reference is printed and refused.
  Component* other = nullptr;
  Counter* self = nullptr;
  GameObject* plain = nullptr;
  GameObject* iconObject = nullptr;
  GameObject* hiddenLabel = nullptr;
  GameObject* strip = nullptr;

  void update() override {
    // Input is taken before update() in a frame, so the label already shows a press made in the
    // same frame.
    label->text = "Presses: " + std::to_string(presses);
    if (engine().keyWentDown("H")) ++keyPresses;
    if (engine().pointerButtonWentDown(1)) ++secondaryPresses;
  }

  // Buttons and scripts reach this by the name "Press". Writing the count to the store as well
  // lets tests see which frames were committed.
  void Press() {
    ++presses;
    engine().store().setInt("presses", presses);
  }
  void GoNext() { engine().loadScene(1); }
  // At once, and again half a second later.
  void Chime() {
    sound->play();
    sound->playDelayed(0.5f);
  }
  void Explode() {
    engine().log().write("boom");
    engine().log().write("second \"line\"");
  }

  const ClassInfo& classInfo() const override {
    // A script can call just the methods listed here; another name ends in "Counter has no
    // operation". The array is static so that it lives as long as the info built from it.
    static constexpr std::array kOperations = {CASESIM_OPERATION(Counter, Press), CASESIM_OPERATION(Counter, GoNext),
                                               CASESIM_OPERATION(Counter, Explode), CASESIM_OPERATION(Counter, Chime)};
    static const ClassInfo info{"Counter", kOperations};
    return info;
  }
  // These strings are the names that scripts use after "Counter.", so a field left out here cannot
  // be shown or tapped, and a renamed one breaks the scripts that use it.
  void visitFields(FieldVisitor& v) override {
    field(v, "presses", presses);
    field(v, "keyPresses", keyPresses);
    field(v, "secondaryPresses", secondaryPresses);
    field(v, "ratio", ratio);
    field(v, "third", third);
    field(v, "flag", flag);
    field(v, "word", word);
    field(v, "numbers", numbers);
    field(v, "tint", tint);
    field(v, "label", label);
    field(v, "labels", labels);
    field(v, "icon", icon);
    field(v, "button", button);
    field(v, "lockedButton", lockedButton);
    field(v, "hiddenButton", hiddenButton);
    field(v, "disabledButton", disabledButton);
    field(v, "inactiveButton", inactiveButton);
    field(v, "slider", slider);
    field(v, "list", list);
    field(v, "screen", screen);
    field(v, "material", material);
    field(v, "animator", animator);
    field(v, "sound", sound);
    field(v, "other", other);
    field(v, "self", self);
    field(v, "plain", plain);
    field(v, "iconObject", iconObject);
    field(v, "hiddenLabel", hiddenLabel);
    field(v, "strip", strip);
  }
};

// Lives in scene 1 only, to show that input is looked up in the scene of the frame that takes it.
class Second : public Component {
 public:
  std::int32_t touched = 0;
  void Touch() { ++touched; }
  const ClassInfo& classInfo() const override {
    static constexpr std::array kOperations = {CASESIM_OPERATION(Second, Touch)};
    static const ClassInfo info{"Second", kOperations};
    return info;
  }
  void visitFields(FieldVisitor& v) override { field(v, "touched", touched); }
};

// Creates an object that carries a single component of type T. Without a parent it lands directly
// under the root, which is why the label's path reads Canvas/Label.
template <class T>
T& element(Scene& scene, const std::string& name, GameObject* parent = nullptr) {
  return scene.createObject(name, parent).addComponent<T>();
}

// The target must list an operation called Press, since the button is bound to it by name. The
// Image is added before the Button, and the dump test counts on finding the Button as component 1.
inline Button& button(Scene& scene, const std::string& name, Component& target, GameObject* parent = nullptr) {
  GameObject& o = scene.createObject(name, parent);
  o.size = {200, 100};
  o.addComponent<Image>().sprite = "button";
  auto& b = o.addComponent<Button>();
  b.bind(target, "Press");
  return b;
}

// Three children for the children command: one with labels on itself and on a nested object, one
// with no label, and one whose label is two levels down.
inline void buildCards(Scene& scene, GameObject& list) {
  GameObject& first = scene.createObject("Card0", &list);
  first.addComponent<Text>().text = "Tarn | Ashfall";
  GameObject& price = scene.createObject("Price", &first);
  price.addComponent<Text>().text = "$1.00";
  price.addComponent<Text>().text = "tier 2";
  scene.createObject("Card1", &list).addComponent<Image>();
  GameObject& third = scene.createObject("Card2", &list);
  scene.createObject("Deep", &scene.createObject("Frame", &third)).addComponent<Text>().text = "Rook\nFade";
}

// Away from the other elements: a round button at (400, 400) hit only on its disc, and a strip
// at (0, 600), 400 by 100, scrolling a row 1000 wide.
inline void buildPointerTargets(Scene& scene, Counter& c) {
  Button& disc = button(scene, "DiscButton", c);
  disc.gameObject().position = {400, 400};
  // Replaces the 200 by 100 size set by button(), so the disc covers 400 to 500 on both axes.
  disc.gameObject().size = {100, 100};
  Image& picture = *disc.gameObject().getComponent<Image>();
  picture.sprite = "disc";
  // Lies between the two alpha values the harness gives for the disc, 0 outside the circle and 1
  // inside, so a touch on a corner passes it by.
  picture.alphaHitTestMinimumThreshold = 0.1f;
  GameObject& view = scene.createObject("StripView");
  view.position = {0, 600};
  view.size = {400, 100};
  auto& scroll = view.addComponent<ScrollView>();
  scroll.horizontal = true;
  scroll.vertical = false;
  c.strip = &scene.createObject("StripRow", &view);
  // The row is 600 wider than its view, so its x can run from 0 down to -600.
  c.strip->size = {1000, 100};
  c.strip->addComponent<Image>().sprite = "row";
  scroll.content = c.strip;
}

// Host has to be created first: the dump test expects it as the root's first child, and the
// buttons need the Counter to bind to.
inline void buildCounterScene(Scene& scene) {
  GameObject& host = scene.createObject("Host");
  auto& c = host.addComponent<Counter>();
  c.self = &c;
  c.label = &element<Text>(scene, "Label");
  c.label->color = c.tint;
  // Element 0 is the same Text as label, so both print the same content once update() has run.
  c.labels = {c.label, &element<Text>(scene, "Caption")};
  c.labels[1]->text = "Caption";
  c.icon = &element<Image>(scene, "Icon");
  c.icon->sprite = "coin";
  c.icon->color = {0, 1, 0, 1};
  c.button = &button(scene, "PressButton", c);
  Button& locked = button(scene, "LockedButton", c);
  locked.interactable = false;
  c.lockedButton = &locked.gameObject();
  GameObject& panel = scene.createObject("ClosedPanel");
  // Just the panel is switched off. The button inside stays active itself, which tests that a
  // parent's state counts.
  panel.setActive(false);
  c.hiddenButton = &button(scene, "HiddenButton", c, &panel);
  c.disabledButton = &button(scene, "DisabledButton", c);
  c.disabledButton->enabled = false;
  c.inactiveButton = &button(scene, "InactiveButton", c).gameObject();
  c.inactiveButton->setActive(false);
  c.slider = &element<Slider>(scene, "Bar");
  c.slider->setMaxValue(100);
  c.slider->setValue(37.5f);
  c.list = &scene.createObject("List");
  buildCards(scene, *c.list);
  c.material = &scene.createMaterial("screen", "lcd");
  c.material->mainTextureOffset = {0.25f, 0};
  c.screen = &element<MeshRenderer>(scene, "Screen");
  c.screen->setMaterial(c.material);
  c.animator = &element<Animator>(scene, "Case");
  c.animator->setBool("IsOpened", true);
  c.animator->setBool("Glow", false);
  c.sound = &element<AudioSource>(scene, "Click");
  c.sound->clip = "click";
  c.sound->pitch = 1.5f;
  c.plain = &scene.createObject("Plain");
  c.plain->setActive(false);
  c.iconObject = &c.icon->gameObject();
  c.hiddenLabel = &c.labels[1]->gameObject();
  // Switches off the object and not its Text, so labels[1] still prints the caption while
  // hiddenLabel reports active=false.
  c.hiddenLabel->setActive(false);
  buildPointerTargets(scene, c);
}

inline void buildSecondScene(Scene& scene) { scene.createObject("Second").addComponent<Second>(); }

// A scene's place in this list is its index: "load 0" builds the Counter scene and loadScene(1)
// the Second scene. The canvas is 1080 by 1920.
inline BuildList scriptTestBuild() { return BuildList{{buildCounterScene, buildSecondScene}, {1080, 1920}}; }

// A memory store that remembers what each commit made durable, as a file would hold it.
class RecordingStore final : public MapStore {
 public:
  std::map<std::string, PrefValue> durable;

 protected:
  bool persist(const FrameChanges& changes) override {
    // Clearing has to come before the writes; the other way round, keys written in the same commit
    // as a delete-all would be lost.
    if (changes.deletedAll) durable.clear();
    for (const WrittenKey& w : changes.written) durable[std::string(w.key)] = w.value;
    return true;
  }
};

// Something covering the scene, as the house advertisement does.
class Curtain final : public EngineOverlay {
 public:
  bool shown = false;
  void frame(float) override {}
  bool visible() const override { return shown; }
  void draw(DrawList&) const override {}
  void tap(Vec2, Vec2) override {}
};

// An engine on the test build with the runner's own generator, and the output of every run.
struct ScriptHarness {
  ScriptHarness() {
    EngineServices services;
    services.store = &store;
    services.random = &random;
    // The disc's picture is opaque on its circle only.
    services.spriteAlpha = [](std::string_view sprite, float u, float v) {
      if (sprite != "disc") return 1.0f;
      // u and v run from 0 to 1 across the picture, and 0.25 is the square of the radius 0.5, so
      // the circle touches all four edges and the corners are clear.
      return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) <= 0.25f ? 1.0f : 0.0f;
    };
    engine = std::make_unique<Engine>(scriptTestBuild(), services);
    engine->setOverlay(&curtain);
    engine->log().echoToStderr = false;
  }

  // Parses and runs `text`; the error of either step, if any.
  std::optional<ScriptError> run(std::string_view text) {
    ParsedScript parsed = parseScript(text, engine->sceneCount());
    // Returns before a runner exists, so a script that does not parse changes neither the engine
    // nor the store.
    if (parsed.error) return parsed.error;
    // Each run gets its own runner, while the scene, clock, preferences and generator carry over
    // from the run before.
    ScriptRunner runner({*engine, random, &curtain, [](const DrawList& list) { return renderSvg(list); }}, out);
    return runner.run(parsed.script);
  }
  // Runs a script that must succeed and returns its output.
  std::string output(std::string_view text) {
    // Drops the text of earlier runs. On failure the lines printed before the error are not
    // returned, so a test that expects output shows the error message in its place.
    out.str({});
    if (auto error = run(text)) return "error at line " + std::to_string(error->line) + ": " + error->message;
    return out.str();
  }
  // Needs scene 0 to be live with its Counter, as the result of find is used without a null check.
  Counter& counter() { return *engine->find<Counter>(); }

  RecordingStore store;
  ScriptRandom random{7};
  Curtain curtain;
  std::unique_ptr<Engine> engine;
  std::ostringstream out;
};

}  // namespace casesim::testing
