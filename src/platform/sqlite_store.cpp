#include "platform/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/sqlite_backups.h"
#include "platform/sqlite_salvage.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;

// Floats are kept as their 32-bit pattern: SQLite stores a NaN REAL as NULL, and every value must
// come back exactly as it was written.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL) "
    "WITHOUT ROWID";
constexpr std::int64_t kIntKind = 0;
constexpr std::int64_t kFloatKind = 1;

// The log is folded back into the file whenever it holds this many pages, and cut back to the
// same size afterwards. A log may only hold what a fold can still write into the file, so a disk
// with a little room to spare beside the store can never fill up with log: the default of a
// thousand pages let the log take the room the fold needed.
constexpr int kLogPages = 8;
constexpr int kLogBytes = kLogPages * (4096 + 24) + 32;

// Long enough to ride out a lock being released, short enough not to stall start-up behind a
// second running game, which holds its lock for as long as it runs.
constexpr int kBusyTimeoutMs = 100;

// The sidecar files SQLite may keep beside the database. They belong to that database only: left
// behind, a stale log would be replayed into the fresh store.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Raised while opening. A damaged file is moved aside; anything else (locked, unreachable, out of
// memory) leaves the file alone, since it may be perfectly good.
class OpenError : public std::runtime_error {
 public:
  OpenError(bool damaged, const std::string& reason, bool inUse = false)
      : std::runtime_error(reason), damaged_(damaged), inUse_(inUse) {}
  bool damaged() const { return damaged_; }
  bool inUse() const { return inUse_; }

 private:
  bool damaged_;
  bool inUse_;
};

bool meansDamaged(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// A full disk (or a write the file system refuses) is the one failure that waiting can mend.
bool lacksSpace(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

std::string describe(sqlite3* db, int rc) {
  if (db == nullptr) {
    return sqlite3_errstr(rc);
  }
  return sqlite3_errmsg(db);
}

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    if ((rc & 0xff) == SQLITE_BUSY) {
      throw OpenError(false, "it is in use by another program", true);
    }
    throw OpenError(meansDamaged(rc), describe(db, rc));
  }
}

void exec(sqlite3* db, const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement statement(raw);
  check(db, rc);
  return statement;
}

// Runs a query that yields at most one row; the statement is positioned on it, or empty without one.
Statement queryRow(sqlite3* db, const char* sql) {
  Statement statement = prepare(db, sql);
  const int rc = sqlite3_step(statement.get());
  check(db, rc);
  return rc == SQLITE_ROW ? std::move(statement) : Statement();
}

std::int64_t queryInt(sqlite3* db, const char* sql) {
  const Statement row = queryRow(db, sql);
  return row ? sqlite3_column_int64(row.get(), 0) : 0;
}

std::optional<std::string> queryText(sqlite3* db, const char* sql) {
  const Statement row = queryRow(db, sql);
  const unsigned char* text = row ? sqlite3_column_text(row.get(), 0) : nullptr;
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(text));
}

// Runs a statement to its end and readies it for the next use.
int run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}

std::pair<std::int64_t, std::int64_t> encode(const PrefValue& value) {
  if (value.type == PrefValue::Type::Int) {
    return {kIntKind, value.i};
  }
  return {kFloatKind, std::bit_cast<std::uint32_t>(value.f)};
}

std::optional<PrefValue> decode(std::int64_t kind, std::int64_t stored) {
  if (kind == kIntKind && stored >= std::numeric_limits<std::int32_t>::min() &&
      stored <= std::numeric_limits<std::int32_t>::max()) {
    return PrefValue::ofInt(static_cast<std::int32_t>(stored));
  }
  if (kind == kFloatKind && stored >= 0 && stored <= std::numeric_limits<std::uint32_t>::max()) {
    return PrefValue::ofFloat(std::bit_cast<float>(static_cast<std::uint32_t>(stored)));
  }
  return std::nullopt;
}

std::string newerVersionReason(std::int64_t version) {
  return "a newer version of the game wrote it (its schema version is " + std::to_string(version) +
         ", this version knows " + std::to_string(SqliteStore::kSchemaVersion) +
         "); it was left as it is, for that version to open";
}

