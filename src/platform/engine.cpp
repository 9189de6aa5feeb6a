#include "platform/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/ui.h"

namespace casesim {

namespace {

// Fixed steps and delayed calls compare sums of float frame times; this absorbs their rounding.
constexpr double kTimeEpsilon = 1e-6;
// 250 fixed steps.
constexpr double kMaxOwedTime = 5.0;
constexpr float kDragThreshold = 12.0f;
// A finger held still this long stands for the secondary button, where there is none to press.
constexpr double kLongPressSeconds = 0.5;
constexpr int kSecondaryButton = 1;

// Rewrites references that point into a template so that they point into its copy.
class RemapVisitor final : public FieldVisitor {
 public:
  // Keeps references to the caller's pair lists, so the lists must outlive the visitor.
  // cloneTree() fills them through it while copying, and the visits that follow see every pair.
  RemapVisitor(std::vector<std::pair<const GameObject*, GameObject*>>& objects,
               std::vector<std::pair<const Component*, Component*>>& components)
      : objects(objects), components(components) {}

  std::vector<std::pair<const GameObject*, GameObject*>>& objects;
  std::vector<std::pair<const Component*, Component*>>& components;

  // Plain values and materials do not point into the copied tree, so they stay as the clone has
  // them.
  void visit(FieldId, std::int32_t&) override {}
  void visit(FieldId, float&) override {}
  void visit(FieldId, bool&) override {}
  void visit(FieldId, std::string&) override {}
  void visit(FieldId, Color&) override {}
  void visit(FieldId, Material*&) override {}
  // A pointer with no matching pair, such as null or one to an object outside the template, keeps
  // its value. The loop runs on after a match, but no fresh copy is itself listed as an original,
  // so `v` changes at most once.
  void visit(FieldId, GameObject*& v) override {
    for (auto& [from, to] : objects)
      if (from == v) v = to;
  }
  void visit(FieldId, Component*& v) override {
    for (auto& [from, to] : components)
      if (from == v) v = to;
  }
};

Color tinted(Color c, bool dim) {
  if (!dim) return c;
  return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
}

// Disjoint rectangles give a zero width or height, never a negative one: x spans 0..100 and
// 150..200 give x0 = 150, x1 = 100 and so w = 0. As a clip, w == 0 would mean unclipped, so
// callers must test the result before passing it on.
Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Fills the draw list in paint order: an object's own elements, then its children.
class DrawWalker {
 public:
  DrawWalker(DrawList& list, StandInPool& standIns) : list_(list), standIns_(standIns) {}

  // `clip` with w == 0 means unclipped; a scroll view whose viewport is clipped away hides its content.
  void walk(const GameObject& o, Vec2 at, const Rect& clip) {
    // Returning here hides the whole subtree, since children are reached only through their
    // parent.
    if (!o.activeSelf()) return;
    const Rect rect{at.x, at.y, o.size.x, o.size.y};
    const bool clipped = clip.w > 0;
    // Only a childless object is skipped for lying outside the clip; children are placed freely
    // and may reach into view when their parent does not.
    if (clipped && !rect.intersects(clip) && o.childCount() == 0) return;
    // A button that cannot be pressed dims with everything on it: its label and icon too.
    const auto* button = o.getComponent<Button>();
    const bool dims = button && (!button->interactable || !button->enabled);
    // Restores the depth on every return path below. A count is used instead of a flag so that
    // buttons can nest: a pressable button inside a disabled one adds 0, the depth stays 1, and
    // its content is still dimmed.
    struct DimGuard {
      int& depth;
      bool on;
      ~DimGuard() { depth -= on; }
    } guard{dimDepth_ += dims, dims};
    // The object's own elements use the incoming clip; only its children are cut to its viewport.
    emitOwn(o, rect, clip);
    Rect childClip = clip;
    if (o.getComponent<ScrollView>()) {
      childClip = clipped ? intersect(clip, rect) : rect;
      // An empty clip has to stop the walk here, because further down w == 0 would be read as
      // unclipped and the hidden content would be drawn.
      if (childClip.w <= 0 || childClip.h <= 0) return;
    }
    // Deferred children are drawn from a stand-in, so that drawing a card never makes its parts.
    const GameObject& parts = standIns_.childrenOf(o);
    // In a grid the cell decides where a child goes, and the child's own position is ignored.
    if (const auto* grid = o.getComponent<GridLayout>()) {
      walkGrid(parts, *grid, at, childClip);
      return;
    }
    for (std::size_t i = 0; i < parts.childCount(); ++i) {
      const GameObject& c = *parts.child(i);
      walk(c, {at.x + c.position.x, at.y + c.position.y}, childClip);
    }
  }

