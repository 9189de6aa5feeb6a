#pragma once

#include <cstdint>
#include <optional>

#include "platform/random.h"

namespace casesim {

// The generator a script plays with: the operating system's until the script (or --seed) gives
// a seed, then a seeded one, so a seeded script repeats exactly. The engine keeps one Random for
// its whole life, hence the switch inside.
class ScriptRandom final : public Random {
 public:
  explicit ScriptRandom(std::optional<std::uint64_t> seed = std::nullopt);

  void reseed(std::uint64_t seed);

  std::int32_t range(std::int32_t a, std::int32_t b) override;
  float range(float a, float b) override;

 private:
  Random& active();

  SystemRandom system_;
  std::optional<SeededRandom> seeded_;
};

}  // namespace casesim
