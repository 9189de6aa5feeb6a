#pragma once

#include <cstdint>

namespace casesim {

// A small generator of its own, so that a skin's camo and marble look the same on every run
// and every machine. The page's painter (shell/art.js) runs the same steps; a test holds the
// two to the same numbers.
class PatternDice {
 public:
  explicit PatternDice(std::int32_t seed) : state_(static_cast<std::uint32_t>(seed) * 2654435761u + 1013904223u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t state_;
};

}  // namespace casesim
