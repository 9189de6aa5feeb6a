#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "economy/keys.h"
#include "inventory_fixture.h"
#include "platform/map_store.h"
#include "platform/sqlite_backups.h"
#include "platform/sqlite_store.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using bench::ScratchDir;

constexpr std::size_t kFrameKeys = 5;
// Frames cycle through this many different groups of keys, so no page stays hot by accident.
constexpr std::size_t kFrameGroups = 16;
constexpr int kLargeStore = 200'000;
constexpr int kHugeStore = 2'000'000;  // a million-card inventory

// Shaped like a large inventory: two keys per card.
std::string itemKey(int index) {
  return "inventory.card." + std::to_string(index / 2) + (index % 2 == 0 ? ".skin" : ".wear");
}

std::unique_ptr<SqliteStore> openOrThrow(const fs::path& path) {
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  if (!opened.store) {
    throw std::runtime_error(opened.notice);
  }
  return std::move(opened.store);
}

// A store file with the given number of keys, written once per run.
fs::path storeFile(const std::string& name, int keys) {
  fs::path path = ScratchDir::path() / (name + "-" + std::to_string(keys) + ".sqlite3");
  if (!fs::exists(path)) {
    auto store = openOrThrow(path);
    for (int i = 0; i < keys; ++i) {
      store->setInt(itemKey(i), i);
    }
    store->commit();
  }
  return path;
}

enum Shape : std::int64_t { Scattered = 0, Neighbours = 1 };

// kFrameGroups groups of kFrameKeys keys: scattered over the whole store, or neighbours in key
// order (as a frame that only touches a few counters would be), which share a page on disk.
std::vector<std::string> frameKeys(int keys, std::int64_t shape) {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(keys));
  for (int i = 0; i < keys; ++i) {
    all.push_back(itemKey(i));
  }
  std::sort(all.begin(), all.end());
  const std::size_t count = all.size();
  std::vector<std::string> result;
  result.reserve(kFrameGroups * kFrameKeys);
  for (std::size_t group = 0; group < kFrameGroups; ++group) {
    for (std::size_t k = 0; k < kFrameKeys; ++k) {
      const std::size_t scattered = ((group * kFrameKeys + k) * 7919 + 13) % count;
      const std::size_t neighbour = (group * (count / kFrameGroups) + k) % count;
      result.push_back(all[shape == Neighbours ? neighbour : scattered]);
    }
  }
  return result;
}

// Stored values are never negative, so each frame's value is a real change.
std::int32_t frameValue(std::int64_t frame) { return static_cast<std::int32_t>(-1 - frame % 1'000'000); }

void BM_StoreGet(benchmark::State& state) {
  MemoryStore store;
  const std::vector<std::string> keys = frameKeys(1000, Scattered);
  for (int i = 0; i < 1000; ++i) {
    store.setInt(itemKey(i), i);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getInt(keys[next]));
    next = (next + 1) % keys.size();
  }
}
BENCHMARK(BM_StoreGet);

// The same for inventory records, numbered keys the store keeps in arrays.
void BM_StoreGetRecord(benchmark::State& state) {
  MemoryStore store;
  bench::fillInventory(store, 1000);
  std::vector<std::string> keys;
  std::string key;
  for (std::int32_t n = 1; n <= 1000; ++n) keys.emplace_back(keys::itemValueKey((n * 7919) % 1000 + 1, key));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getFloat(keys[next]));
    next = (next + 1) % keys.size();
  }
}
BENCHMARK(BM_StoreGetRecord);

void BM_StoreSet(benchmark::State& state) {
  MemoryStore store;
  const std::vector<std::string> keys = frameKeys(1000, Scattered);
  std::int64_t frame = 0;
  for (auto _ : state) {
    store.setInt(keys[static_cast<std::size_t>(frame) % keys.size()], frameValue(frame));
    ++frame;
  }
}
BENCHMARK(BM_StoreSet);

void BM_StoreCommitFiveKeys(benchmark::State& state) {
  const int keyCount = static_cast<int>(state.range(0));
  auto store = openOrThrow(storeFile("commit", keyCount));
  const std::vector<std::string> keys = frameKeys(keyCount, state.range(1));
  std::int64_t frame = 0;
  for (auto _ : state) {
    const std::size_t group = static_cast<std::size_t>(frame) % kFrameGroups * kFrameKeys;
    for (std::size_t k = 0; k < kFrameKeys; ++k) {
      store->setInt(keys[group + k], frameValue(frame));
    }
    if (!store->commit()) {
      state.SkipWithError(store->lastError().c_str());
      break;
    }
    ++frame;
  }
  state.SetLabel("goal: at least 20x faster than BM_NaiveFiveKeys");
}
BENCHMARK(BM_StoreCommitFiveKeys)
    ->ArgsProduct({{1000, kLargeStore}, {Scattered, Neighbours}})
    ->ArgNames({"keys", "neighbours"})
    ->Unit(benchmark::kMicrosecond);

