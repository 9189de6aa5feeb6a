#include "platform/sqlite_backups.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/sqlite_salvage.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

Database openDatabase(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand back a handle even when opening fails, so it is owned before the result is
  // checked.
  Database db(raw);
  return rc == SQLITE_OK ? std::move(db) : Database();
}

std::optional<std::size_t> countKeys(const fs::path& file) {
  const Database db = openDatabase(file, SQLITE_OPEN_READONLY);
  sqlite3_stmt* raw = nullptr;
  if (!db || sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM prefs", -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::nullopt;
  }
  std::optional<std::size_t> count;
  if (sqlite3_step(raw) == SQLITE_ROW) count = static_cast<std::size_t>(sqlite3_column_int64(raw, 0));
  // Must come before `db` goes out of scope, since sqlite3_close refuses to close a connection
  // with an unfinalized statement.
  sqlite3_finalize(raw);
  return count;
}

// A copy takes the store's room again; it is only made when what is left after it still holds
// this much, so a backup never takes the room the game's own next frames need.
constexpr std::uintmax_t kSpareRoom = std::uintmax_t{1} << 20;

std::string roomFor(std::uintmax_t bytes, const fs::path& target) {
  std::error_code ec;
  const fs::space_info space = fs::space(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
  if (ec || space.available >= bytes + kSpareRoom) return {};
  return "the disk has too little room left for it (" + std::to_string(space.available / 1024) + " KB free)";
}

std::uintmax_t databaseBytes(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  std::int64_t bytes = 0;
  if (sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1, &raw,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(raw) == SQLITE_ROW)
    bytes = sqlite3_column_int64(raw, 0);
  sqlite3_finalize(raw);
  return static_cast<std::uintmax_t>(bytes);
}

// A backup is read by itself, without a log beside it, so its header must not say it keeps one:
// the pages came from a store in WAL mode, and opening a copy that still says so would create a
// log and shared memory beside it (on a full disk, left behind). Header bytes 18 and 19 are the
// file's write and read versions: 1 for a file with a rollback journal, 2 for one with a log.
bool markAsPlainFile(const fs::path& target) {
  std::fstream file(target, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(18);
  file.write("\x01\x01", 2);
  return static_cast<bool>(file.flush());
}

// Writes the whole database into `target` as a plain file without a log of its own, and no journal
// either: nobody reads it before it is complete and renamed. Empty on success, else why not.
std::string copyDatabase(sqlite3* db, const fs::path& target) {
  if (std::string full = roomFor(databaseBytes(db), target); !full.empty()) return full;
  {
    const Database copy = openDatabase(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!copy) return "it could not be created";
    if (sqlite3_exec(copy.get(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
      return sqlite3_errmsg(copy.get());
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", db, "main");
    if (backup == nullptr) return sqlite3_errmsg(copy.get());
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) return sqlite3_errmsg(copy.get());
  }
  return markAsPlainFile(target) ? std::string() : "it could not be completed";
}

std::optional<fs::file_time_type> modified(const fs::path& file) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(file, ec);
  return ec ? std::nullopt : std::optional<fs::file_time_type>(time);
}

// What a copy that stopped half-way leaves: the file, and whatever an older build kept beside it.
void removeUnfinished(const fs::path& fresh) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(withSuffix(fresh, suffix), ec);
}

// The whole file, on the disk before it is renamed in: a crash never leaves a backup half-written.
bool writeDurably(const fs::path& file, const std::string& bytes) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                       fsync(fileno(out)) == 0;
  return std::fclose(out) == 0 && written;
}

// A complete copy at `fresh` becomes backup 1; the others move one down and the oldest goes.
std::string moveIn(const fs::path& fresh, const fs::path& store) {
  std::error_code ec;
  for (int number = kBackupCount - 1; number >= 1; --number) {
    const fs::path older = backupPath(store, number);
    if (fs::exists(older, ec)) fs::rename(older, backupPath(store, number + 1), ec);
    if (ec) return ec.message();
  }
  fs::rename(fresh, backupPath(store, 1), ec);
  return ec ? ec.message() : std::string();
}

}  // namespace

