#include "platform/object_pool.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CASESIM_POISON(p, n) __asan_poison_memory_region((p), (n))
#define CASESIM_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define CASESIM_POISON(p, n) ((void)(p), (void)(n))
#define CASESIM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace casesim::pool {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kClasses = kLargestPooled / kGranule;
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// The part of a class's newest chunk that no block has come from yet.
struct Fresh {
  char* next = nullptr;
  char* end = nullptr;
};

struct Pools {
  std::array<FreeBlock*, kClasses> free{};
  std::array<Fresh, kClasses> fresh{};
  std::vector<void*> chunks;
  std::size_t inUse = 0;
  std::size_t bytesInUse = 0;

  ~Pools() {
    for (void* chunk : chunks) ::operator delete(chunk);
  }
};

Pools& pools() {
  static Pools instance;
  return instance;
}

std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

// A new chunk for one class. Its blocks are handed out in order as they are asked for, rather than
// all threaded onto the free list at once: that wrote to every block of a chunk before its first
// use, which at a million cards meant touching a hundred megabytes twice.
void refill(Pools& p, std::size_t cls) {
  const std::size_t blockBytes = (cls + 1) * kGranule;
  char* chunk = static_cast<char*>(::operator new(kChunkBytes));
  p.chunks.push_back(chunk);
  const std::size_t count = kChunkBytes / blockBytes;
  p.fresh[cls] = {chunk, chunk + count * blockBytes};
  CASESIM_POISON(chunk, count * blockBytes);
}

void* takeBlock(Pools& p, std::size_t cls) {
  if (FreeBlock* block = p.free[cls]) {
    p.free[cls] = block->next;
    return block;
  }
  if (p.fresh[cls].next == p.fresh[cls].end) refill(p, cls);
  void* block = p.fresh[cls].next;
  p.fresh[cls].next += (cls + 1) * kGranule;
  return block;
}

}  // namespace

void* allocate(std::size_t size) {
  if (size == 0 || size > kLargestPooled) return ::operator new(size);
  Pools& p = pools();
  const std::size_t cls = classOf(size);
  void* block = takeBlock(p, cls);
  CASESIM_UNPOISON(block, (cls + 1) * kGranule);
  ++p.inUse;
  p.bytesInUse += (cls + 1) * kGranule;
  return block;
}

void release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > kLargestPooled) return ::operator delete(block);
  Pools& p = pools();
  const std::size_t cls = classOf(size);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = p.free[cls];
  p.free[cls] = freed;
  --p.inUse;
  p.bytesInUse -= (cls + 1) * kGranule;
  // What is freed stays unreadable until handed out again, so use after free is still caught.
  CASESIM_POISON(reinterpret_cast<char*>(block) + sizeof(FreeBlock), (cls + 1) * kGranule - sizeof(FreeBlock));
}

std::size_t blocksInUse() noexcept { return pools().inUse; }
std::size_t bytesInUse() noexcept { return pools().bytesInUse; }
std::size_t bytesReserved() noexcept { return pools().chunks.size() * kChunkBytes; }

}  // namespace casesim::pool
