#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/random.h"

namespace casesim {

// A Random whose draws a test decides. Every call is recorded with the range it asked for, so a
// test can check what the code under test requested as well as what it did with the answer.
// Like the real generator, an empty integer range answers a without using a queued value.
// Running out of values, or queuing a value outside the requested range, fails the test and
// answers a, which keeps the code under test in bounds.
class ScriptedRandom : public Random {
 public:
  template <typename T>
  struct Call {
    T a;
    T b;
    bool operator==(const Call&) const = default;
  };

  ScriptedRandom& queueInts(std::initializer_list<std::int32_t> values) {
    ints_.insert(ints_.end(), values);
    return *this;
  }
  ScriptedRandom& queueFloats(std::initializer_list<float> values) {
    floats_.insert(floats_.end(), values);
    return *this;
  }

  std::int32_t range(std::int32_t a, std::int32_t b) override {
    intCalls.push_back({a, b});
    if (b <= a) {
      return a;
    }
    if (ints_.empty()) {
      ADD_FAILURE() << "ScriptedRandom: no integer queued for range(" << a << ", " << b << ")";
      return a;
    }
    const std::int32_t value = take(ints_);
    if (value < a || value >= b) {
      ADD_FAILURE() << "ScriptedRandom: queued " << value << " lies outside [" << a << ", " << b << ")";
      return a;
    }
    return value;
  }

  float range(float a, float b) override {
    floatCalls.push_back({a, b});
    if (floats_.empty()) {
      ADD_FAILURE() << "ScriptedRandom: no float queued for range(" << a << ", " << b << ")";
      return a;
    }
    const float value = take(floats_);
    if (!(value >= std::min(a, b) && value <= std::max(a, b))) {
      ADD_FAILURE() << "ScriptedRandom: queued " << value << " lies outside [" << a << ", " << b << "]";
      return a;
    }
    return value;
  }

  std::size_t remainingInts() const { return ints_.size(); }
  std::size_t remainingFloats() const { return floats_.size(); }

  std::vector<Call<std::int32_t>> intCalls;
  std::vector<Call<float>> floatCalls;

 private:
  template <typename T>
  static T take(std::deque<T>& queue) {
    const T value = queue.front();
    queue.pop_front();
    return value;
  }

  std::deque<std::int32_t> ints_;
  std::deque<float> floats_;
};

// Answers every real draw with the same point of the unit interval, placed as the game's
// generator places it, so 0 and 1 give the two ends of a band exactly.
class UnitRandom : public Random {
 public:
  explicit UnitRandom(float u) : u_(u) {}
  std::int32_t range(std::int32_t a, std::int32_t) override { return a; }
  float range(float a, float b) override { return mapUnit(a, b, u_); }

 private:
  float u_;
};

}  // namespace casesim
