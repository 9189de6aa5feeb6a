#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/map_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace casesim {

class BackupCopy;

// The native game's store: one SQLite file, loaded whole at open, written once per frame that
// changed something, in a single transaction, so a killed process loses at most that frame.
class SqliteStore final : public MapStore {
 public:
  struct OpenResult {
    // Empty when no store could be opened at that path; notice then says why.
    std::unique_ptr<SqliteStore> store;
    // For the player: why opening failed, or where an unreadable file was kept. Empty if all went well.
    std::string notice;
    // Where an unreadable file was moved to, if one was.
    std::filesystem::path movedAside;
    // How many preferences could still be read from that file and were carried into the fresh store,
    // and how many were read but left out as damaged.
    std::size_t keptRows = 0;
    std::size_t droppedRows = 0;
    // Another program (another game running) holds the store.
    bool inUse = false;
  };

  // Whether a preference read back from a damaged file means what it says: a key the game knows,
  // of its type and in its range. The game's own layers know the keys; this one does not.
  using RowCheck = std::function<bool(std::string_view key, const PrefValue& value)>;

  // Whether a clean open of a store that changed since its last backup backs it up. The backup is
  // the store as it lay at the open, copied by a thread of its own that the first frame's commit
  // starts, so the start never waits for it; it is moved in as backup 1 by the first commit after
  // it is done, or at the latest at flush() or close.
  enum class Backups { Rotate, Leave };

  // Figures SQLite itself keeps, so tests can see what a commit really wrote.
  struct WriteStats {
    std::int64_t transactions = 0;
    std::int64_t rowChanges = 0;
  };

  static constexpr int kSchemaVersion = 1;

  // Creates missing parent folders. A file that is not a store of ours is moved aside under a new
  // name and a fresh store started in its place, so nothing is thrown away unseen; whatever of it
  // can still be read and passes `keep` is carried into the fresh store, and the newest backup
  // from before the damage is kept apart (kKeptBackup) until it is restored or deleted. A store
  // written by a newer version of the game is refused and left as it is. Of two starts at once,
  // one opens the store and the other is refused as in use.
  static OpenResult open(const std::filesystem::path& path, Backups backups = Backups::Rotate,
                         const RowCheck& keep = {});
  // The store as it lies on disk, its log included, without writing, creating or moving anything
  // (for commands that only look). Its commits fail. A damaged file is only reported.
  static OpenResult openToRead(const std::filesystem::path& path);

  // Closing does not commit: the engine flushes at exit. A start-up backup still running is
  // waited for and moved in.
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Why the last failed commit failed; empty after a successful one.
  const std::string& lastError() const { return lastError_; }
  WriteStats writeStats() const;
  // Why the start-up backup failed, once it has; empty while it runs, after it succeeded, or when
  // none was due.
  const std::string& backupProblem() const { return backupProblem_; }

  bool commit() override;
  bool flush() override;

  // Copies what the last commit saved into backup 1, moving the older backups down. To be called
  // before anything replaces the whole save. Empty on success, else why it failed.
  std::string backUp();
  // Replaces the whole store with backup `number` (kKeptBackup: the one kept after damage, which
  // goes once restored), after backing up the store as it is (so that
  // backup 1 then undoes the restore). Empty on success, else why nothing was changed.
  std::string restoreBackup(int number);

 protected:
  bool persist(const FrameChanges& changes) override;

 private:
  struct Connection;
  struct Attempt;

  SqliteStore(std::filesystem::path path, std::unique_ptr<Connection> connection);
  static Attempt attempt(const std::filesystem::path& path);
  static OpenResult startAfresh(const std::filesystem::path& path, const std::string& reason, const RowCheck& keep);
  void loadAll();
  bool loadFromPages();
  // The rows kept and dropped.
  std::pair<std::size_t, std::size_t> carryOver(const std::filesystem::path& damaged, const RowCheck& keep);
  int writeFrame(const FrameChanges& changes);
  bool foldLogIntoFile();
  void startBackup(std::size_t logFrames);
  void finishBackup();

  std::filesystem::path path_;
  std::unique_ptr<Connection> connection_;
  std::string lastError_;
  // Set while commits fail for want of room, so the first one that lands hands the log's space back.
  bool shortOfSpace_ = false;
  bool readOnly_ = false;
  // A start-up backup due (the log frames it copies), until the first frame starts it.
  std::optional<std::size_t> backupFrames_;
  std::unique_ptr<BackupCopy> startUpBackup_;
  std::string backupProblem_;
  // The runs that saved something, as the store counts them; this run's first commit adds itself.
  std::int64_t saves_ = 0;
  bool counted_ = false;
};

}  // namespace casesim
