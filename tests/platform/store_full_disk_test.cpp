/*
 * Checks that the store keeps or regains its saves when the disk runs out of room. A substitute
 * SQLite file system wraps the default one, refuses writes according to the current limit and
 * counts the refusals. It affects files opened while it is registered, so a test chooses what it
 * limits by the order in which it creates the disk and opens the store. The tests write frames
 * through the engine or directly, fill and free the disk, and then compare the reopened store with
 * what was played.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"
#include "platform/sqlite_store.h"
#include "store_test_files.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::TempDir;

// The default file system with a disk that can be filled, registered as the default for the life of
// the object. Either every write fails with a given error, or the folder holds a limited number of
// bytes: a write that would grow it past them fails with SQLITE_FULL, as on a real full disk, while
// overwriting space a file already holds and shrinking a file still work.
class FullDiskVfs {
 public:
  FullDiskVfs() : real_(sqlite3_vfs_find(nullptr)) {
    // Copying the real file system keeps its other entry points, such as deleting files and
    // checking that they exist, so only opening needs a replacement.
    vfs_ = *real_;
    vfs_.zName = "casesim-full-disk";
    // SQLite allocates szOsFile bytes for each open file, so this reserves room for the File
    // header and the real file's own data right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FullDiskVfs::open;
    // The 1 makes this the default, so stores opened from here on use it without being told. Files
    // opened earlier keep their old methods.
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDiskVfs() {
    // Files opened through this object still point to its method table, so their stores must be
    // closed first. The tests get this by declaring the disk before such stores.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite keeps the address of vfs_, and open files keep that of methods_, so a copy would not be
  // the registered object.
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  void failEveryWrite(int error) {
    // The two modes exclude each other: each setter clears the other's limit, so a refusal has one
    // cause.
    everyWrite_ = error;
    capacity_.reset();
  }
  void limitFolder(const fs::path& folder, std::uintmax_t bytes) {
    folder_ = folder;
    // The limit is the total for the folder, not the extra room. Callers add the room they want to
    // what folderBytes reports.
    capacity_ = bytes;
    everyWrite_ = SQLITE_OK;
  }
  void makeRoom() {
    everyWrite_ = SQLITE_OK;
    capacity_.reset();
  }
  int refusedWrites() const { return refused_; }

 private:
  struct File {
    // base must stay the first member, because SQLite passes sqlite3_file pointers and fileOf
    // casts them back to File.
    sqlite3_file base;
    FullDiskVfs* disk;
    // The real file begins directly after this header, in the extra bytes that the constructor
    // added to szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static File& fileOf(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
  static sqlite3_file* realOf(sqlite3_file* file) { return fileOf(file).real(); }

  std::uintmax_t folderBytes() const {
    std::uintmax_t total = 0;
    // Measured anew for each write that would grow a file, so files made outside SQLite, such as
    // the filler, take up room too.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
  }

  // The error a write reaching `end` meets, or SQLITE_OK.
  int refusal(sqlite3_file* file, sqlite3_int64 end) {
    int error = everyWrite_;
    sqlite3_int64 size = 0;
    // Only growth counts. With a file of 4096 bytes, a write ending at 8192 adds 4096; a folder of
    // 20000 bytes would reach 24096, which a capacity of 22000 refuses. Reaching the capacity
    // exactly is allowed.
    if (capacity_ && realOf(file)->pMethods->xFileSize(realOf(file), &size) == SQLITE_OK && end > size &&
        folderBytes() + static_cast<std::uintmax_t>(end - size) > *capacity_) {
      error = SQLITE_FULL;
    }
    refused_ += error != SQLITE_OK ? 1 : 0;
    return error;
  }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* disk = static_cast<FullDiskVfs*>(vfs->pAppData);
    File& shim = fileOf(file);
    shim.disk = disk;
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. The shim
    // therefore starts with null and gets its methods only if the real file did.
    shim.base.pMethods = nullptr;
    // The real file system gets its own pointer, not the copy, because pAppData in the copy now
    // points to this object.
    const int rc = disk->real_->xOpen(disk->real_, name, shim.real(), flags, outFlags);
    if (shim.real()->pMethods != nullptr) {
      // One table serves all open files. That works because the forwarders look up the real file's
      // own methods on every call. Copying also keeps iVersion, which tells SQLite which optional
      // methods exist.
      disk->methods_ = *shim.real()->pMethods;
      disk->methods_.xClose = &FullDiskVfs::close;
      disk->methods_.xWrite = &FullDiskVfs::write;
      disk->methods_.xTruncate = &FullDiskVfs::truncate;
      forwardTheRest(disk->methods_);
      shim.base.pMethods = &disk->methods_;
    }
    return rc;
  }

  static int close(sqlite3_file* file) { return realOf(file)->pMethods->xClose(realOf(file)); }
  static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    // The end of the write decides whether the file would grow. A refused write returns before a
    // byte reaches the real file, so there are no partial writes.
    if (const int error = fileOf(file).disk->refusal(file, offset + amount)) return error;
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
  }
  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    // Truncation is refused only in the mode where every write fails. A folder limit lets it
    // through, so a full folder can still be made smaller.
    const int error = fileOf(file).disk->everyWrite_;
    if (error != SQLITE_OK) {
      ++fileOf(file).disk->refused_;
      return error;
    }
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
  }

  // Every other call goes straight to the real file.
  static void forwardTheRest(sqlite3_io_methods& m) {
    // The lambdas capture nothing, so they convert to the plain function pointers that SQLite's C
    // table needs.
    m.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
    };
    m.xSync = [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); };
    m.xLock = [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); };
    m.xUnlock = [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
    };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    };
    m.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
    // Shared memory grows without asking refusal, though its file, when it lies in the folder,
    // counts in folderBytes.
    m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
    };
    m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
    };
    m.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int drop) { return realOf(f)->pMethods->xShmUnmap(realOf(f), drop); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
    };
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  // With no error and no capacity set, as at the start, the disk behaves like the real one.
  int everyWrite_ = SQLITE_OK;
  std::optional<std::uintmax_t> capacity_;
  fs::path folder_;
  int refused_ = 0;
};

std::uintmax_t folderBytes(const fs::path& folder) {
  std::uintmax_t total = 0;
  // Asks the size of every entry, so the folder must hold plain files and no subfolders.
  for (const auto& entry : fs::directory_iterator(folder)) total += entry.file_size();
  return total;
}

// Writes the frame number to "frame" and to one of a few slots, so every frame changes two keys,
// and every second frame adds a key, so the store keeps growing and meets a full disk.
class FrameWriter : public Component {
 public:
  void update() override {
    const auto frame = static_cast<std::int32_t>(engine().frameCount());
    engine().store().setInt("frame", frame);
    // The slots repeat after 40 frames: frame 81 rewrites slot.1 and adds no key of its own, while
    // frame 82 rewrites slot.2 and also adds a new key.
    engine().store().setInt("slot." + std::to_string(frame % 40), frame);
    if (frame % 2 == 0) engine().store().setInt("grown.by.frame." + std::to_string(frame) + ".of.the.play", frame);
  }
  const ClassInfo& classInfo() const override {
    static const ClassInfo info{"FrameWriter", {}};
    return info;
  }
};

struct SpaceFailure {
  const char* name;
  // Takes the folder when called, so the limit is measured after the first frames have been saved
  // and not when the table is built.
  std::function<void(FullDiskVfs&, const fs::path& folder)> fill;
};

TEST(SqliteStoreFullDisk, SavingResumesWhenRoomComesBackAndNothingIsLost) {
  const std::vector<SpaceFailure> failures = {
      {"every write full", [](FullDiskVfs& disk, const fs::path&) { disk.failEveryWrite(SQLITE_FULL); }},
      {"every write refused", [](FullDiskVfs& disk, const fs::path&) { disk.failEveryWrite(SQLITE_IOERR_WRITE); }},
      {"folder full to the byte",
       [](FullDiskVfs& disk, const fs::path& folder) { disk.limitFolder(folder, folderBytes(folder)); }},
  };
  for (const SpaceFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite3";
    testing::Contents played;
    {
      // Destruction runs in reverse, so the engine goes before the store it points to, and the
      // store before the disk its files use.
      FullDiskVfs disk;
      auto store = SqliteStore::open(path).store;
      ASSERT_TRUE(store);
      SeededRandom random(1);
      BuildList build;
      build.scenes.push_back([](Scene& scene) { scene.createObject("w").addComponent<FrameWriter>(); });
      EngineServices services;
      services.store = store.get();
      services.random = &random;
      Engine engine(build, services);
      engine.log().echoToStderr = false;
      engine.loadScene(0);
      for (int i = 0; i < 200; ++i) engine.tick(0.02f);

      failure.fill(disk, dir.path());
      for (int i = 0; i < 300; ++i) engine.tick(0.02f);
      EXPECT_GT(disk.refusedWrites(), 0);
      EXPECT_TRUE(store->hasPendingChanges());

      // Room for a few hundred kilobytes only: the log must not grow until it fills that again.
      disk.limitFolder(dir.path(), folderBytes(dir.path()) + std::uintmax_t{256} * 1024);
      for (int i = 0; i < 3000; ++i) engine.tick(0.02f);
      const auto& lines = engine.log().lines;
      // Three hundred frames meet the failure, yet the message may appear once; a line per frame
      // would flood the log.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Saving failed; the game keeps trying every frame."), 1);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Saving works again."), 1);
      EXPECT_FALSE(store->hasPendingChanges());
      // 200 frames before the failure, 300 during it and 3000 after it make 3500.
      EXPECT_EQ(store->getInt("frame"), 3500);
      played = testing::contents(*store);
    }
    // Opened after the disk object is gone, so the comparison reads what really reached the file.
    EXPECT_EQ(testing::contents(*SqliteStore::open(path).store), played);
  }
}

TEST(SqliteStoreFullDisk, ANearlyFullDiskNeverStopsTheSaving) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  testing::Contents played;
  {
    // Filled and closed on the real file system, so the limited part starts from a store that
    // already has its full set of keys.
    auto store = SqliteStore::open(path).store;
    for (int i = 0; i < 2000; ++i) store->setInt("key." + std::to_string(i), i);
    ASSERT_TRUE(store->commit());
  }
  {
    FullDiskVfs disk;
    // Leave prevents a start-up backup, whose copy would use up the little room being tested.
    auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
    ASSERT_TRUE(store);
    // Less room than the default log took before it was folded back.
    disk.limitFolder(dir.path(), folderBytes(dir.path()) + std::uintmax_t{64} * 1024);
    int failed = 0;
    for (int frame = 1; frame <= 3000; ++frame) {
      // Spreads the writes over the store: frame 1 changes keys 37, 438, 839, 1240 and 1641. The
      // remainder keeps them among the 2000 existing keys, so no key is added.
      for (int k = 0; k < 5; ++k) store->setInt("key." + std::to_string((frame * 37 + k * 401) % 2000), -frame);
      failed += store->commit() ? 0 : 1;
    }
    EXPECT_EQ(failed, 0) << store->lastError();
    // Rewriting keys that are there needs no room the store does not hold already.
    EXPECT_EQ(disk.refusedWrites(), 0) << "the log grew into the last free space";
    played = testing::contents(*store);
  }
  EXPECT_EQ(testing::contents(*SqliteStore::open(path).store), played);
}

TEST(SqliteStoreFullDisk, ABackupThatFindsNoRoomLeavesNothingBehind) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = SqliteStore::open(path).store;
    for (int i = 0; i < 2000; ++i) store->setInt("key." + std::to_string(i), i);
    ASSERT_TRUE(store->commit());
  }
  const std::vector<std::string> before = dir.entries();
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
  ASSERT_TRUE(opened.store);
  // Created after the store was opened, so it limits files opened from here on, such as the
  // backup's copy, and not the store's open file.
  FullDiskVfs disk;
  // Room for a frame or two, not for a copy of the store.
  disk.limitFolder(dir.path(), folderBytes(dir.path()) + 12 * 1024);
  // backUp answers with the problem as text, and an empty string means success.
  EXPECT_NE(opened.store->backUp(), "");
  EXPECT_GT(disk.refusedWrites(), 0);
  opened.store->setInt("key.0", -1);
  EXPECT_TRUE(opened.store->commit()) << "the backup took the room of the next frame";
  // Closing comes first, so the folder is compared in the same state as when the list was taken.
  opened.store.reset();
  EXPECT_EQ(dir.entries(), before);
}

// One paid opening as the game writes it: the charge in one frame, the win and its history entry
// (a ring of 500) in a later one.
void openCase(PreferenceStore& store, int n, const std::function<void()>& endFrame) {
  // The caller's endFrame ends each of the two frames: a commit for the SQLite store, nothing for
  // the store in memory. Both thus get the same writes. After the first frame pendingCase names
  // the open case, and the second resets it to -1.
  store.setFloat("kestrinPoint", 5000.0f - static_cast<float>(n) * 115.0f);
  store.setInt("pendingCase", n % 9);
  store.setFloat("pendingPrice", 115.0f);
  store.setInt("pendingKind", -1);
  store.setInt("totalCaseOpened", n);
  endFrame();
  const std::string item = "item" + std::to_string(n);
  // Opening 501 reuses the slot of opening 1, so the history stops growing while the item keys go
  // on. The store therefore both rewrites and grows.
  const std::string slot = "history" + std::to_string(n % 500);
  store.setInt(item, n * 7 % 1000);
  store.setFloat(item + "Value", static_cast<float>(n) * 0.37f);
  store.setInt("itemCount", n);
  store.setInt(slot + "Case", n % 9);
  store.setInt(slot + "Item", n * 7 % 1000);
  store.setInt(slot + "Tier", n % 5 + 1);
  store.setFloat(slot + "Value", static_cast<float>(n) * 0.37f);
  store.setFloat(slot + "Kp", 115.0f);
  store.setInt("historyCount", n);
  store.setInt("historyOpened" + std::to_string(n % 9), n / 9 + 1);
  store.setInt("pendingCase", -1);
  endFrame();
}

// Must stay above 750, the opening at which the disk is freed for the last time. It also takes the
// history ring round twice.
constexpr int kOpenings = 1000;

// The size of the store once it holds every opening, as a game closing normally leaves it.
std::uintmax_t storeSizeAfterEveryOpening() {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = SqliteStore::open(path).store;
    for (int n = 1; n <= kOpenings; ++n) openCase(*store, n, [&] { ASSERT_TRUE(store->commit()); });
  }
  // Measured after the block has closed the store, and without a limit, as no FullDiskVfs exists
  // yet.
  return folderBytes(dir.path());
}

// Whatever else fills the disk: a file taking all that is left, and taking it back.
void fillTheDisk(const fs::path& filler, std::uintmax_t capacity) {
  const std::uintmax_t used = folderBytes(filler.parent_path());
  // Writes past SQLite, so no refusal applies, and brings the folder exactly to capacity. With
  // 900000 of 1000000 bytes used, the filler takes 100000. If nothing is left it is empty, since
  // the unsigned subtraction would wrap around.
  std::ofstream(filler, std::ios::binary) << std::string(capacity > used ? capacity - used : 0, 'x');
}

TEST(SqliteStoreFullDisk, EveryOpeningIsStoredOnADiskWithRoomForTheStoreAnd64KBMore) {
  const std::uintmax_t capacity = storeSizeAfterEveryOpening() + std::uintmax_t{64} * 1024;
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  const fs::path filler = dir.path() / "another program's file";
  MemoryStore expected;
  FullDiskVfs disk;
  disk.limitFolder(dir.path(), capacity);
  auto store = SqliteStore::open(path).store;
  ASSERT_TRUE(store);
  // Filled twice by something else and freed again; saving fails only while the filler is there.
  const std::map<int, bool> fullFrom = {{250, true}, {400, false}, {600, true}, {750, false}};
  bool full = false, justFreed = false;
  int failedWhileFull = 0, failedWithRoom = 0;
  for (int n = 1; n <= kOpenings; ++n) {
    if (const auto change = fullFrom.find(n); change != fullFrom.end()) {
      full = change->second;
      justFreed = !full;
      // The cast to void gives both branches the same type, which the conditional operator needs.
      full ? fillTheDisk(filler, capacity) : (void)fs::remove(filler);
    }
    openCase(expected, n, [] {});
    openCase(*store, n, [&] {
      const bool saved = store->commit();
      (full ? failedWhileFull : failedWithRoom) += saved ? 0 : 1;
      // The very first commit after the filler is gone must succeed. The flag is cleared after
      // that commit, so later ones count only in failedWithRoom.
      EXPECT_TRUE(saved || !justFreed) << "saving did not resume once room came back, opening " << n;
      justFreed = false;
    });
    // Stops at the first such failure, while lastError still describes it.
    ASSERT_EQ(failedWithRoom, 0) << "saving failed with room to spare, opening " << n << ": " << store->lastError();
  }
  std::printf("[ disk     ] %ju bytes: %d frames failed while the disk was full, %d refused writes\n", capacity,
              failedWhileFull, disk.refusedWrites());
  EXPECT_GT(disk.refusedWrites(), 0) << "the disk never filled up";
  // Writes from the failed frames stay pending until a later commit stores them, so none may be
  // left by now.
  EXPECT_FALSE(store->hasPendingChanges());
  EXPECT_LE(folderBytes(dir.path()), capacity);
  store.reset();
  const Contents stored = testing::contents(*SqliteStore::open(path, SqliteStore::Backups::Leave).store);
  // The store in memory took the same openings without a disk, so equality shows that the frames
  // that failed to save lost nothing.
  EXPECT_EQ(stored, testing::contents(expected));
  EXPECT_EQ(stored.at("itemCount").i, kOpenings);
}

}  // namespace
}  // namespace casesim