 private:
  void walkGrid(const GameObject& parts, const GridLayout& grid, Vec2 at, const Rect& clip) {
    const std::size_t shown = grid.shownCount();
    std::size_t first = 0, last = shown;
    if (clip.w > 0) std::tie(first, last) = grid.visibleRange(clip.y - at.y, clip.y + clip.h - at.y, shown);
    for (std::size_t i = first; i < last; ++i) {
      const Vec2 cell = grid.cellPosition(i);
      walk(*parts.child(grid.shownChild(i)), {at.x + cell.x, at.y + cell.y}, clip);
    }
  }

  void emitOwn(const GameObject& o, const Rect& rect, const Rect& clip) {
    const bool dim = dimDepth_ > 0;
    const Animator* animator = o.getComponent<Animator>();
    // Component order is paint order within one object, and one object can emit several items. The
    // items hold views of component strings, so they are valid only while those strings stay
    // unchanged.
    for (const auto& owned : o.components()) {
      const Component* c = owned.get();
      DrawItem item;
      item.rect = rect;
      item.clip = clip;
      item.object = &o;
      item.rotation = o.rotation.z;
      item.animator = animator;
      if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
        if (mesh->enabled) emitMesh(*mesh, item);
        continue;
      }
      if (const auto* image = dynamic_cast<const Image*>(c)) {
        if (!image->enabled) continue;
        item.kind = DrawItem::Kind::Image;
        item.sprite = image->sprite;
        item.color = tinted(image->color, dim);
        item.layer = image->layer;
      } else if (const auto* slider = dynamic_cast<const Slider*>(c)) {
        if (!slider->enabled) continue;
        item.kind = DrawItem::Kind::Slider;
        item.sliderMin = slider->minValue();
        item.sliderMax = slider->maxValue();
        item.sliderValue = slider->value();
        item.color = slider->backgroundColor;
        item.fillColor = slider->fillColor;
      } else if (const auto* text = dynamic_cast<const Text*>(c)) {
        if (!text->enabled || text->text.empty()) continue;
        item.kind = DrawItem::Kind::Text;
        // Both the string and the font size come from the fit to this rectangle, so the drawn text
        // can differ from the component's own.
        const Text::Fit fit = text->fit({rect.w, rect.h});
        item.text = fit.text;
        item.color = tinted(text->color, dim);
        item.fontSize = fit.fontSize;
        item.align = text->align;
        item.bold = text->bold;
      } else {
        continue;
      }
      list_.items.push_back(item);
    }
  }

  // Every material slot paints over the whole mesh, first to last, so a screen's second slot
  // lies over its first with its own texture offset.
  void emitMesh(const MeshRenderer& mesh, DrawItem item) {
    item.kind = DrawItem::Kind::Mesh;
    for (const Material* material : mesh.sharedMaterials) {
      if (!material) continue;
      item.sprite = material->texture;
      item.textureOffset = material->mainTextureOffset;
      item.textureScroll = material->mainTextureScroll;
      item.color = material->color;
      list_.items.push_back(item);
    }
  }

  DrawList& list_;
  StandInPool& standIns_;
  int dimDepth_ = 0;
};

}  // namespace

