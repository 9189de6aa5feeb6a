#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads_service.h"
#include "platform/audio.h"
#include "platform/draw_list.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/number_format.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/rendering.h"
#include "platform/stand_in_pool.h"

namespace casesim {

class Engine;

// One loaded scene: its hierarchy under a canvas root, its templates and material assets, and
// its live components in creation order.
class Scene {
 public:
  Scene(Engine& engine, int buildIndex, Vec2 canvas);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Engine& engine() const { return *engine_; }
  int buildIndex() const { return buildIndex_; }
  GameObject& root() { return *root_; }

  // An object of the hierarchy under `parent` (the root when null).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A template outside the hierarchy: never updated, only copied by spawn().
  GameObject& createTemplate(std::string name);
  Material& createMaterial(std::string name, std::string texture);
  // A deep copy of `original` with its components and children, made the last child of
  // `parent` (the root when null). References inside the copy that pointed into the original
  // point into the copy. The copy's components awake at once.
  GameObject& spawn(const GameObject& original, GameObject* parent = nullptr);
  // The same copy with its children left to `maker`, made the first time anything looks into them.
  // A template whose own components refer to anything is copied whole at once instead.
  GameObject& spawnDeferred(const GameObject& original, GameObject* parent, const DeferredChildren& maker,
                            std::uint32_t key);

  const std::vector<Component*>& components() const { return all_; }
  // The copies that draw cards whose children are deferred; read-only passes take a card's
  // parts from here so that looking at a card never makes them.
  StandInPool& standIns() { return standIns_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class StandInPool;
  void registerComponent(Component& c);
  void enlist(Component& c);
  GameObject& spawnCopy(const GameObject& original, GameObject* parent, bool withChildren);
  // Copies of the children of `prototype` under `object`, as spawn() would have made them.
  void copyChildren(const GameObject& prototype, GameObject& object);
  void bringToLife(GameObject& placed, std::vector<Component*>& created);
  bool inHierarchy(const GameObject& o) const;
  void awakeAll();
  void destroyAll();

  Engine* engine_;
  int buildIndex_;
  std::unique_ptr<GameObject> root_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  StandInPool standIns_{*this};
  std::vector<std::unique_ptr<Material>> materials_;
  std::vector<Component*> all_;      // every live component, creation order
  std::vector<Component*> ticking_;  // those that receive frame calls
  bool building_ = true;

  // Buffers of spawn(), kept so that copying a card allocates only the copy itself.
  struct SpawnScratch {
    std::vector<std::pair<const GameObject*, GameObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;
    std::vector<Component*> created;
  };
  SpawnScratch spawnScratch_;
  int spawnDepth_ = 0;
  struct SpawnFrame;
};

using SceneBuilder = std::function<void(Scene&)>;

struct BuildList {
  std::vector<SceneBuilder> scenes;
  Vec2 canvas{1080, 1920};
  // A build laid out for screens of any height takes the screen's aspect up to this height;
  // 0 keeps `canvas` on every screen (a wider screen is always letterboxed).
  float tallestCanvas = 0.0f;
  // A finger's least target, each way: a button drawn smaller takes taps this far around its
  // middle (where nothing drawn over it or pressed exactly is in the way). 0: its drawing only.
  float minTouchSide = 0.0f;
};

// Something drawn above the scene that takes the taps while it shows (the house advertisement).
class EngineOverlay {
 public:
  virtual ~EngineOverlay() = default;
  virtual void frame(float dt) = 0;
  virtual bool visible() const = 0;
  virtual void draw(DrawList& list) const = 0;
  // A tap at `at` while visible; the overlay swallows every tap.
  virtual void tap(Vec2 at, Vec2 canvas) = 0;
};

// Reads the alpha of a sprite at (u, v) in 0..1 of its rectangle; used by the alpha hit test.
using SpriteAlpha = std::function<float(std::string_view sprite, float u, float v)>;

struct DebugLog {
  std::vector<std::string> lines;
  bool echoToStderr = true;
  void write(std::string line);
};

struct EngineServices {
  PreferenceStore* store = nullptr;
  Random* random = nullptr;
  NumberCulture culture;
  RuntimePlatform platform = RuntimePlatform::Other;
  AdsService* ads = nullptr;
  SpriteAlpha spriteAlpha;
};

// What the player asked of the page around the game, kept there and not in the game's store.
struct PlayerOptions {
  bool reducedMotion = false;  // things step into place instead of sliding or bursting
  bool skipRoll = false;       // every phone opening goes straight to its reveal
};

// The frame loop. One tick(dt), in this order: a requested scene load takes effect; the input
// of the frame is dispatched; fixed steps run from the accumulator; update() runs for every live
// component in creation order; due delayed calls run; the store commits what changed.
class Engine {
 public:
  static constexpr float kFixedStep = 0.02f;