fs::path backupPath(const fs::path& store, int number) {
  return withSuffix(store, number == kKeptBackup ? std::string(".backup-kept") : ".backup" + std::to_string(number));
}

bool keepNewestBackup(const fs::path& store) {
  const fs::path kept = backupPath(store, kKeptBackup);
  std::error_code ec;
  if (fs::exists(kept, ec)) return true;
  const fs::path newest = backupPath(store, 1);
  if (!fs::exists(newest, ec)) return false;
  // A second name for the same file: no room taken, and rotating backup 1 away leaves it.
  fs::create_hard_link(newest, kept, ec);
  if (ec) fs::copy_file(newest, kept, ec);
  return !ec;
}

std::vector<BackupInfo> listBackups(const fs::path& store) {
  std::vector<BackupInfo> backups;
  for (const int number : {1, 2, 3, kKeptBackup}) {
    const fs::path file = backupPath(store, number);
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    const std::optional<fs::file_time_type> written = modified(file);
    if (ec || !written) continue;
    backups.push_back({number, file, *written, bytes, countKeys(file)});
  }
  return backups;
}

std::string rotateBackups(sqlite3* db, const fs::path& store) {
  const fs::path fresh = withSuffix(store, ".backup-new");
  std::error_code ec;
  removeUnfinished(fresh);
  std::string failed = copyDatabase(db, fresh);
  if (!failed.empty()) {
    removeUnfinished(fresh);
    return failed;
  }
  return moveIn(fresh, store);
}

std::optional<std::int64_t> savesIn(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  std::optional<std::int64_t> saves;
  if (sqlite3_prepare_v2(db, "SELECT value FROM store_state WHERE name = 'saves'", -1, &raw, nullptr) == SQLITE_OK &&
      sqlite3_step(raw) == SQLITE_ROW)
    saves = sqlite3_column_int64(raw, 0);
  sqlite3_finalize(raw);
  return saves;
}

std::string setSavesSql(std::int64_t saves) {
  return "CREATE TABLE IF NOT EXISTS store_state (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
         "WITHOUT ROWID; INSERT INTO store_state (name, value) VALUES ('saves', " +
         std::to_string(saves) + ") ON CONFLICT (name) DO UPDATE SET value = excluded.value";
}

bool changedSinceLastBackup(std::int64_t saves, const fs::path& store) {
  const Database db = openDatabase(backupPath(store, 1), SQLITE_OPEN_READONLY);
  return !db || savesIn(db.get()) != saves;
}

BackupCopy::BackupCopy(fs::path store, int storeFd, std::size_t logFrames)
    : store_(std::move(store)), fresh_(withSuffix(store_, ".backup-new")), storeFd_(storeFd), logFrames_(logFrames) {
  thread_ = std::thread([this] { copy(); });
}

BackupCopy::~BackupCopy() {
  if (thread_.joinable()) thread_.join();
  if (!movedIn_) removeUnfinished(fresh_);
}

void BackupCopy::copy() {
  // Behind the game's own frames when the machine is busy.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  removeUnfinished(fresh_);
  const std::optional<std::string> image = imageWithLog(storeFd_, store_, logFrames_);
  if (!image) {
    failure_ = "the store could not be read";
  } else if (std::string full = roomFor(image->size(), fresh_); !full.empty()) {
    failure_ = std::move(full);
  } else if (!writeDurably(fresh_, *image)) {
    failure_ = "it could not be written";
  }
  done_.store(true, std::memory_order_release);
}

std::string BackupCopy::finish() {
  if (thread_.joinable()) thread_.join();
  if (!failure_.empty()) return failure_;
  const std::string failed = moveIn(fresh_, store_);
  movedIn_ = failed.empty();
  return failed;
}

}  // namespace casesim