void DebugLog::write(std::string line) {
  if (echoToStderr) {
    // stdio rather than iostreams: the browser's module would carry every locale facet for cerr.
    // What was printed before comes first, as cerr's tie to cout saw to.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  lines.push_back(std::move(line));
}

// Needs an owner: it must not be called before the component has been added to an object.
Engine& Component::engine() const { return owner_->scene().engine(); }

bool Component::isActiveAndEnabled() const { return enabled && owner_ && owner_->activeInHierarchy(); }

namespace {

// Looks at the fields an operation needs as the component lists them.
class WiringVisitor final : public FieldVisitor {
 public:
  // Splits on spaces and ignores empty pieces. "panel  label" with two spaces gives end = 5, then
  // an empty piece at 6, then 7..12. The names are views into `needs`, which must outlive the
  // visitor.
  explicit WiringVisitor(std::string_view needs) {
    for (std::size_t at = 0; at < needs.size();) {
      const std::size_t end = std::min(needs.find(' ', at), needs.size());
      if (end > at) needed_.push_back({needs.substr(at, end - at)});
      at = end + 1;
    }
  }

  // A plain value counts as wired once it is listed, whatever it holds; a pointer must be non-null
  // and an array non-empty.
  void visit(FieldId id, std::int32_t&) override { note(id.name, true); }
  void visit(FieldId id, float&) override { note(id.name, true); }
  void visit(FieldId id, bool&) override { note(id.name, true); }
  void visit(FieldId id, std::string&) override { note(id.name, true); }
  void visit(FieldId id, Color&) override { note(id.name, true); }
  void visit(FieldId id, GameObject*& value) override { note(id.name, value != nullptr); }
  void visit(FieldId id, Component*& value) override { note(id.name, value != nullptr); }
  void visit(FieldId id, Material*& value) override { note(id.name, value != nullptr); }
  void array(std::string_view name, std::size_t size) override { note(name, size > 0); }

  std::string unwired() const {
    std::string names;
    for (const Need& need : needed_) {
      // A needed name that the component never listed is reported as well, so a misspelt name
      // blocks the operation instead of passing unnoticed.
      if (need.listed && need.wired) continue;
      if (!names.empty()) names += ", ";
      names += need.name;
    }
    return names;
  }

 private:
  struct Need {
    std::string_view name;
    bool listed = false;
    bool wired = true;
  };

  void note(std::string_view name, bool wired) {
    for (Need& need : needed_)
      if (need.name == name) {
        need.listed = true;
        // Sticky: if one name is visited several times, a single unwired visit marks it for good,
        // whatever comes before or after.
        need.wired = need.wired && wired;
      }
  }

  std::vector<Need> needed_;
};

}  // namespace

std::string unwiredFields(Component& target, std::string_view needs) {
  if (needs.empty()) return {};
  WiringVisitor wiring(needs);
  target.visitFields(wiring);
  return wiring.unwired();
}

void Operation::invoke(Component& target) const {
  if (const std::string missing = unwiredFields(target, needs); !missing.empty()) {
    target.engine().log().write(std::string(target.classInfo().name) + "." + std::string(name) +
                                " did not run: its fields " + missing + " are not wired in this scene");
    return;
  }
  if (runAt != nullptr) {
    runAt(target, index);
  } else {
    run(target);
  }
}

void IndexedOperations::assign(std::vector<std::string> names, void (*runAt)(Component&, std::int32_t)) {
  names_ = std::move(names);
  operations_.clear();
  operations_.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i)
    operations_.push_back({names_[i], nullptr, {}, runAt, static_cast<std::int32_t>(i)});
}

const Operation* IndexedOperations::find(std::string_view name) const {
  for (const Operation& op : operations_)
    if (op.name == name) return &op;
  return nullptr;
}

// ---- Scene ----

Scene::Scene(Engine& engine, int buildIndex, Vec2 canvas)
    : engine_(&engine), buildIndex_(buildIndex), root_(std::make_unique<GameObject>(*this, "Canvas")) {
  root_->size = canvas;
}

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  return (parent ? *parent : *root_).addChild(std::move(name));
}

GameObject& Scene::createTemplate(std::string name) {
  // Held by pointer, so the returned reference stays valid when the vector grows. Materials are
  // kept the same way.
  templates_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  return *templates_.back();
}

Material& Scene::createMaterial(std::string name, std::string texture) {
  auto m = std::make_unique<Material>();
  m->name = std::move(name);
  m->texture = std::move(texture);
  materials_.push_back(std::move(m));
  return *materials_.back();
}

namespace {

// The object's own fields, without its components or children.
std::unique_ptr<GameObject> copyObject(const GameObject& original, Scene& scene, std::size_t components,
                                       std::size_t children) {
  auto copy = std::make_unique<GameObject>(scene, original.name);
  copy->reserve(components, children);
  copy->position = original.position;
  copy->rotation = original.rotation;
  copy->size = original.size;
  // Copies the object's own flag, not whether its ancestors are active, so the copy's visibility
  // follows its new parent.
  copy->setActive(original.activeSelf());
  return copy;
}

// Clones depth first, parent before children, and appends to `created` in that order, which later
// becomes the order of registration and awake(). References still point at the originals on
// return; the caller remaps them once the whole tree exists. `top` is passed down only to name the
// template in the error.
std::unique_ptr<GameObject> cloneTree(const GameObject& original, const GameObject& top, Scene& scene,
                                      RemapVisitor& remap, std::vector<Component*>& created, bool withChildren = true) {
  auto copy = copyObject(original, scene, original.components().size(), withChildren ? original.childCount() : 0);
  remap.objects.emplace_back(&original, copy.get());
  for (const auto& c : original.components()) {
    std::unique_ptr<Component> cloned = c->clone();
    if (!cloned)
      throw std::logic_error("cannot spawn a copy of '" + top.name + "': its " + std::string(c->classInfo().name) +
                             " on '" + original.name + "' cannot be copied");
    remap.components.emplace_back(c.get(), cloned.get());
    created.push_back(cloned.get());
    copy->addComponentOwned(std::move(cloned));
  }
  if (!withChildren) return copy;
  // The recursion leaves `withChildren` at its default, so only the top object can be copied
  // without its children.
  for (std::size_t i = 0; i < original.childCount(); ++i)
    copy->adoptChildOwned(cloneTree(*original.child(i), top, scene, remap, created));
  return copy;
}

bool holdsAnyReference(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->holdsReferences()) return true;
  return false;
}

}  // namespace

