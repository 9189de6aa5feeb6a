#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// Whether the store may have changed since backup 1 was written: its file or its log is at least
// as new (equal times count as changed, since a file system's clock ticks coarsely).
bool changedSinceLastBackup(const std::filesystem::path& store);

}  // namespace casesim