  Engine(BuildList buildList, EngineServices services);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  void tick(float dt);

  // Front-end input for the next frame.
  void pointerDown(Vec2 at, int button = 0);
  void pointerMove(Vec2 at);
  void pointerUp(Vec2 at, int button = 0);
  void wheel(Vec2 at, Vec2 delta);
  void keyDown(std::string key);
  // A pointer button going down with no position (a mouse button the scene listens for).
  void pointerButton(int button);
  // Runs `action` in the input phase of the next frame, as a bound button would.
  void queueAction(std::function<void()> action);

  const DrawList& drawList();
  std::vector<AudioEvent> takeAudioEvents();
  DebugLog& log() { return log_; }

  // Services for components. During fixed steps deltaTime() is the fixed step.
  float deltaTime() const { return deltaTime_; }
  float fixedDeltaTime() const { return kFixedStep; }
  double time() const { return time_; }
  long frameCount() const { return frameCount_; }
  bool keyWentDown(std::string_view key) const;
  // A finger held still for half a second counts as the secondary button (1) going down.
  bool pointerButtonWentDown(int button) const;
  Vec2 pointerPosition() const { return pointer_; }
  Random& random() { return *services_.random; }
  PreferenceStore& store() { return *services_.store; }
  const PreferenceStore& store() const { return *services_.store; }
  const NumberCulture& culture() const { return services_.culture; }
  RuntimePlatform platform() const { return services_.platform; }
  const PlayerOptions& playerOptions() const { return playerOptions_; }
  void setPlayerOptions(PlayerOptions options) { playerOptions_ = options; }
  AdsService* ads() { return services_.ads; }
  void setAds(AdsService* ads) { services_.ads = ads; }
  void setOverlay(EngineOverlay* overlay) { overlay_ = overlay; }
  void setSpriteAlpha(SpriteAlpha alpha) { services_.spriteAlpha = std::move(alpha); }
  float spriteAlpha(std::string_view sprite, float u, float v) const;
  void emitAudio(AudioEvent event, const class AudioSource* pitchFrom = nullptr);

  // Schedules `operation` of `target` (by name, from its table) once after `delay` seconds.
  void invoke(Component& target, std::string_view operation, float delay);
  // The live instance of a type in the current scene, active ones first; null if none.
  template <class T>
  T* find() const {
    T* inactive = nullptr;
    if (!scene_) return nullptr;
    for (Component* c : scene_->all_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed()) {
        if (c->gameObject().activeInHierarchy()) return t;
        if (!inactive) inactive = t;
      }
    return inactive;
  }
  Component* findByClassName(std::string_view className) const;