// Keeps the reusable buffers of spawn() for the outermost copy; a spawn from inside a spawned
// component's awake() uses buffers of its own.
struct Scene::SpawnFrame {
  // `depth` is a reference declared before `scratch`, so the test sees the value before the
  // increment. The outermost copy sees 0 and takes the scene's buffers; a spawn from an awake()
  // sees at least 1 and uses `nested`, otherwise clearing would empty the `created` list still
  // being iterated. Clearing keeps the capacity for the next copy.
  SpawnFrame(Scene& scene) : depth(scene.spawnDepth_), scratch(depth == 0 ? scene.spawnScratch_ : nested) {
    ++depth;
    scratch.objects.clear();
    scratch.components.clear();
    scratch.created.clear();
  }
  ~SpawnFrame() { --depth; }
  SpawnFrame(const SpawnFrame&) = delete;
  SpawnFrame& operator=(const SpawnFrame&) = delete;

  int& depth;
  SpawnScratch nested;
  SpawnScratch& scratch;
};

GameObject& Scene::spawn(const GameObject& original, GameObject* parent) { return spawnCopy(original, parent, true); }

GameObject& Scene::spawnDeferred(const GameObject& original, GameObject* parent, const DeferredChildren& maker,
                                 std::uint32_t key) {
  // A bare object (the usual card) has nothing to remap or wake: the copy is the object alone.
  if (original.components().empty()) {
    GameObject& placed = (parent ? *parent : *root_).adoptChildOwned(copyObject(original, *this, 0, 0));
    placed.deferChildren(maker, key);
    return placed;
  }
  // A reference may point into the children, and with those deferred there would be no copy to
  // point it at. The whole tree is therefore copied now and filled at once.
  if (holdsAnyReference(original)) {
    GameObject& whole = spawn(original, parent);
    maker.fill(whole, key);
    return whole;
  }
  // Unless the scene is still being built, the object's own components awake inside spawnCopy(),
  // before the children are deferred, so their awake() finds no children on it.
  GameObject& placed = spawnCopy(original, parent, false);
  placed.deferChildren(maker, key);
  return placed;
}

GameObject& Scene::spawnCopy(const GameObject& original, GameObject* parent, bool withChildren) {
  SpawnFrame frame(*this);
  RemapVisitor remap(frame.scratch.objects, frame.scratch.components);
  std::vector<Component*>& created = frame.scratch.created;
  auto copy = cloneTree(original, original, *this, remap, created, withChildren);
  // Runs only after the full tree is cloned, since a component can refer to an object that comes
  // later in it.
  for (Component* c : created)
    if (c->holdsReferences()) c->visitFields(remap);
  // The copy must be attached before it is brought to life, because bringToLife() looks for the
  // canvas root among its ancestors.
  GameObject& placed = (parent ? *parent : *root_).adoptChildOwned(std::move(copy));
  bringToLife(placed, created);
  return placed;
}

void Scene::copyChildren(const GameObject& prototype, GameObject& object) {
  SpawnFrame frame(*this);
  RemapVisitor remap(frame.scratch.objects, frame.scratch.components);
  std::vector<Component*>& created = frame.scratch.created;
  // Pairs the prototype itself with the existing object, so that a child's reference to its top
  // object leads to `object`.
  remap.objects.emplace_back(&prototype, &object);
  object.reserve(object.components().size(), prototype.childCount());
  for (std::size_t i = 0; i < prototype.childCount(); ++i)
    object.adoptChildOwned(cloneTree(*prototype.child(i), prototype, *this, remap, created));
  for (Component* c : created)
    if (c->holdsReferences()) c->visitFields(remap);
  bringToLife(object, created);
}