void execOrThrow(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// The same frame written the naive way: one autocommitted statement per set, either on a file with
// the store's own journal settings (defaults:0) or with SQLite's defaults, a rollback journal
// synced at every statement (defaults:1), which is what a store without a frame commit would use.
void BM_NaiveFiveKeys(benchmark::State& state) {
  const int keyCount = static_cast<int>(state.range(0));
  const fs::path path = storeFile("naive", keyCount);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (state.range(2) == 0) {
    execOrThrow(db, "PRAGMA locking_mode = EXCLUSIVE");
    execOrThrow(db, "PRAGMA journal_mode = WAL");
    execOrThrow(db, "PRAGMA synchronous = NORMAL");
  } else {
    execOrThrow(db, "PRAGMA journal_mode = DELETE");
    execOrThrow(db, "PRAGMA synchronous = FULL");
  }
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, 0, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &upsert, nullptr);
  const std::vector<std::string> keys = frameKeys(keyCount, state.range(1));
  std::int64_t frame = 0;
  for (auto _ : state) {
    const std::size_t group = static_cast<std::size_t>(frame) % kFrameGroups * kFrameKeys;
    for (std::size_t k = 0; k < kFrameKeys; ++k) {
      const std::string& key = keys[group + k];
      sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, frameValue(frame));
      if (sqlite3_step(upsert) != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db));
      }
      sqlite3_reset(upsert);
    }
    ++frame;
  }
  sqlite3_finalize(upsert);
  if (state.range(2) != 0) execOrThrow(db, "PRAGMA journal_mode = WAL");
  sqlite3_close(db);
}
BENCHMARK(BM_NaiveFiveKeys)
    ->ArgsProduct({{1000, kLargeStore}, {Scattered, Neighbours}, {0, 1}})
    ->ArgNames({"keys", "neighbours", "defaults"})
    ->Unit(benchmark::kMicrosecond);

// backups:1 is a clean open of a store that changed since its last backup, which starts its backup
// (a thread of its own, waited for outside the timing when the store closes); backups:0 is the
// same open leaving the backups alone. The start must not wait for the backup: within 1.1x.
void BM_OpenStore(benchmark::State& state) {
  const fs::path path = storeFile("open", static_cast<int>(state.range(0)));
  const auto backups = state.range(1) != 0 ? SqliteStore::Backups::Rotate : SqliteStore::Backups::Leave;
  for (auto _ : state) {
    state.PauseTiming();
    // Without a backup 1 a backup is due.
    fs::remove(backupPath(path, 1));
    state.ResumeTiming();
    SqliteStore::OpenResult opened = SqliteStore::open(path, backups);
    if (!opened.store || !opened.notice.empty()) {
      state.SkipWithError(opened.notice.c_str());
      break;
    }
    benchmark::DoNotOptimize(opened.store->size());
    state.PauseTiming();
    opened.store.reset();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == kHugeStore ? "goal: under 400 ms" : "goal: under 300 ms");
}
BENCHMARK(BM_OpenStore)
    ->ArgsProduct({{kLargeStore, kHugeStore}, {0, 1}})
    ->ArgNames({"keys", "backups"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace casesim

namespace casesim {
namespace {

// The store of a player with n inventory records, keyed as the game keys them.
void BM_OpenInventoryStore(benchmark::State& state) {
  const std::filesystem::path path = bench::inventoryStoreFile(state.range(0));
  double heldBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = bench::heapBytesInUse();
    state.ResumeTiming();
    SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
    if (!opened.store) {
      state.SkipWithError(opened.notice.c_str());
      break;
    }
    benchmark::DoNotOptimize(opened.store->size());
    state.PauseTiming();
    heldBytes = bench::heapBytesInUse() - before;
    opened.store.reset();
    state.ResumeTiming();
  }
  state.counters["keys"] = static_cast<double>(2 * state.range(0));
  // What the open store holds on the heap, SQLite's page cache included.
  state.counters["heapBytesPerKey"] = heldBytes / static_cast<double>(2 * state.range(0));
  state.SetLabel("goal at a million records: under 400 ms");
}
BENCHMARK(BM_OpenInventoryStore)
    ->ArgName("records")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Every record's two keys found at once, as the inventory reads them at start.
void BM_FindInventoryRecords(benchmark::State& state) {
  MemoryStore store;
  bench::fillInventory(store, state.range(0));
  const auto records = static_cast<std::size_t>(state.range(0));
  std::vector<std::optional<PrefValue>> numbers(records), values(records);
  for (auto _ : state) {
    store.findNumbered(keys::kItemPrefix, 1, {}, numbers);
    store.findNumbered(keys::kItemPrefix, 1, keys::kItemValueSuffix, values);
    benchmark::DoNotOptimize(numbers.data());
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["keys"] = static_cast<double>(2 * records);
}
BENCHMARK(BM_FindInventoryRecords)
    ->ArgName("records")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Heap bytes a key of inventory records costs in a memory store.
void BM_InventoryStoreBytes(benchmark::State& state) {
  double heldBytes = 0;
  bench::benchContent();  // loaded once, not counted
  for (auto _ : state) {
    const double before = bench::heapBytesInUse();
    MemoryStore store;
    bench::fillInventory(store, state.range(0));
    heldBytes = bench::heapBytesInUse() - before;
    benchmark::DoNotOptimize(store.size());
  }
  state.counters["heapBytesPerKey"] = heldBytes / static_cast<double>(2 * state.range(0));
}
BENCHMARK(BM_InventoryStoreBytes)
    ->ArgName("records")
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace casesim