// The schema version in a file's header, read before SQLite touches the file (which may create a
// log beside it); empty for a file that is not a database.
std::optional<std::int64_t> headerVersion(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 100> header{};
  if (!in.read(header.data(), header.size()) ||
      std::string_view(header.data(), 16) != std::string_view("SQLite format 3\0", 16))
    return std::nullopt;
  std::int64_t version = 0;
  for (int i = 60; i < 64; ++i) version = (version << 8) | static_cast<unsigned char>(header[i]);
  return version;
}

// Whether another process holds SQLite's locks on the file (a game running on it).
bool lockedElsewhere(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0x40000000;  // SQLite's lock bytes: pending, reserved and the shared range
  lock.l_len = 512;
  const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Only reads, so that a file found not to be ours is moved aside exactly as it was. True when the
// file is new and still needs the schema.
bool checkSchema(sqlite3* db) {
  const std::int64_t version = queryInt(db, "PRAGMA user_version");
  const std::int64_t objects = queryInt(db, "SELECT count(*) FROM sqlite_schema");
  if (version == 0 && objects == 0) {
    return true;
  }
  if (version == 0) {
    throw OpenError(true, "it is a database of another kind");
  }
  if (version > SqliteStore::kSchemaVersion) {
    throw OpenError(false, newerVersionReason(version));
  }
  if (version != SqliteStore::kSchemaVersion) {
    throw OpenError(true, "it has schema version " + std::to_string(version) + ", which this build cannot read");
  }
  const auto layout = queryText(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  if (layout != kCreateSchema) {
    throw OpenError(true, "its preference table has an unknown layout");
  }
  return false;
}

// Every preference of a checked file; one of a kind we do not know makes the file not ours. The
// key handed to `take` views SQLite's row and lasts until the next one.
template <class Take>
void readRows(sqlite3* db, Take&& take) {
  const Statement rows = prepare(db, "SELECT key, kind, value FROM prefs");
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = rows.get();
    const bool typed = sqlite3_column_type(row, 0) == SQLITE_TEXT && sqlite3_column_type(row, 1) == SQLITE_INTEGER &&
                       sqlite3_column_type(row, 2) == SQLITE_INTEGER;
    const auto value =
        typed ? decode(sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2)) : std::optional<PrefValue>();
    if (!value) {
      throw OpenError(true, "it holds a preference of an unknown kind");
    }
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    take(std::string_view(key, static_cast<std::size_t>(sqlite3_column_bytes(row, 0))), *value);
  }
  check(db, rc);
}

// A backup's preferences, read without writing to it.
std::vector<std::pair<std::string, PrefValue>> readBackup(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const Database db(raw);
  check(raw, rc);
  if (checkSchema(raw)) {
    throw OpenError(true, "it holds no store");
  }
  std::vector<std::pair<std::string, PrefValue>> rows;
  readRows(raw, [&rows](std::string_view key, PrefValue value) { rows.emplace_back(key, value); });
  return rows;
}

void createSchema(sqlite3* db) {
  exec(db, "BEGIN IMMEDIATE");
  exec(db, kCreateSchema);
  exec(db, ("PRAGMA user_version = " + std::to_string(SqliteStore::kSchemaVersion)).c_str());
  exec(db, "COMMIT");
}

// Closing normally folds the log into the database and deletes it; a file that may be moved aside
// is left untouched until it is known to be ours.
void checkpointOnClose(sqlite3* db, bool enabled) {
  check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr));
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

// Whether the log beside the store may hold frames SQLite would replay.
bool logMayHoldFrames(const fs::path& path) {
  constexpr std::uintmax_t kLogHeaderBytes = 32;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(withSuffix(path, "-wal"), ec);
  return ec ? ec != std::errc::no_such_file_or_directory : size > kLogHeaderBytes;
}

bool anyExists(const fs::path& base) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(base, ec))) {
    return true;
  }
  for (const char* suffix : kCompanionSuffixes) {
    if (fs::exists(fs::symlink_status(withSuffix(base, suffix), ec))) {
      return true;
    }
  }
  return false;
}

// A hard link never replaces an existing file, unlike rename, so nothing already there is lost.
void moveWithoutReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::create_hard_link(from, to, ec);
  if (!ec) {
    fs::remove(from, ec);
  }
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
  return text.data();
}

