#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "content/content.h"
#include "economy/keys.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/object_pool.h"
#include "platform/random.h"
#include "scenes/builds.h"

namespace casesim::bench {

inline constexpr int kInventoryScene = 3;
inline constexpr int kStatisticsScene = 4;

inline const Content& benchContent() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

// A player's inventory of n wins spread over every kind and skin of the catalogue.
inline void fillInventory(PreferenceStore& store, std::int64_t n) {
  const auto& kinds = benchContent().catalogue.kinds;
  std::string key;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto kind = static_cast<std::size_t>(i) % kinds.size();
    const auto skin = static_cast<std::size_t>(i / static_cast<std::int32_t>(kinds.size())) % kinds[kind].count();
    store.setInt(keys::itemKey(i + 1, key), pack(static_cast<std::int32_t>(kind), static_cast<std::int32_t>(skin)));
    store.setFloat(keys::itemValueKey(i + 1, key), kinds[kind].prices[skin] * 1.07f);
  }
  store.setInt(keys::itemCount, static_cast<std::int32_t>(n));
  store.commit();
}

struct Game {
  explicit Game(std::int64_t items) : random(7) {
    fillInventory(store, items);
    EngineServices services;
    services.store = &store;
    services.random = &random;
    engine = std::make_unique<Engine>(makeBuild(BuildKind::Phone, benchContent()), services);
    engine->log().echoToStderr = false;
  }
  void load(int index) {
    engine->loadScene(index);
    engine->tick(0.02f);
  }

  MemoryStore store;
  SeededRandom random;
  std::unique_ptr<Engine> engine;
};

// Heap bytes the program holds; pooled objects count as the blocks handed out, not whole chunks.
inline double heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd - pool::bytesReserved() + pool::bytesInUse());
}

inline double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

}  // namespace casesim::bench