  void loadScene(int buildIndex);  // takes effect at the start of the next frame
  int activeSceneBuildIndex() const { return scene_ ? scene_->buildIndex() : -1; }
  int sceneCount() const { return static_cast<int>(buildList_.scenes.size()); }
  Scene* scene() const { return scene_.get(); }
  // A number no other scene load of any engine in this process has had, so what is kept of a
  // scene is told apart from a new scene built where the last one lay.
  std::uint64_t sceneSerial() const { return sceneSerial_; }
  // The canvas the scene is laid out on: the build's own until a front end gives another
  // (a phone's screen is taller than 9:16). Scenes are built on the build's canvas and their
  // anchored objects then follow this one.
  Vec2 canvas() const { return canvas_; }
  void setCanvas(Vec2 canvas);
  // The canvas for a screen `aspect` (height over width) times as tall as it is wide: the
  // build's width, and the screen's height within the build's own and its tallest.
  void fitCanvasTo(float aspect);

  // One press of a button this frame by a finger or a key; `refused` when it could not be pressed.
  struct Press {
    const class Button* button;
    bool refused;
  };
  const std::vector<Press>& presses() const { return presses_; }
  void notePress(const class Button& button, bool refused) { presses_.push_back({&button, refused}); }
  KeyboardFocus& focus() { return focus_; }
  const KeyboardFocus& focus() const { return focus_; }
  // A line a scene leaves for the next one it loads (what a press did, told after the reload).
  void leaveForNextScene(std::string line) { leftLine_ = std::move(line); }
  std::string takeLeftLine() { return std::exchange(leftLine_, {}); }

  // The button a tap at `at` would reach (topmost raycast target, alpha test passed); null if none.
  // A tap beside every drawn button reaches the nearest one whose touch area holds it.
  class Button* buttonAt(Vec2 at) const;
  // Where a finger reaches a button drawn at `drawn` (in a viewport `clip`, w == 0: none).
  Rect touchArea(Rect drawn, Rect clip) const;

 private:
  struct PointerEvent {
    enum class Type : std::uint8_t { Down, Move, Up, Wheel, Button } type;
    Vec2 at;
    Vec2 delta;
    int button = 0;
  };
  struct DelayedCall {
    Component* target;
    const Operation* operation;
    double due;
    std::uint64_t number;  // scheduling order, for calls due at the same time
  };
  struct PendingSound {
    AudioEvent event;
    const class AudioSource* pitchFrom;
  };

  void applySceneLoad();
  void dispatchInput();
  void dispatchPointer(const PointerEvent& e);
  void noteLongPress();
  void runFixedSteps(float dt);
  void runUpdates();
  void runDelayedCalls();
  void finishAudio();
  void commitStore();
  void ensureStarted(Component& c);
  class ScrollView* scrollViewAt(Vec2 at) const;

  BuildList buildList_;
  Vec2 canvas_;
  EngineServices services_;
  PlayerOptions playerOptions_;
  std::unique_ptr<Scene> scene_;
  int pendingLoad_ = 0;
  bool loadPending_ = false;
  float deltaTime_ = 0.0f;
  double time_ = 0.0;
  double accumulator_ = 0.0;
  long frameCount_ = 0;

  std::vector<std::function<void()>> actions_;
  std::vector<std::string> keysQueued_, keysDown_;
  std::vector<int> buttonsQueued_, buttonsDown_;
  std::string leftLine_;
  Vec2 pointer_;
  Vec2 pressAt_;
  bool holding_ = false;  // the primary pointer is down
  double holdSince_ = 0.0;
  class Button* pressed_ = nullptr;
  class ScrollView* dragging_ = nullptr;
  bool dragMoved_ = false;

  std::vector<DelayedCall> delayed_;
  std::vector<DelayedCall> dueCalls_;
  std::uint64_t nextCallNumber_ = 0;
  std::vector<PendingSound> sounds_;
  std::vector<AudioEvent> audioOut_;
  DrawList drawList_;
  EngineOverlay* overlay_ = nullptr;
  DebugLog log_;
  bool commitFailing_ = false;
  std::vector<Press> presses_;
  std::uint64_t sceneSerial_ = 0;
  KeyboardFocus focus_;
};

}  // namespace casesim