void Scene::bringToLife(GameObject& placed, std::vector<Component*>& created) {
  // A copy placed under a template is not in the hierarchy: it is neither registered nor awoken,
  // and awakes only in copies made from it.
  if (!inHierarchy(placed)) return;
  // The whole copy is live before any of it awakes, so an awake() can find its siblings.
  for (Component* c : created) enlist(*c);
  if (!building_)
    for (Component* c : created) c->awake();
}

void Scene::registerComponent(Component& c) {
  enlist(c);
  if (!building_) c.awake();
}

void Scene::enlist(Component& c) {
  all_.push_back(&c);
  // `ticking_` keeps the same relative order as `all_`, so frame calls follow creation order.
  if (c.receivesFrameCalls()) ticking_.push_back(&c);
}

bool Scene::inHierarchy(const GameObject& o) const {
  const GameObject* top = &o;
  while (top->parent()) top = top->parent();
  return top == root_.get();
}

void Scene::awakeAll() {
  // Cleared before the loop so that components registered by an awake() awake themselves. The
  // count is taken up front so they are not awoken a second time, and indexing survives growth of
  // `all_`.
  building_ = false;
  // Components created by an awake() are awoken as they register.
  const std::size_t n = all_.size();
  for (std::size_t i = 0; i < n; ++i) all_[i]->awake();
}

void Scene::destroyAll() {
  for (Component* c : all_) {
    // Called before the flag is set, so during its own onDestroy() a component does not yet count
    // as destroyed. The loop iterates `all_` directly, so an onDestroy() must not register
    // components.
    c->onDestroy();
    c->destroyed_ = true;
  }
}

// ---- Engine ----

Engine::Engine(BuildList buildList, EngineServices services)
    : buildList_(std::move(buildList)), canvas_(buildList_.canvas), services_(std::move(services)) {
  // random() and store() dereference these two without a test, so they are required here; the
  // advertisement service and the sprite alpha reader may be absent.
  if (!services_.store || !services_.random) throw std::invalid_argument("Engine needs a store and a random source");
  drawList_.canvas = canvas_;
}

void Engine::fitCanvasTo(float aspect) {
  const Vec2 built = buildList_.canvas;
  if (!std::isfinite(aspect) || buildList_.tallestCanvas <= built.y) return setCanvas(built);
  // With a 1080 x 1920 build and a tallest canvas of 2400, an aspect of 2.0 gives 2160, 2.5 gives
  // 2700 and is cut to 2400, and 1.5 gives 1620 and is raised to 1920.
  setCanvas({built.x, std::clamp(std::round(built.x * aspect), built.y, buildList_.tallestCanvas)});
}

void Engine::setCanvas(Vec2 canvas) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(canvas.x > 0) || !(canvas.y > 0)) return;
  canvas_ = canvas;
  drawList_.canvas = canvas_;
  if (!scene_) return;
  scene_->root().size = canvas_;
  applyAnchors(scene_->root());
}

Engine::~Engine() {
  // Runs while the engine's members still exist, so an onDestroy() can still reach the log and the
  // store.
  if (scene_) scene_->destroyAll();
}

void Engine::loadScene(int buildIndex) {
  // Only recorded, since the caller may belong to the scene being replaced. A second request
  // before the next tick overrides the first.
  pendingLoad_ = buildIndex;
  loadPending_ = true;
}

void Engine::tick(float dt) {
  // A clock that stalls or jumps back must not poison the accumulator or the delayed calls.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  ++frameCount_;
  // The frame's time holds from its first call on, so a delay scheduled in start() counts from
  // the same moment as one scheduled in update().
  deltaTime_ = dt;
  time_ += dt;
  applySceneLoad();
  dispatchInput();
  if (overlay_) overlay_->frame(dt);
  runFixedSteps(dt);
  runUpdates();
  runDelayedCalls();
  // The keyboard's focus follows a dialog or scene that came up this frame.
  if (scene_ && focus_.inUse()) focus_.follow(drawList());
  finishAudio();
  commitStore();
}

// A failed commit keeps the frame's changes pending in the store, which retries them next frame;
// the player hears of it once per run of failures, not sixty times a second.
void Engine::commitStore() {
  const bool ok = services_.store->commit();
  if (!ok && !commitFailing_) log_.write("Saving failed; the game keeps trying every frame.");
  if (ok && commitFailing_) log_.write("Saving works again.");
  commitFailing_ = !ok;
}

