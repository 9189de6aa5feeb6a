#pragma once

#include <array>
#include <cstdint>

namespace casesim {

// Every random decision of the game goes through this, so tests can script the outcomes.
class Random {
 public:
  virtual ~Random();

  // Uniform in [a, b); an empty range gives a.
  virtual std::int32_t range(std::int32_t a, std::int32_t b) = 0;
  // Uniform in [a, b] with both ends possible.
  virtual float range(float a, float b) = 0;
};

// Maps the low 24 bits of `bits` onto [0, 1] in equal steps of 1 / (2^24 - 1), so that both
// 0 and 1 come out exactly.
float unitFromBits(std::uint32_t bits);
// Places a unit draw on [a, b]: u = 0 gives a and u = 1 gives b exactly, and rounding never
// leaves the interval. The order of a and b does not matter.
float mapUnit(float a, float b, float u);

// xoshiro256** seeded through splitmix64: small, fast, and the same sequence for a seed on
// every compiler and platform, because the draws avoid the standard distributions.
class SeededRandom : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed);

  std::int32_t range(std::int32_t a, std::int32_t b) override;
  float range(float a, float b) override;

  std::uint64_t nextBits();

 private:
  std::array<std::uint64_t, 4> state_{};
};

// The production generator: seeded by the operating system, never by a constant.
class SystemRandom final : public SeededRandom {
 public:
  SystemRandom();
};

}  // namespace casesim
