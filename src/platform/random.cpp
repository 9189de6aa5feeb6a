#include "platform/random.h"

#include <algorithm>
#include <bit>
#include <random>

namespace casesim {

namespace {

constexpr std::uint32_t kUnitSteps = (1u << 24) - 1;

std::uint64_t splitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t seedFromSystem() {
  std::random_device device;
  const std::uint64_t high = device();
  const std::uint64_t low = device();
  return (high << 32) | low;
}

}  // namespace

Random::~Random() = default;

float unitFromBits(std::uint32_t bits) {
  // 2^24 - 1 and every 24-bit count are exact in a float, so the quotient is correctly
  // rounded and k = 2^24 - 1 gives exactly 1.
  return static_cast<float>(bits & kUnitSteps) / static_cast<float>(kUnitSteps);
}

float mapUnit(float a, float b, float u) {
  // a + (b - a) can miss b by an ulp when b - a rounds, which would make b unreachable.
  if (u >= 1.0f) {
    return b;
  }
  // Separate statements keep compilers from fusing the multiply and add, which would change
  // results between platforms.
  const float offset = (b - a) * u;
  const float value = a + offset;
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

SeededRandom::SeededRandom(std::uint64_t seed) {
  // splitmix64 is a bijection of its counter, so the four words are never all zero.
  for (std::uint64_t& word : state_) {
    word = splitMix64(seed);
  }
}

std::uint64_t SeededRandom::nextBits() {
  const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = std::rotl(state_[3], 45);
  return result;
}

std::int32_t SeededRandom::range(std::int32_t a, std::int32_t b) {
  if (b <= a) {
    return a;
  }
  // Lemire's multiply-and-reject: unbiased, and almost never needs a second draw.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  std::uint64_t product = (nextBits() >> 32) * span;
  if (static_cast<std::uint32_t>(product) < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (static_cast<std::uint32_t>(product) < threshold) {
      product = (nextBits() >> 32) * span;
    }
  }
  return static_cast<std::int32_t>(a + static_cast<std::int64_t>(product >> 32));
}

float SeededRandom::range(float a, float b) {
  return mapUnit(a, b, unitFromBits(static_cast<std::uint32_t>(nextBits() >> 40)));
}

SystemRandom::SystemRandom() : SeededRandom(seedFromSystem()) {}

}  // namespace casesim
