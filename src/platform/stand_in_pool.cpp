#include "platform/stand_in_pool.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// The pool keeps at least this many copies, and twice the most one draw has needed: enough for
// a screen of cards and the rows scrolling in, however tall the screen.
constexpr std::size_t kFewestKept = 32;

// Parts that only show something: a copy of them drawn in a card's place looks and answers like
// the card's own. Anything that refers elsewhere (a button's bindings) or does frame work must be
// the card's own part, so such cards are made as before.
bool onlyShows(const GameObject& o) {
  for (const auto& c : o.components()) {
    const bool drawn = dynamic_cast<const UIElement*>(c.get()) || dynamic_cast<const MeshRenderer*>(c.get()) ||
                       dynamic_cast<const Animator*>(c.get());
    if (!drawn || c->holdsReferences()) return false;
  }
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (!onlyShows(*o.child(i))) return false;
  return true;
}

bool partsOnlyShow(const GameObject& prototype) {
  for (std::size_t i = 0; i < prototype.childCount(); ++i)
    if (!onlyShows(*prototype.child(i))) return false;
  return true;
}

}  // namespace

StandInPool::StandInPool(Scene& scene) : scene_(&scene) {}

StandInPool::~StandInPool() = default;

void StandInPool::beginDraw() {
  ++draw_;
  usedThisDraw_ = 0;
}

const GameObject& StandInPool::childrenOf(const GameObject& object) {
  const DeferredChildren* maker = object.deferred_;
  if (!maker) return object;
  const std::uint32_t key = object.deferredKey_;
  if (const auto held = copyOf_.find(&object); held != copyOf_.end()) {
    StandIn& s = standIns_[held->second];
    if (s.maker == maker && s.key == key) return use(s);
  }
  if (!partsOnlyShow(maker->prototype())) return object;
  StandIn& s = vacant();
  fill(s, object, *maker, key);
  return use(s);
}

const GameObject& StandInPool::use(StandIn& standIn) {
  if (standIn.drawn != draw_) {
    standIn.drawn = draw_;
    mostInOneDraw_ = std::max(mostInOneDraw_, ++usedThisDraw_);
  }
  return *standIn.holder;
}

// The pool holds more than one draw uses, so the least recently drawn copy is never one the
// current draw has used.
StandInPool::StandIn& StandInPool::vacant() {
  if (standIns_.size() < std::max(kFewestKept, 2 * mostInOneDraw_)) return standIns_.emplace_back();
  return *std::min_element(standIns_.begin(), standIns_.end(),
                           [](const StandIn& a, const StandIn& b) { return a.drawn < b.drawn; });
}

// A fresh copy each time, so a refilled card shows nothing of the row it held before: fill()
// writes only what differs from the prototype.
void StandInPool::fill(StandIn& standIn, const GameObject& card, const DeferredChildren& maker, std::uint32_t key) {
  const GameObject& prototype = maker.prototype();
  const auto index = static_cast<std::size_t>(&standIn - standIns_.data());
  if (const auto held = copyOf_.find(standIn.card); held != copyOf_.end() && held->second == index) copyOf_.erase(held);
  copyOf_[&card] = index;
  standIn.holder = std::make_unique<GameObject>(*scene_, prototype.name);
  scene_->copyChildren(prototype, *standIn.holder);
  maker.fill(*standIn.holder, key);
  for (auto& part : standIn.holder->children_) part->parent_ = const_cast<GameObject*>(&card);
  standIn.card = &card;
  standIn.maker = &maker;
  standIn.key = key;
  standIn.drawn = 0;
}

}  // namespace casesim