// The first "NAME.damaged-STAMP[-N]" that is free, along with its sidecar names.
fs::path freeDamagedName(const fs::path& path) {
  const std::string base = ".damaged-" + timeStamp();
  fs::path target = withSuffix(path, base);
  for (int attempt = 2; anyExists(target); ++attempt) {
    target = withSuffix(path, base + "-" + std::to_string(attempt));
  }
  return target;
}

void move(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  moveWithoutReplacing(from, to, ec);
  if (ec) {
    throw std::system_error(ec, from.string());
  }
}

// Moves the database and its sidecars aside; returns where the database went.
fs::path moveAside(const fs::path& path) {
  fs::path target = freeDamagedName(path);
  // Sidecars first: once the database has gone, a stale log must not be found beside a fresh one.
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path companion = withSuffix(path, suffix);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(companion, ec))) {
      move(companion, withSuffix(target, suffix));
    }
  }
  move(path, target);
  return target;
}

std::string preferences(std::size_t rows) {
  return std::to_string(rows) + (rows == 1 ? " preference" : " preferences");
}

std::string describeKept(std::size_t kept, std::size_t dropped) {
  if (kept == 0 && dropped == 0) {
    return "nothing in it could still be read, so a fresh store was started.";
  }
  return preferences(kept) + " that could still be read from it went into a fresh store; " +
         (dropped == 0 ? std::string("none was left out") : preferences(dropped) + " were damaged and left out") + ".";
}

std::string quoted(const fs::path& path) {
  std::string text = path.string();
  text.insert(text.begin(), '"');
  text.push_back('"');
  return text;
}

}  // namespace

namespace {

// The store's own lock, beside SQLite's: taken before SQLite opens the file, so that of two starts
// exactly one goes on, and the other is refused at once instead of both taking SQLite's read lock
// and waiting for each other until both give up.
struct StartLock {
  int fd = -1;
  StartLock() = default;
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;
  ~StartLock() {
    if (fd >= 0) ::close(fd);
  }
  void take(const fs::path& path) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw OpenError(false, std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) throw OpenError(false, "it is in use by another program", true);
  }
};

}  // namespace

struct SqliteStore::Connection {
  StartLock lock;  // released last, after the database has closed
  Database db;
  bool needsSchema = false;
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement clear;
  Statement upsert;

  // Opens and checks the file without writing to it.
  static std::unique_ptr<Connection> open(const fs::path& path) {
    auto connection = std::make_unique<Connection>();
    connection->lock.take(path);
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    connection->db.reset(raw);
    if (rc != SQLITE_OK) {
      throw OpenError(false, describe(raw, rc));
    }
    sqlite3* db = raw;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
      throw OpenError(false, "the file is read-only");
    }
    checkpointOnClose(db, false);
    // The map in memory is the truth while the game runs, so a second writer would silently undo
    // the first one's frames. Holding the lock also lets the log live in memory instead of a
    // shared-memory file, which makes each commit cheaper.
    exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    // The write lock first: two starts that both took a read lock first would each wait for the
    // other to let go, and both be refused.
    exec(db, "BEGIN EXCLUSIVE");
    exec(db, "COMMIT");
    connection->needsSchema = checkSchema(db);
    return connection;
  }

  // Once the contents are known to be ours.
  void prepareForWriting() {
    sqlite3* raw = db.get();
    if (queryText(raw, "PRAGMA journal_mode = WAL") != "wal") {
      throw OpenError(false, "it cannot use a write-ahead log here");
    }
    // In WAL mode NORMAL never corrupts the file and loses nothing when the process is killed; only
    // a power cut can drop the last frames. Syncing every frame would cost far more than a frame.
    exec(raw, "PRAGMA synchronous = NORMAL");
    exec(raw, ("PRAGMA wal_autocheckpoint = " + std::to_string(kLogPages)).c_str());
    exec(raw, ("PRAGMA journal_size_limit = " + std::to_string(kLogBytes)).c_str());
    if (needsSchema) {
      createSchema(raw);
    }
    begin = prepare(raw, "BEGIN IMMEDIATE");
    commit = prepare(raw, "COMMIT");
    rollback = prepare(raw, "ROLLBACK");
    clear = prepare(raw, "DELETE FROM prefs");
    upsert = prepare(raw,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    checkpointOnClose(raw, true);
  }
};

struct SqliteStore::Attempt {
  std::unique_ptr<SqliteStore> store;
  bool damaged = false;
  std::string reason;
  bool inUse = false;
};

