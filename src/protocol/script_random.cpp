/*
 * Draws from the system generator until a seed arrives and from a seeded one afterwards, choosing
 * the source at each call.
 */
#include "protocol/script_random.h"

namespace casesim {

ScriptRandom::ScriptRandom(std::optional<std::uint64_t> seed) {
  if (seed) reseed(*seed);
}

// A later seed replaces the generator, so its sequence starts over.
void ScriptRandom::reseed(std::uint64_t seed) { seeded_.emplace(seed); }

std::int32_t ScriptRandom::range(std::int32_t a, std::int32_t b) { return active().range(a, b); }

float ScriptRandom::range(float a, float b) { return active().range(a, b); }

Random& ScriptRandom::active() {
  if (seeded_) return *seeded_;
  return system_;
}

}  // namespace casesim
