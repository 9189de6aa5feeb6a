#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace casesim {

// The store keeps its last good saves beside itself as NAME.backup1 (newest) to NAME.backupN, and
// after a damaged start the newest save from before the damage as NAME.backup-kept, which no
// later backup replaces.
constexpr int kBackupCount = 3;
constexpr int kKeptBackup = 0;

std::filesystem::path backupPath(const std::filesystem::path& store, int number);

// Keeps backup 1 apart as the kept backup, unless one is kept already. True if one is kept now.
bool keepNewestBackup(const std::filesystem::path& store);

struct BackupInfo {
  int number = 0;
  std::filesystem::path file;
  std::filesystem::file_time_type written;
  std::uintmax_t bytes = 0;
  std::optional<std::size_t> keys;  // empty when the file cannot be read as a store
};

// The backups that exist, newest first, the kept one (number kKeptBackup) last.
std::vector<BackupInfo> listBackups(const std::filesystem::path& store);

// Copies the open database `db` (what its last commit saved) into a new backup 1, through SQLite's
// backup interface so that a live log is never copied half-way; the others move one down and the
// oldest goes. The copy is complete before any backup moves, so a failed copy changes none of them.
// Empty on success, else why it failed.
std::string rotateBackups(sqlite3* db, const std::filesystem::path& store);

// Each run of the game that saves anything counts itself in the store (its first commit does),
// so whether the store changed since backup 1 is read from the two counts rather than from file
// times, which a program that only reads the store changes too.
std::optional<std::int64_t> savesIn(sqlite3* db);
// The statements that, inside a transaction, set the count to `saves`.
std::string setSavesSql(std::int64_t saves);
// Backup 1 is missing, unreadable, or holds another count than `saves`.
bool changedSinceLastBackup(std::int64_t saves, const std::filesystem::path& store);

// A backup of the store as it lay on disk when the game started, written by a thread of its own so
// that a start never waits for it: the file with the first `logFrames` frames of its log replayed
// into it, read through `storeFd`, the store's own descriptor, which must stay open until then. Meanwhile the store
// must leave the file and that part of its log alone (no checkpoints). Nothing of the backups moves until the copy is
// whole, so a game closed or killed meanwhile leaves them as they were.
class BackupCopy {
 public:
  BackupCopy(std::filesystem::path store, int storeFd, std::size_t logFrames);
  // Waits for the copy; one never moved in is removed.
  ~BackupCopy();
  BackupCopy(const BackupCopy&) = delete;
  BackupCopy& operator=(const BackupCopy&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  // Waits for the copy and moves it in as backup 1, the others one down. Empty on success, else why
  // not (the backups then stay as they were).
  std::string finish();

 private:
  void copy();

  std::filesystem::path store_;
  std::filesystem::path fresh_;
  int storeFd_;
  std::size_t logFrames_;
  std::string failure_;
  bool movedIn_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace casesim