SqliteStore::SqliteStore(std::filesystem::path path, std::unique_ptr<Connection> connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

SqliteStore::~SqliteStore() { finishBackup(); }

void SqliteStore::startBackup(std::size_t logFrames) {
  // The copy reads the file and the log's first frames as they are now; a checkpoint would change
  // them. It begins after the first frame, so that the start and the copy never share the disk.
  sqlite3_exec(connection_->db.get(), "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
  backupFrames_ = logFrames;
}

void SqliteStore::finishBackup() {
  if (backupFrames_) {
    startUpBackup_ = std::make_unique<BackupCopy>(path_, connection_->lock.fd, *backupFrames_);
    backupFrames_.reset();
  }
  if (!startUpBackup_) return;
  backupProblem_ = startUpBackup_->finish();
  startUpBackup_.reset();
  sqlite3_exec(connection_->db.get(), ("PRAGMA wal_autocheckpoint = " + std::to_string(kLogPages)).c_str(), nullptr,
               nullptr, nullptr);
}

bool SqliteStore::commit() {
  const bool saved = MapStore::commit();
  if (backupFrames_) {
    startUpBackup_ = std::make_unique<BackupCopy>(path_, connection_->lock.fd, *backupFrames_);
    backupFrames_.reset();
  } else if (startUpBackup_ && startUpBackup_->done()) {
    finishBackup();
  }
  return saved;
}

bool SqliteStore::flush() {
  const bool saved = MapStore::flush();
  finishBackup();
  return saved;
}

void SqliteStore::loadAll() {
  sqlite3* db = connection_->db.get();
  if (readOnly_ || !loadFromPages()) {
    readRows(db, [this](std::string_view key, PrefValue value) { append(key, value); });
  }
  finishLoading();
}

// A store whose log is empty is read straight from its pages; SQLite reads what that refuses, and
// says what is wrong with it.
bool SqliteStore::loadFromPages() {
  sqlite3* db = connection_->db.get();
  if (logMayHoldFrames(path_)) return false;
  const std::int64_t root = queryInt(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  if (root < 2 || root > std::numeric_limits<std::uint32_t>::max()) return false;
  // Read through the descriptor the store holds its own lock by: closing any other one on the
  // file would let go of SQLite's locks on it.
  const bool read = readTable(connection_->lock.fd, static_cast<std::uint32_t>(root),
                              [this](std::string_view key, std::int64_t kind, std::int64_t stored) {
                                const std::optional<PrefValue> value = decode(kind, stored);
                                if (value) append(key, *value);
                                return value.has_value();
                              });
  if (!read) forgetLoaded();
  return read;
}

SqliteStore::Attempt SqliteStore::attempt(const std::filesystem::path& path) {
  try {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, Connection::open(path)));
    if (!store->connection_->needsSchema) {
      store->loadAll();
      store->saves_ = savesIn(store->connection_->db.get()).value_or(0);
    }
    store->connection_->prepareForWriting();
    return {std::move(store), false, {}};
  } catch (const OpenError& error) {
    return {nullptr, error.damaged(), error.what(), error.inUse()};
  }
}

SqliteStore::OpenResult SqliteStore::open(const std::filesystem::path& path, Backups backups, const RowCheck& keep) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
  }
  if (ec) {
    return {nullptr,
            "The folder for the preference store " + quoted(path) + " could not be created (" + ec.message() + ").",
            {}};
  }
  if (const auto version = headerVersion(path); version && *version > kSchemaVersion) {
    return {nullptr,
            "The preference store " + quoted(path) + " could not be opened: " + newerVersionReason(*version) + ".",
            {}};
  }
  // SQLite replays the log up to its first bad frame and drops what follows without a word.
  const auto log = checkLog(withSuffix(path, "-wal"));
  if (log && log->droppedCommits > 0 && !lockedElsewhere(path)) {
    return startAfresh(path,
                       "its log is damaged: " + std::to_string(log->droppedCommits) +
                           " saved frames after the damage would have been lost",
                       keep);
  }
  Attempt first = attempt(path);
  if (first.store) {
    SqliteStore& store = *first.store;
    const bool worthKeeping = !store.connection_->needsSchema && store.size() > 0;
    if (backups == Backups::Rotate && worthKeeping && changedSinceLastBackup(store.saves_, path)) {
      store.startBackup(log ? log->replayed : 0);
    }
    return {std::move(first.store), {}, {}};
  }
  if (!first.damaged) {
    OpenResult result{
        nullptr, "The preference store " + quoted(path) + " could not be opened: " + first.reason + ".", {}};
    result.inUse = first.inUse;
    return result;
  }
  return startAfresh(path, first.reason, keep);
}