void Engine::applySceneLoad() {
  if (!loadPending_) return;
  const int index = pendingLoad_;
  loadPending_ = false;
  if (index < 0 || index >= sceneCount()) {
    log_.write("Scene " + std::to_string(index) + " is not in the build");
    return;
  }
  if (scene_) scene_->destroyAll();
  // Sounds played up to here take their pitch from sources that are about to go.
  finishAudio();
  delayed_.clear();
  pressed_ = nullptr;
  dragging_ = nullptr;
  focus_.sceneChanging();
  scene_.reset();
  scene_ = std::make_unique<Scene>(*this, index, buildList_.canvas);
  static std::atomic<std::uint64_t> serials{0};
  sceneSerial_ = ++serials;
  buildList_.scenes[static_cast<std::size_t>(index)](*scene_);
  scene_->root().size = canvas_;
  applyAnchors(scene_->root());
  scene_->awakeAll();
  for (std::size_t i = 0; i < scene_->ticking_.size(); ++i) ensureStarted(*scene_->ticking_[i]);
}

void Engine::ensureStarted(Component& c) {
  if (c.started_ || c.destroyed_ || !c.isActiveAndEnabled()) return;
  // Set before the call so that start() cannot run twice. A component that is inactive now is
  // started by the frame loops once it is active.
  c.started_ = true;
  c.start();
}

void Engine::pointerDown(Vec2 at, int button) {
  actions_.push_back([this, at, button] { dispatchPointer({PointerEvent::Type::Down, at, {}, button}); });
}
void Engine::pointerMove(Vec2 at) {
  actions_.push_back([this, at] { dispatchPointer({PointerEvent::Type::Move, at, {}, 0}); });
}
void Engine::pointerUp(Vec2 at, int button) {
  actions_.push_back([this, at, button] { dispatchPointer({PointerEvent::Type::Up, at, {}, button}); });
}
void Engine::wheel(Vec2 at, Vec2 delta) {
  actions_.push_back([this, at, delta] { dispatchPointer({PointerEvent::Type::Wheel, at, delta, 0}); });
}
void Engine::keyDown(std::string key) { keysQueued_.push_back(std::move(key)); }
void Engine::pointerButton(int button) { buttonsQueued_.push_back(button); }
void Engine::queueAction(std::function<void()> action) { actions_.push_back(std::move(action)); }

