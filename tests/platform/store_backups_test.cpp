/*
 * Plays short game sessions against a SQLite store in a temporary folder and checks which earlier
 * saves stay on disk as backups. Each session writes its own number, so a list of backups reads as
 * a list of sessions, newest first. A normal open backs up what the previous session left, while
 * an open with Backups::Leave lets a test look at or change the store without moving the backups.
 * Stores must be closed between sessions, which the tests do by scope or reset. Forked children
 * stand in for other processes and for a killed game.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/sqlite_backups.h"
#include "platform/sqlite_store.h"
#include "store_test_files.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using ::testing::ElementsAre;
using testing::TempDir;

// One run of the game: open (which may back the store up), play, close.
void playSession(const fs::path& path, int session) {
  // Session n rewrites "session" and adds one "money" key, so the store then holds n + 1 keys. An
  // empty notice is required, so this helper does not suit a damaged store. The store closes when
  // opened leaves scope.
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store) << opened.notice;
  EXPECT_EQ(opened.notice, "");
  opened.store->setInt("session", session);
  opened.store->setFloat("money." + std::to_string(session), static_cast<float>(session) * 1.5f);
  ASSERT_TRUE(opened.store->commit());
}

// The "session" a backup file holds, read without touching the file.
int sessionIn(const fs::path& file) {
  sqlite3* db = nullptr;
  // Stays -1 when the file is no database or lacks the key: a failed prepare leaves row null, and
  // SQLite's step and finalize both accept a null statement.
  int session = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'session'", -1, &row, nullptr);
    if (sqlite3_step(row) == SQLITE_ROW) session = sqlite3_column_int(row, 0);
    sqlite3_finalize(row);
  }
  sqlite3_close(db);
  return session;
}

std::vector<int> backedUpSessions(const fs::path& path) {
  std::vector<int> sessions;
  // Keeps the order of listBackups: the numbered backups from the newest on, then the kept one if
  // there is one.
  for (const BackupInfo& backup : listBackups(path)) sessions.push_back(sessionIn(backup.file));
  return sessions;
}

Contents contentsOf(const fs::path& path) {
  // Leave keeps this look from rotating the backups under test. A store that fails to open reads
  // as empty contents.
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
  return opened.store ? testing::contents(*opened.store) : Contents{};
}

TEST(StoreBackups, EachCleanOpenKeepsTheThreeNewestSaves) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  playSession(path, 1);
  EXPECT_TRUE(listBackups(path).empty()) << "a new store has nothing to back up";
  // The open of session 2 backs up session 1, and so on until the open of session 5 backs up
  // session 4. Session 5 itself has no backup yet.
  for (int session = 2; session <= 5; ++session) playSession(path, session);

  // Each open backed up the session before it; the oldest fell out.
  EXPECT_THAT(backedUpSessions(path), ElementsAre(4, 3, 2));
  const std::vector<BackupInfo> backups = listBackups(path);
  ASSERT_EQ(backups.size(), 3u);
  for (const BackupInfo& backup : backups) {
    // Backup 1 holds session 4, with "session" and four money keys: 6 - 1 = 5. Backup 3 holds
    // session 2 and so 3 keys.
    EXPECT_EQ(backup.keys, static_cast<std::size_t>(6 - backup.number)) << "session, and one money key a session";
    EXPECT_GT(backup.bytes, 0u);
  }
  // The exact list also shows that no log or half-made copy remains once the store is closed.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.sqlite3", "prefs.sqlite3.backup1", "prefs.sqlite3.backup2",
                                                     "prefs.sqlite3.backup3"}));
}

// What another program does that only looks: an ordinary connection running one SELECT.
void lookWithAnotherProgram(const fs::path& path) {
  sqlite3* db = nullptr;
  // Unlike the read-only open in sessionIn, sqlite3_open asks for a writable connection, so SQLite
  // may touch the files even though the statement only reads.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(StoreBackups, AStoreUnchangedSinceItsLastBackupIsNotBackedUpAgainWhoeverLookedAtIt) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  playSession(path, 1);
  playSession(path, 2);
  // A start that saves nothing: the store is as session 2 left it, and is backed up as such.
  ASSERT_TRUE(SqliteStore::open(path).store);
  ASSERT_THAT(backedUpSessions(path), ElementsAre(2, 1));
  // The bytes are compared as well as the sessions, since a fresh copy of the same save would show
  // the same session number.
  const auto backup1 = testing::readBytes(backupPath(path, 1));
  lookWithAnotherProgram(path);
  ASSERT_TRUE(SqliteStore::open(path).store);
  lookWithAnotherProgram(path);
  ASSERT_TRUE(SqliteStore::open(path).store);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(2, 1)) << "a look rotated the backups";
  EXPECT_EQ(testing::readBytes(backupPath(path, 1)), backup1);
  // The open of session 3 finds the store still equal to backup 1 and adds nothing. The open of
  // session 4 then backs up session 3, giving 3, 2, 1.
  playSession(path, 3);
  playSession(path, 4);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(3, 2, 1));
}

// The backup is taken as the store lay at the start, whatever the first frames write meanwhile.
TEST(StoreBackups, ABackupIsTheStoreAsTheStartFoundIt) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  playSession(path, 1);
  {
    SqliteStore::OpenResult opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store);
    // These commits follow the open at once and change "session" to 2, so a copy that picked up
    // later writes would show the wrong session or more than two keys.
    for (int frame = 0; frame < 50; ++frame) {
      opened.store->setInt("session", 2);
      opened.store->setInt("frame." + std::to_string(frame), frame);
      ASSERT_TRUE(opened.store->commit());
    }
    ASSERT_TRUE(opened.store->flush());
    EXPECT_EQ(opened.store->backupProblem(), "");
  }
  EXPECT_THAT(backedUpSessions(path), ElementsAre(1));
  EXPECT_EQ(listBackups(path).front().keys, std::size_t{2}) << "session, and the money of session 1";
}

// Whether another process that only looks at the store (as `casesim store dump` does) finds it
// held by a running game.
bool seenInUseByAnotherProcess(const fs::path& path) {
  // A separate process is needed because POSIX file locks do not conflict within one process. The
  // child leaves through _exit, so it runs none of the test program's exit handlers, and reports
  // "in use" as exit code 0.
  const pid_t child = fork();
  if (child == 0) _exit(SqliteStore::openToRead(path).inUse ? 0 : 1);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reading the store for its backup must not let go of the locks that keep other programs out.
TEST(StoreBackups, TheStoreStaysLockedWhileTheGameRunsAfterItsBackupToo) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  playSession(path, 1);
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store);
  EXPECT_TRUE(seenInUseByAnotherProcess(path)) << "after the open";
  opened.store->setInt("session", 2);
  ASSERT_TRUE(opened.store->commit());
  // After the flush the backup is expected to be on disk while the store is still open, so the
  // second look tests the locks after the copy. POSIX drops a process's locks on a file when it
  // closes any descriptor of that file.
  ASSERT_TRUE(opened.store->flush());
  ASSERT_EQ(opened.store->backupProblem(), "");
  ASSERT_THAT(backedUpSessions(path), ElementsAre(1));
  EXPECT_TRUE(seenInUseByAnotherProcess(path)) << "after the backup";
  opened.store.reset();
  EXPECT_FALSE(seenInUseByAnotherProcess(path)) << "after the game closed";
}

// A game killed while its start-up backup is being written: the backups are as they were, and the
// next start leaves nothing of the unfinished copy behind.
TEST(StoreBackups, AGameKilledDuringItsBackupLeavesTheBackupsWhole) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  for (int session = 1; session <= 4; ++session) playSession(path, session);
  {
    auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
    // The filler makes the copy long enough for a kill to land inside it. "session" stays 4, and
    // Leave keeps the backups at 3, 2, 1.
    for (int i = 0; i < 20000; ++i) store->setInt("filler." + std::to_string(i), i);
    ASSERT_TRUE(store->flush());
  }
  const std::vector<int> before = backedUpSessions(path);
  for (int kill = 0; kill < 5; ++kill) {
    const pid_t child = fork();
    if (child == 0) {
      auto store = SqliteStore::open(path).store;
      // SIGKILL cannot be caught, so no destructor runs and the store is never closed in the
      // child. Repeating this lets the kill land at different points of the copy.
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(backedUpSessions(path), before);
  }
  // This open succeeds in backing up session 4, which pushes out session 1.
  playSession(path, 5);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(4, 3, 2));
  for (const std::string& name : dir.entries()) EXPECT_EQ(name.find("backup-new"), std::string::npos) << name;
}

TEST(StoreBackups, ARestoreIsItselfBackedUpSoItCanBeUndone) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  for (int session = 1; session <= 4; ++session) playSession(path, session);
  const Contents beforeRestore = contentsOf(path);
  const Contents olderSave = [&] {
    Contents c;
    for (int session = 1; session <= 2; ++session) {
      c["money." + std::to_string(session)] = PrefValue::ofFloat(static_cast<float>(session) * 1.5f);
    }
    c["session"] = PrefValue::ofInt(2);
    return c;
  }();
  ASSERT_THAT(backedUpSessions(path), ElementsAre(3, 2, 1));

  {
    auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
    // Backup 2 holds session 2. The present save, session 4, goes in front as backup 1 and session
    // 1 falls out, which leaves 4, 3, 2.
    EXPECT_EQ(store->restoreBackup(2), "");
    EXPECT_EQ(testing::contents(*store), olderSave);
  }
  EXPECT_EQ(contentsOf(path), olderSave);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(4, 3, 2));

  {
    auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
    // Backup 1 is now the save from before the first restore. Session 2 is backed up in turn, so
    // 4, 3, 2 becomes 2, 4, 3.
    EXPECT_EQ(store->restoreBackup(1), "");
  }
  EXPECT_EQ(contentsOf(path), beforeRestore);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(2, 4, 3));
}

TEST(StoreBackups, AMissingOrUnreadableBackupChangesNothing) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  playSession(path, 1);
  playSession(path, 2);
  // Two sessions make just one backup, so this puts a file that is no database in place of number
  // 2 and leaves number 3 missing.
  testing::writeBytes(backupPath(path, 2), std::string(5000, '#'));
  const Contents before = contentsOf(path);
  auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
  EXPECT_THAT(store->restoreBackup(3), ::testing::StartsWith("backup 3 cannot be read"));
  EXPECT_THAT(store->restoreBackup(2), ::testing::StartsWith("backup 2 cannot be read"));
  EXPECT_EQ(testing::contents(*store), before);
  store.reset();
  EXPECT_EQ(contentsOf(path), before);
  // The unreadable file is still listed, and sessionIn reports it as -1.
  EXPECT_THAT(backedUpSessions(path), ElementsAre(1, -1));
}

TEST(StoreBackups, TheLastSaveBeforeADamagedStartOutlivesLaterStarts) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  for (int session = 1; session <= 4; ++session) playSession(path, session);
  ASSERT_THAT(backedUpSessions(path), ElementsAre(3, 2, 1));
  // Session 4 lived only in the store itself, so session 3 in backup 1 is now the newest readable
  // save.
  testing::writeBytes(path, std::string(9000, '\x5a'));
  {
    SqliteStore::OpenResult damaged = SqliteStore::open(path);
    ASSERT_TRUE(damaged.store) << damaged.notice;
    EXPECT_THAT(damaged.notice, ::testing::HasSubstr("`casesim store restore kept`"));
    damaged.store->setInt("session", 100);
    ASSERT_TRUE(damaged.store->commit());
  }
  const fs::path kept = backupPath(path, kKeptBackup);
  // Five starts are more than the three numbered places, so session 3 can survive only as the kept
  // save. The last start backs up session 104.
  for (int session = 101; session <= 105; ++session) playSession(path, session);
  EXPECT_THAT(backedUpSessions(path), ElementsAre(104, 103, 102, 3)) << "the kept save is listed last";
  EXPECT_EQ(listBackups(path).back().number, kKeptBackup);

  auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
  EXPECT_EQ(store->restoreBackup(kKeptBackup), "");
  EXPECT_EQ(store->getInt("session"), 3);
  EXPECT_FALSE(fs::exists(kept)) << "a kept save that was restored is not kept on";
  EXPECT_EQ(sessionIn(backupPath(path, 1)), 105) << "the restore can be undone";
}

}  // namespace
}  // namespace casesim