SqliteStore::OpenResult SqliteStore::startAfresh(const std::filesystem::path& path, const std::string& reason,
                                                 const RowCheck& keep) {
  fs::path movedTo;
  try {
    movedTo = moveAside(path);
  } catch (const std::system_error& error) {
    return {nullptr,
            "The preference store " + quoted(path) + " cannot be read (" + reason +
                ") and could not be moved aside: " + error.what() + ".",
            {}};
  }
  const std::string kept =
      "The preference store " + quoted(path) + " could not be read (" + reason + "). It was kept as " + quoted(movedTo);
  Attempt fresh = attempt(path);
  if (!fresh.store) {
    return {nullptr, kept + ", but a fresh store could not be started: " + fresh.reason + ".", movedTo};
  }
  const auto [keptRows, droppedRows] = fresh.store->carryOver(movedTo, keep);
  // Later starts back up the fresh store; the save from before the damage must outlive them.
  const std::string restore =
      keepNewestBackup(path)
          ? " The last save from before the damage is kept as " + quoted(backupPath(path, kKeptBackup)) +
                ": `casesim store restore kept` brings it back (delete the file once it is no longer wanted)."
          : " There is no backup from before the damage to restore.";
  OpenResult result{std::move(fresh.store), kept + "; " + describeKept(keptRows, droppedRows) + restore, movedTo,
                    keptRows};
  result.droppedRows = droppedRows;
  return result;
}

SqliteStore::OpenResult SqliteStore::openToRead(const std::filesystem::path& path) {
  const std::string failed = "The preference store " + quoted(path) + " could not be read: ";
  if (lockedElsewhere(path)) {
    OpenResult result{nullptr, failed + "it is in use by a running game; close it and try again.", {}};
    result.inUse = true;
    return result;
  }
  const std::optional<std::string> image = imageWithLog(path);
  if (!image) return {nullptr, failed + "it cannot be opened.", {}};
  if (const auto version = headerVersion(path); version && *version > kSchemaVersion)
    return {nullptr, failed + newerVersionReason(*version) + ".", {}};
  try {
    auto connection = std::make_unique<Connection>();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    connection->db.reset(raw);
    check(raw, rc);
    // SQLite frees the copy with the connection.
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image->size()));
    if (bytes == nullptr) throw OpenError(false, "out of memory");
    std::copy(image->begin(), image->end(), bytes);
    check(raw, sqlite3_deserialize(raw, "main", bytes, static_cast<sqlite3_int64>(image->size()),
                                   static_cast<sqlite3_int64>(image->size()),
                                   SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY));
    connection->needsSchema = checkSchema(raw);
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(connection)));
    store->readOnly_ = true;
    if (!store->connection_->needsSchema) store->loadAll();
    return {std::move(store), {}, {}};
  } catch (const OpenError& error) {
    const std::string next =
        error.damaged() ? "; the game's next start keeps it aside and carries over what can still be read" : "";
    return {nullptr, failed + error.what() + next + ".", {}};
  }
}

std::string SqliteStore::backUp() {
  finishBackup();
  return rotateBackups(connection_->db.get(), path_);
}

std::string SqliteStore::restoreBackup(int number) {
  std::vector<std::pair<std::string, PrefValue>> rows;
  try {
    rows = readBackup(backupPath(path_, number));
  } catch (const OpenError& error) {
    return (number == kKeptBackup ? std::string("the kept backup") : "backup " + std::to_string(number)) +
           " cannot be read: " + error.what();
  }
  if (const std::string failed = backUp(); !failed.empty()) {
    return "the store could not be backed up first: " + failed;
  }
  deleteAll();
  for (const auto& [key, value] : rows) {
    value.type == PrefValue::Type::Int ? setInt(key, value.i) : setFloat(key, value.f);
  }
  if (!commit()) return "the restored preferences could not be written: " + lastError_;
  std::error_code ec;
  if (number == kKeptBackup) fs::remove(backupPath(path_, kKeptBackup), ec);
  return {};
}