bool Engine::keyWentDown(std::string_view key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

bool Engine::pointerButtonWentDown(int button) const {
  return std::find(buttonsDown_.begin(), buttonsDown_.end(), button) != buttonsDown_.end();
}

void Engine::dispatchInput() {
  keysDown_ = std::exchange(keysQueued_, {});
  buttonsDown_ = std::exchange(buttonsQueued_, {});
  presses_.clear();
  auto actions = std::exchange(actions_, {});
  for (auto& action : actions)
    if (scene_) action();
  if (scene_ && !keysDown_.empty() && !(overlay_ && overlay_->visible())) focus_.handleKeys(*this, keysDown_);
  noteLongPress();
}

void Engine::noteLongPress() {
  if (!holding_ || time_ - holdSince_ < kLongPressSeconds) return;
  holding_ = false;
  if (std::hypot(pointer_.x - pressAt_.x, pointer_.y - pressAt_.y) < kDragThreshold && !dragMoved_)
    buttonsDown_.push_back(kSecondaryButton);
}

void Engine::dispatchPointer(const PointerEvent& e) {
  switch (e.type) {
    case PointerEvent::Type::Down:
      pointer_ = e.at;
      buttonsDown_.push_back(e.button);
      if (overlay_ && overlay_->visible()) {
        overlay_->tap(e.at, canvas_);
        pressed_ = nullptr;
        dragging_ = nullptr;
        return;
      }
      pressAt_ = e.at;
      holding_ = e.button == 0;
      holdSince_ = time_;
      // A finger in play hides the keyboard's ring.
      focus_.clear();
      pressed_ = e.button == 0 ? buttonAt(e.at) : nullptr;
      dragging_ = scrollViewAt(e.at);
      dragMoved_ = false;
      return;
    case PointerEvent::Type::Move: {
      const Vec2 last = pointer_;
      pointer_ = e.at;
      if (!dragging_) return;
      if (!dragMoved_ && std::hypot(e.at.x - pressAt_.x, e.at.y - pressAt_.y) < kDragThreshold) return;
      if (!dragMoved_)
        dragging_->scrollBy({e.at.x - pressAt_.x, e.at.y - pressAt_.y});
      else
        dragging_->scrollBy({e.at.x - last.x, e.at.y - last.y});
      dragMoved_ = true;
      pressed_ = nullptr;
      return;
    }
    case PointerEvent::Type::Up: {
      pointer_ = e.at;
      holding_ = false;
      Button* pressed = std::exchange(pressed_, nullptr);
      dragging_ = nullptr;
      if (!pressed || dragMoved_ || buttonAt(e.at) != pressed) return;
      const bool refused = !pressed->refusal().empty();
      notePress(*pressed, refused);
      if (!refused) pressed->press();
      return;
    }
    case PointerEvent::Type::Wheel:
      if (overlay_ && overlay_->visible()) return;
      if (ScrollView* view = scrollViewAt(e.at)) view->scrollBy(e.delta);
      return;
    case PointerEvent::Type::Button:
      buttonsDown_.push_back(e.button);
      return;
  }
}

void Engine::runFixedSteps(float dt) {
  // The steps owed stop at kMaxOwedTime: after a stall (a page in the background, a frame of 1e30 s
  // in a script) the game catches up on a few seconds of fixed steps and no more, and a frame so long
  // that taking a step off the accumulator would leave it as it was still ends.
  accumulator_ = std::min(accumulator_ + dt, kMaxOwedTime);
  // Inside a fixed step the frame's elapsed time is the step, as code written for either expects.
  deltaTime_ = kFixedStep;
  while (accumulator_ + kTimeEpsilon >= kFixedStep) {
    accumulator_ -= kFixedStep;
    if (!scene_) continue;
    auto& ticking = scene_->ticking_;
    for (std::size_t i = 0; i < ticking.size(); ++i) {
      Component& c = *ticking[i];
      if (c.destroyed_ || !c.isActiveAndEnabled()) continue;
      ensureStarted(c);
      c.fixedUpdate();
    }
  }
  if (accumulator_ < 0) accumulator_ = 0;
  deltaTime_ = dt;
}

void Engine::runUpdates() {
  if (!scene_) return;
  auto& ticking = scene_->ticking_;
  // Indexed, with the size read anew each round, because an update() may spawn: the list can
  // reallocate, and newcomers are updated in this same frame.
  for (std::size_t i = 0; i < ticking.size(); ++i) {
    Component& c = *ticking[i];
    if (c.destroyed_ || !c.isActiveAndEnabled()) continue;
    ensureStarted(c);
    c.update();
  }
}

void Engine::invoke(Component& target, std::string_view operation, float delay) {
  const Operation* op = target.findOperation(operation);
  if (!op) {
    log_.write(std::string(target.classInfo().name) + " has no operation " + std::string(operation));
    return;
  }
  delayed_.push_back({&target, op, time_ + static_cast<double>(delay), nextCallNumber_++});
}

void Engine::runDelayedCalls() {
  // The due calls move to a buffer kept between frames, so a frame with nothing due allocates
  // nothing; calls scheduled while these run wait for a later frame.
  dueCalls_.clear();
  std::size_t kept = 0;
  for (const DelayedCall& call : delayed_) {
    if (call.due <= time_ + kTimeEpsilon)
      dueCalls_.push_back(call);
    else
      delayed_[kept++] = call;
  }
  if (dueCalls_.empty()) return;
  delayed_.resize(kept);
  // A long frame can make several calls due at once; they run in the order they were due.
  std::sort(dueCalls_.begin(), dueCalls_.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due < b.due : a.number < b.number;
  });
  for (const DelayedCall& call : dueCalls_)
    if (!call.target->destroyed_) call.operation->invoke(*call.target);
}

void Engine::emitAudio(AudioEvent event, const AudioSource* pitchFrom) {
  sounds_.push_back({std::move(event), pitchFrom});
}

void Engine::finishAudio() {
  for (PendingSound& s : sounds_) {
    // The pitch is read at the end of the frame, so a change made to the source after the sound
    // was emitted still applies. A destroyed source leaves the event's own pitch.
    if (s.pitchFrom && !s.pitchFrom->destroyed()) s.event.pitch = s.pitchFrom->pitch;
    audioOut_.push_back(std::move(s.event));
  }
  sounds_.clear();
}

// Events pile up over ticks until they are taken, so the front end has to collect them regularly.
std::vector<AudioEvent> Engine::takeAudioEvents() { return std::exchange(audioOut_, {}); }

