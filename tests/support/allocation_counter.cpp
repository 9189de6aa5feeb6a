#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace casesim::testing {
namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> largestAllocation{0};

void noteAllocation(std::size_t size) {
  if (!armed.load(std::memory_order_relaxed)) return;
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (size > largestAllocation.load(std::memory_order_relaxed))
    largestAllocation.store(size, std::memory_order_relaxed);
}

}  // namespace

AllocationCounter::AllocationCounter() {
  allocations = 0;
  largestAllocation = 0;
  armed = true;
}

AllocationCounter::~AllocationCounter() { armed = false; }

std::size_t AllocationCounter::count() const { return allocations.load(); }

std::size_t AllocationCounter::largest() const { return largestAllocation.load(); }

}  // namespace casesim::testing

#if defined(__SANITIZE_ADDRESS__)

// Under AddressSanitizer its allocator reports every allocation, so operator new stays its own
// and keeps its mismatch checks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void onMalloc(const volatile void*, std::size_t size) { casesim::testing::noteAllocation(size); }
void onFree(const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

}  // namespace

#else

// Without the sanitizer, counting happens in a replaced operator new; the array and nothrow
// forms all come here through the library's defaults.
void* operator new(std::size_t size) {
  casesim::testing::noteAllocation(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif
