#pragma once

#include <cstddef>

namespace casesim::testing {

// Counts the heap allocations made while it lives, and notes the largest, so a test can say that a piece of per-frame
// work reuses its buffers. One counter at a time; the tests run on one thread.
class AllocationCounter {
 public:
  AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  ~AllocationCounter();

  std::size_t count() const;
  // The size in bytes of the largest single allocation counted.
  std::size_t largest() const;
};

}  // namespace casesim::testing
