#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace casesim {

class DeferredChildren;
class GameObject;
class Scene;

// Lets a card whose children are deferred be drawn without making them: a few scratch copies of
// its maker's prototype, each filled for one card's row and kept while that card is drawn, the
// least recently drawn refilled for the next card that needs one. So a list stays light however
// far it is scrolled. A copy's children name the card as their parent, so whatever climbs from
// a drawn part (a tap, the keyboard's ring, the accessibility tree) reaches the card and what
// lies above it, as from the card's own parts.
class StandInPool {
 public:
  explicit StandInPool(Scene& scene);
  StandInPool(const StandInPool&) = delete;
  StandInPool& operator=(const StandInPool&) = delete;
  ~StandInPool();

  // Starts a draw. Nothing the last draw used is refilled before the next one starts, so the
  // texts and sprites a draw list views stay valid until then.
  void beginDraw();
  // What holds the children `object` shows: `object` itself when its children are made, or when
  // its parts could act once made (buttons, frame work); else a scratch copy filled for its row.
  const GameObject& childrenOf(const GameObject& object);
  std::size_t size() const { return standIns_.size(); }

 private:
  struct StandIn {
    std::unique_ptr<GameObject> holder;  // outside the hierarchy; its children are the copies
    const GameObject* card = nullptr;
    const DeferredChildren* maker = nullptr;
    std::uint32_t key = 0;
    std::uint64_t drawn = 0;
  };

  const GameObject& use(StandIn& standIn);
  StandIn& vacant();
  void fill(StandIn& standIn, const GameObject& card, const DeferredChildren& maker, std::uint32_t key);

  Scene* scene_;
  std::vector<StandIn> standIns_;
  // Which copy holds a card, so a frame finds each card's copy without searching the pool.
  std::unordered_map<const GameObject*, std::size_t> copyOf_;
  std::uint64_t draw_ = 1;
  std::size_t usedThisDraw_ = 0;
  std::size_t mostInOneDraw_ = 0;
};

}  // namespace casesim