Component* Engine::findByClassName(std::string_view className) const {
  if (!scene_) return nullptr;
  Component* inactive = nullptr;
  for (Component* c : scene_->all_) {
    if (c->destroyed() || c->classInfo().name != className) continue;
    if (c->gameObject().activeInHierarchy()) return c;
    if (!inactive) inactive = c;
  }
  return inactive;
}

const DrawList& Engine::drawList() {
  // The list is rebuilt on every call, and hit testing calls this too, so a reference kept from an
  // earlier call shows new contents after a buttonAt().
  drawList_.items.clear();
  drawList_.canvas = canvas_;
  if (scene_) {
    scene_->standIns().beginDraw();
    DrawWalker walker(drawList_, scene_->standIns());
    const GameObject& root = scene_->root();
    walker.walk(root, {root.position.x, root.position.y}, Rect{});
    focus_.appendRing(drawList_);
  }
  if (overlay_ && overlay_->visible()) overlay_->draw(drawList_);
  return drawList_;
}

float Engine::spriteAlpha(std::string_view sprite, float u, float v) const {
  // Without a reader each sprite counts as fully opaque.
  return services_.spriteAlpha ? services_.spriteAlpha(sprite, u, v) : 1.0f;
}

namespace {

bool hits(const DrawItem& item, Vec2 at) {
  if (!item.rect.contains(at.x, at.y)) return false;
  return item.clip.w <= 0 || item.clip.contains(at.x, at.y);
}

}  // namespace

Rect Engine::touchArea(Rect drawn, Rect clip) const {
  const float side = buildList_.minTouchSide;
  Rect area = drawn;
  if (area.w < side) area = {area.x - (side - area.w) / 2, area.y, side, area.h};
  if (area.h < side) area = {area.x, area.y - (side - area.h) / 2, area.w, side};
  return area.within(clip);
}

namespace {

Button* buttonAbove(const GameObject* o) {
  for (; o; o = o->parent())
    if (auto* b = o->getComponent<Button>()) return b;
  return nullptr;
}

float distanceOutside(const Rect& r, Vec2 at) {
  const float dx = std::max({r.x - at.x, 0.0f, at.x - (r.x + r.w)});
  const float dy = std::max({r.y - at.y, 0.0f, at.y - (r.y + r.h)});
  return std::hypot(dx, dy);
}

}  // namespace

Button* Engine::buttonAt(Vec2 at) const {
  auto& self = const_cast<Engine&>(*this);
  const DrawList& list = self.drawList();
  // The picture a tap lands on exactly, topmost first; what lies under it is covered.
  auto under = list.items.rend();
  Button* exact = nullptr;
  for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
    if (it->kind != DrawItem::Kind::Image || !it->object || !hits(*it, at)) continue;
    const Image* image = it->object->getComponent<Image>();
    if (!image || !image->raycastTarget) continue;
    if (image->alphaHitTestMinimumThreshold > 0) {
      const float u = (at.x - it->rect.x) / it->rect.w, v = (at.y - it->rect.y) / it->rect.h;
      if (spriteAlpha(image->sprite, u, v) < image->alphaHitTestMinimumThreshold) continue;
    }
    under = it;
    exact = buttonAbove(it->object);
    break;
  }
  // A dialog's scrim takes what misses its buttons, so its buttons' touch areas come first.
  if (exact && !coversCanvas(*under, canvas_)) return exact;
  if (buildList_.minTouchSide <= 0) return exact;
  Button* nearest = nullptr;
  float best = 0.0f;
  for (auto it = list.items.rbegin(); it != under; ++it) {
    if (it->kind != DrawItem::Kind::Image || !it->object || it->rect.contains(at.x, at.y)) continue;
    auto* button = it->object->getComponent<Button>();
    const Image* image = it->object->getComponent<Image>();
    if (!button || !image || !image->raycastTarget || !touchArea(it->rect, it->clip).contains(at.x, at.y)) continue;
    const float distance = distanceOutside(it->rect, at);
    if (!nearest || distance < best) {
      nearest = button;
      best = distance;
    }
  }
  return nearest ? nearest : exact;
}

ScrollView* Engine::scrollViewAt(Vec2 at) const {
  auto& self = const_cast<Engine&>(*this);
  const DrawList& list = self.drawList();
  for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
    if (it->kind != DrawItem::Kind::Image || !it->object || !hits(*it, at)) continue;
    // A disabled view takes no drag; an enabled one around it takes it instead.
    for (const GameObject* o = it->object; o; o = o->parent())
      if (auto* s = o->getComponent<ScrollView>(); s && s->enabled) return s;
    return nullptr;
  }
  return nullptr;
}

}  // namespace casesim
