#pragma once

#include <cstdint>

namespace casesim {

// The pace of a roll, shared by the three roll components, which expose these fields as their own.
struct RollTiming {
  float rollRate = 0.12f;  // seconds between two roll steps; grows during the roll
  float timer = 0.0f;      // since the last roll step
  float rollTimer = 0.0f;  // since the last growth of rollRate
  std::int32_t rollCount = 0;
  std::int32_t maxRoll = 24;

  // One fixed step of a running roll. `over` tells whether the roll has made all its steps;
  // then `handOver()` runs and no step is made. Otherwise, once the step interval is reached,
  // `step()` runs, and only after it the timer restarts and the count grows.
  template <class Step, class HandOver>
  void advance(float dt, bool over, Step&& step, HandOver&& handOver) {
    timer += dt;
    rollTimer += dt;
    if (rollTimer >= 1.0f) {
      if (rollRate < 1.0f) rollRate = rollRate + rollRate * 0.5f;
      rollTimer = 0.0f;
    }
    if (over) {
      handOver();
      return;
    }
    if (timer >= rollRate) {
      step();
      timer = 0.0f;
      rollCount += 1;
    }
  }

  bool finished(bool fastOpen) const { return fastOpen ? rollCount > 0 : rollCount >= maxRoll; }
};

}  // namespace casesim