// Rows that cannot mean anything to us (an unknown kind, or what `check` refuses) stay behind in
// the copy kept aside. Of a key found twice, the first is kept: the tree holds each key once.
std::pair<std::size_t, std::size_t> SqliteStore::carryOver(const std::filesystem::path& damaged, const RowCheck& keep) {
  const std::vector<SalvagedRow> rows = salvageRows(damaged, kSchemaVersion);
  // A row the check refuses marks its page as damaged: the rows beside it may be wrong in ways no
  // check sees.
  std::set<std::uint32_t> damagedPages;
  for (const SalvagedRow& row : rows) {
    const std::optional<PrefValue> value = decode(row.kind, row.value);
    if (!row.pageIntact || (value && keep && !keep(row.key, *value))) damagedPages.insert(row.page);
  }
  std::size_t dropped = 0;
  for (const SalvagedRow& row : rows) {
    const std::optional<PrefValue> value = decode(row.kind, row.value);
    if (!value || damagedPages.contains(row.page) || hasKey(row.key)) {
      ++dropped;
      continue;
    }
    value->type == PrefValue::Type::Int ? setInt(row.key, value->i) : setFloat(row.key, value->f);
  }
  // Should this fail, the rows stay pending in memory and the game's first frame writes them.
  commit();
  return {size(), dropped};
}

// Begins, writes and commits the frame; returns SQLITE_DONE, or the first error with nothing of
// the frame left in the file.
int SqliteStore::writeFrame(const FrameChanges& changes) {
  Connection& c = *connection_;
  sqlite3* db = c.db.get();
  int rc = run(c.begin.get());
  if (rc == SQLITE_DONE && changes.deletedAll) {
    rc = run(c.clear.get());
  }
  sqlite3_stmt* upsert = c.upsert.get();
  for (std::size_t i = 0; rc == SQLITE_DONE && i < changes.written.size(); ++i) {
    const WrittenKey& written = changes.written[i];
    const auto [kind, stored] = encode(written.value);
    sqlite3_bind_text(upsert, 1, written.key.data(), static_cast<int>(written.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert, 2, kind);
    sqlite3_bind_int64(upsert, 3, stored);
    rc = run(upsert);
  }
  if (rc == SQLITE_DONE && !counted_) {
    rc = sqlite3_exec(db, setSavesSql(saves_ + 1).c_str(), nullptr, nullptr, nullptr);
    rc = rc == SQLITE_OK ? SQLITE_DONE : rc;
  }
  if (rc == SQLITE_DONE) {
    rc = run(c.commit.get());
  }
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db);
    // A failed statement or COMMIT can leave the transaction open; none of the frame may stay.
    if (sqlite3_get_autocommit(db) == 0) {
      run(c.rollback.get());
    }
  }
  return rc;
}

// Copies the log's frames into the database file and empties the log. The log only grows between
// checkpoints, so on a nearly full disk this is what makes room for the next frame.
bool SqliteStore::foldLogIntoFile() {
  return sqlite3_wal_checkpoint_v2(connection_->db.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
         SQLITE_OK;
}

bool SqliteStore::persist(const FrameChanges& changes) {
  if (readOnly_) {
    lastError_ = "the store was opened only to be read";
    return false;
  }
  int rc = writeFrame(changes);
  if (lacksSpace(rc)) {
    // A fold rewrites the file a start-up backup may still be copying.
    finishBackup();
    if (foldLogIntoFile()) rc = writeFrame(changes);
  }
  if (rc != SQLITE_DONE) {
    shortOfSpace_ = shortOfSpace_ || lacksSpace(rc);
    return false;
  }
  if (shortOfSpace_) {
    // Room came back: give the log's space back now, before the next frames need it again.
    foldLogIntoFile();
    shortOfSpace_ = false;
  }
  if (!counted_) {
    ++saves_;
    counted_ = true;
  }
  lastError_.clear();
  return true;
}

SqliteStore::WriteStats SqliteStore::writeStats() const {
  return {sqlite3_stmt_status(connection_->begin.get(), SQLITE_STMTSTATUS_RUN, 0),
          sqlite3_total_changes64(connection_->db.get())};
}

}  // namespace casesim
