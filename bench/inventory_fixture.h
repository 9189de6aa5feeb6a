#pragma once

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "content/content.h"
#include "economy/keys.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/object_pool.h"
#include "platform/random.h"
#include "platform/sqlite_store.h"
#include "scenes/builds.h"

namespace casesim::bench {

// Holds the benchmark's store files for the whole run and removes them at exit.
class ScratchDir {
 public:
  static const std::filesystem::path& path() {
    static const ScratchDir dir;
    return dir.path_;
  }

 private:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "casesim-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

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

// A store file of n inventory records with an offer drawn, so that starting the inventory on it
// writes nothing and every start finds the file as it was. Written once per run.
inline std::filesystem::path inventoryStoreFile(std::int64_t n) {
  const std::filesystem::path path = ScratchDir::path() / ("inventory-" + std::to_string(n) + ".sqlite3");
  if (std::filesystem::exists(path)) return path;
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
  if (!opened.store) throw std::runtime_error(opened.notice);
  fillInventory(*opened.store, n);
  opened.store->setFloat(keys::offer, 1.0f);
  opened.store->setInt(keys::offerNumber, 3);
  if (!opened.store->commit()) throw std::runtime_error(opened.store->lastError());
  return path;
}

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
