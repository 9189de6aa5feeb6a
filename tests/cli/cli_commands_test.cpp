/*
 * Starts the casesim program through the shell and checks its exit code, its two output streams
 * and the store files it leaves behind; one test calls dumpStore directly instead. Tests that need
 * a store build it in their own process, let it close, run the program on its path and then read
 * the file back without adding a backup. Their files live in temporary folders that are deleted
 * when the owning object goes out of scope. Many expected texts are compared whole, so a change of
 * wording in the program shows up here.
 */
#include "cli/cli_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/map_store.h"
#include "platform/sqlite_store.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Owns a fresh folder and deletes it with its contents on destruction. Copying is off because the
// first copy destroyed would delete the folder the other still uses.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "casesim-cli-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer, and path_ may be set only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() { fs::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file; a test that
// cares about the difference has to check fs::exists.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a program started next reads it. Earlier contents are replaced.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct ProcessResult {
  int code = -1;
  std::string out;
  std::string err;
};

// The real program, as a player's shell would start it.
ProcessResult casesim(const std::string& args, const std::string& input = {}) {
  // The stream files get a folder apart from the test's own, so they cannot turn up in a listing
  // of the store's folder such as the one filesIn makes.
  ScratchDir io;
  // The input file is written even when input is empty: the program then meets end of file at once
  // instead of waiting on the terminal of the test run.
  writeFile(io / "in", input);
  // The shell splits args at spaces, so "store dump" arrives as two arguments. Nothing is quoted,
  // so a path passed in must hold no space or other character special to the shell.
  const std::string command = std::string(CASESIM_BINARY) + " " + args + " <" + (io / "in").string() + " >" +
                              (io / "out").string() + " 2>" + (io / "err").string();
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it is unpacked first. An exit code
  // lies between 0 and 255, so -1 can only mean that there was no normal exit. Both files are read
  // before io deletes them.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(io / "out"), readFile(io / "err")};
}

// Opens the store with backups on, as a session of the game does, and closes it on return. The
// function returns void because ASSERT macros need that; a failed one leaves this function but not
// the test that called it.
void fillStore(const fs::path& path, const std::vector<std::pair<std::string, PrefValue>>& entries) {
  auto store = SqliteStore::open(path).store;
  ASSERT_TRUE(store);
  for (const auto& [key, value] : entries) {
    if (value.type == PrefValue::Type::Int)
      store->setInt(key, value.i);
    else
      store->setFloat(key, value.f);
  }
  ASSERT_TRUE(store->flush());
}

// Looks without backing the store up, so the backups stay numbered as the test left them.
std::string storeContents(const fs::path& path) {
  auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
  std::ostringstream out;
  // A store that does not open gives an empty string, just like a store without keys.
  if (store) dumpStore(*store, out);
  return out.str();
}

TEST(CasesimCli, EveryCommandHasHelp) {
  // The empty entry runs the program with --help alone, which covers the top-level help.
  for (const std::string command : {"", "script", "store", "store dump", "store reset", "store backups",
                                    "store restore", "store export", "store import", "history", "validate"}) {
    SCOPED_TRACE(command);
    const ProcessResult run = casesim(command + " --help");
    EXPECT_EQ(run.code, 0);
    EXPECT_THAT(run.out, HasSubstr("Usage:"));
  }
}

TEST(CasesimCli, AnUnknownCommandIsNamed) {
  const ProcessResult top = casesim("fly");
  EXPECT_NE(top.code, 0);
  // The list of commands is compared whole, so adding or reordering a top-level command means
  // changing this text. For the store subcommand below, only the start of the message is fixed.
  EXPECT_EQ(
      top.err,
      "casesim: unknown command 'fly' (expected one of: script, store, validate, odds, art, history; see --help)\n");
  const ProcessResult store = casesim("store wipe --store x");
  EXPECT_NE(store.code, 0);
  EXPECT_THAT(store.err, StartsWith("casesim: unknown command 'wipe'"));
}

TEST(DumpStore, PrintsEveryKeyInByteOrderWithItsType) {
  MemoryStore store;
  store.setInt("b", 2);
  store.setFloat("a", 0.1f);
  store.setInt("B", -5);
  store.setFloat("item10Value", 1e-10f);
  std::ostringstream out;
  dumpStore(store, out);
  // Keys sort by byte value: B is 0x42, a is 0x61, so the capital comes first. Floats print with
  // up to nine significant digits, enough to read the same float back, which is why 0.1f shows as
  // 0.100000001.
  EXPECT_EQ(out.str(), "B int -5\na float 0.100000001\nb int 2\nitem10Value float 1.00000001e-10\n");
}

TEST(CasesimCli, StoreDumpAndResetWorkOnTheFile) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  // The keys go in as money, level and come out sorted. 2.5 has an exact binary form, so it prints
  // without extra digits.
  fillStore(path, {{"money", PrefValue::ofFloat(2.5f)}, {"level", PrefValue::ofInt(3)}});
  const ProcessResult dump = casesim("store dump --store " + path.string());
  EXPECT_EQ(dump.code, 0);
  EXPECT_EQ(dump.out, "level int 3\nmoney float 2.5\n");
  const ProcessResult reset = casesim("store reset --store " + path.string());
  EXPECT_EQ(reset.code, 0);
  EXPECT_EQ(reset.out, "deleted 2 keys from " + path.string() + "\n");
  EXPECT_EQ(storeContents(path), "");
}

TEST(CasesimCli, StoreDumpOfAMissingFileCreatesNone) {
  ScratchDir dir;
  const ProcessResult dump = casesim("store dump --store " + (dir / "none.sqlite3").string());
  EXPECT_EQ(dump.code, 1);
  EXPECT_EQ(dump.err, "casesim: no store at " + (dir / "none.sqlite3").string() + "\n");
  // By default SQLite creates a database that is not there when asked to open it, so a command
  // that only looks has to leave no empty file behind.
  EXPECT_FALSE(fs::exists(dir / "none.sqlite3"));
}

// Three runs of the game, each opening the store cleanly, so the first two are backed up.
void playThreeSessions(const fs::path& path) {
  // Afterwards the store holds session 3, backup 1 holds session 2 and backup 2 holds session 1:
  // the second and third openings each put aside what the session before had written.
  for (int session = 1; session <= 3; ++session) fillStore(path, {{"session", PrefValue::ofInt(session)}});
}

TEST(CasesimCli, StoreBackupsListsThemNewestFirst) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  const ProcessResult none = casesim("store backups --store " + path.string());
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "casesim: no backups of " + path.string() + "\n");

  playThreeSessions(path);
  const ProcessResult listed = casesim("store backups --store " + path.string());
  EXPECT_EQ(listed.code, 0) << listed.err;
  // MatchesRegex has to match the whole output, so these are exactly two lines. The store itself,
  // with session 3, is not listed.
  EXPECT_THAT(listed.out, ::testing::MatchesRegex("1  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}  [0-9]+ bytes  1 key\n"
                                                  "2  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}  [0-9]+ bytes  1 key\n"));
}

TEST(CasesimCli, StoreRestoreBringsBackABackupAndCanBeUndone) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  playThreeSessions(path);
  // Backup 2 holds session 1. Restoring it first puts the current store, session 3, aside as
  // backup 1, and the older backups move up. That is why restoring backup 1 next undoes the step
  // and brings session 3 back.
  const ProcessResult restored = casesim("store restore 2 --store " + path.string());
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.out,
            "restored backup 2 (1 key) into " + path.string() + "; the store as it was is now backup 1\n");
  EXPECT_EQ(storeContents(path), "session int 1\n");
  const ProcessResult undone = casesim("store restore 1 --store " + path.string());
  EXPECT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(storeContents(path), "session int 3\n");

  // Nothing was ever stored at other.sqlite3, so no number can be found there. For number 4 on the
  // real store, only the failure is checked and not its text.
  const ProcessResult missing = casesim("store restore 3 --store " + (dir / "other.sqlite3").string());
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("there is no backup 3 of"));
  EXPECT_NE(casesim("store restore 4 --store " + path.string()).code, 0);
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // The order of a directory listing is unspecified; the map sorts by name, so two listings of an
  // unchanged folder compare equal. Subfolders are not entered.
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

// A game killed after its last frame: the frames are in the log beside the file, not yet in it.
void killedAfterPlaying(const fs::path& path) {
  // The writing happens in a child process because closing the last connection makes SQLite move
  // the log into the file and delete it. A store opened and released in the test itself would
  // leave no log to look at.
  const pid_t child = fork();
  if (child == 0) {
    auto store = SqliteStore::open(path).store;
    store->setInt("session", 4);
    store->setFloat("kestrinPoint", 115.0f);
    // _exit skips destructors, so the store is not closed and its log stays on disk. The exit code
    // is how the result of commit reaches the parent, which waits for it before anything else
    // opens the store.
    _exit(store->commit() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CasesimCli, CommandsThatOnlyLookLeaveTheFolderByteForByte) {
  struct Folder {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Folder> folders = {
      {"a store changed since its last backup, its frames still in the log",
       [](const fs::path& path) {
         playThreeSessions(path);
         killedAfterPlaying(path);
       }},
      {"a damaged store",
       [](const fs::path& path) {
         playThreeSessions(path);
         // The store is overwritten with one repeated byte, so it lacks the header a SQLite
         // database starts with. Its two backups stay intact.
         writeFile(path, std::string(9000, '\x5a'));
       }},
  };
  for (const Folder& folder : folders) {
    SCOPED_TRACE(folder.name);
    ScratchDir dir;
    const fs::path path = dir / "prefs.sqlite3";
    folder.make(path);
    const std::map<std::string, std::string> before = filesIn(path.parent_path());
    // Confirms the setup before testing it: either the log is there, or the folder holds exactly
    // the store and its two backups.
    ASSERT_TRUE(fs::exists(path.string() + "-wal") || before.size() == 3);
    const std::string store = " --store " + path.string();
    const ProcessResult dump = casesim("store dump" + store);
    // The exported file goes to another folder; written beside the store it would itself count as
    // a change.
    ScratchDir elsewhere;
    const std::vector<std::string> looks = {"store backups", "history",
                                            "store export " + (elsewhere / "save.json").string()};
    // Whether these commands succeed is not checked, as one of the stores is damaged. What counts
    // is the comparison of the folder after all four have run.
    for (const std::string& command : looks) casesim(command + store);
    EXPECT_EQ(filesIn(path.parent_path()), before);
    if (before.contains("prefs.sqlite3-wal")) {
      EXPECT_EQ(dump.code, 0) << dump.err;
      // Only the killed child wrote session 4 and kestrinPoint, so both lines prove that the log
      // was read, while the comparison above proves that it was not merged into the file.
      EXPECT_EQ(dump.out, "kestrinPoint float 115\nsession int 4\n") << "the frames in the log were not read";
    } else {
      EXPECT_EQ(dump.code, 1);
      EXPECT_THAT(dump.err, HasSubstr("next start keeps it aside"));
    }
  }
}

TEST(CasesimCli, StoreRestoreIsRefusedWhileTheGameHoldsTheStore) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  playThreeSessions(path);
  // Plays the running game: this process keeps its connection open while the program tries to
  // restore. Without the reset further down, the final check would read a store that is still
  // held.
  auto running = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
  ASSERT_TRUE(running);
  running->setInt("session", 4);
  ASSERT_TRUE(running->commit());
  const ProcessResult refused = casesim("store restore 1 --store " + path.string());
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "casesim: the store at " + path.string() +
                             " is in use by a running game; close it and try again. Nothing was restored.\n");
  running.reset();
  EXPECT_EQ(storeContents(path), "session int 4\n");
}

TEST(CasesimCli, ARejectedScriptLeavesTheStoreFileAsItWas) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  fillStore(path, {{"kept", PrefValue::ofInt(5)}});
  const fs::path script = dir / "bad.casesim";
  writeFile(script, "setpref int kept 6\nload 0\nframe\nframes x\n");
  const ProcessResult run = casesim("script --store " + path.string() + " " + script.string());
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "casesim: " + script.string() + ":4: bad number 'x' (expected a frame count)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(storeContents(path), "kept int 5\n");
}

TEST(CasesimCli, AScriptThatStopsKeepsItsCompletedFramesAndASuccessfulOneIsFlushed) {
  ScratchDir dir;
  const fs::path path = dir / "prefs.sqlite3";
  const fs::path script = dir / "s.casesim";
  writeFile(script, "setpref int kept 6\nload 0\nframe\nsetpref int lost 1\nshow Nobody.x\nframe\n");
  const ProcessResult stopped = casesim("script --store " + path.string() + " " + script.string());
  EXPECT_EQ(stopped.code, 1);
  EXPECT_EQ(stopped.err, "casesim: " + script.string() + ":5: no live Nobody in scene 0\n");
  EXPECT_THAT(storeContents(path), HasSubstr("kept int 6\n"));
  EXPECT_THAT(storeContents(path), ::testing::Not(HasSubstr("lost")));

  // No frame runs here at all, so last reaches the file only through the flush at a successful
  // end. Reading kept as 6 shows the earlier value carried over between two processes.
  writeFile(script, "setpref int last 7\npref int kept\n");
  const ProcessResult flushed = casesim("script --store " + path.string() + " " + script.string());
  EXPECT_EQ(flushed.code, 0);
  EXPECT_EQ(flushed.out, "pref int kept = 6\n");
  EXPECT_THAT(storeContents(path), HasSubstr("last int 7\n"));
}

TEST(CasesimCli, ScriptReadsStandardInputAndNamesAMissingFile) {
  const ProcessResult piped = casesim("script --memory -", "setpref float money 0.5\npref float money\nload 9\n");
  EXPECT_EQ(piped.code, 1);
  EXPECT_THAT(piped.err, StartsWith("casesim: <stdin>:3: no scene 9 in this build"));
  const ProcessResult missing = casesim("script --memory /nonexistent/script.casesim");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "casesim: /nonexistent/script.casesim: cannot read the script (No such file or directory)\n");
}

TEST(CasesimCli, ValidatePrintsASummaryOrTheErrors) {
  const ProcessResult builtIn = casesim("validate");
  EXPECT_EQ(builtIn.code, 0);
  EXPECT_EQ(std::count(builtIn.out.begin(), builtIn.out.end(), '\n'), 1);
  // The content folder of the source tree has to give the same one-line summary as the content
  // built into the program.
  const ProcessResult same = casesim(std::string("validate ") + CASESIM_SOURCE_DIR + "/content");
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.out, builtIn.out);
  ScratchDir empty;
  const ProcessResult broken = casesim("validate " + (empty / "").string());
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_THAT(broken.err, HasSubstr("catalogue.json"));
}

TEST(CasesimCli, ScriptCanvasSetsTheSnapshotsSizeAndTheDefaultKeepsTheBuildsOwn) {
  ScratchDir dir;
  const std::string script = "load 0\nframe\nsnapshot " + (dir / "shot.svg").string() + "\n";
  struct Case {
    std::string options;
    const char* size;
  };
  for (const Case& c : {Case{"", "width=\"1080.0\" height=\"1920.0\""},
                        Case{"--canvas 1080x2340", "width=\"1080.0\" height=\"2340.0\""},
                        Case{"--build desktop", "width=\"1920.0\" height=\"1080.0\""}}) {
    SCOPED_TRACE(c.options);
    const ProcessResult run = casesim("script --memory --seed 1 " + c.options + " -", script);
    // Every case writes the same shot.svg, so a failed run must end the test here, before the
    // picture of the case before is read.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(readFile(dir / "shot.svg"), HasSubstr(c.size));
  }
  // In turn: no separator, an empty height, an empty width, a zero width that also looks like a
  // hexadecimal number, a third side, a negative width and a very large one.
  for (const std::string bad : {"1080", "1080x", "x1920", "0x1920", "1080x1920x3", "-5x10", "99999x10"}) {
    const ProcessResult run = casesim("script --memory --canvas " + bad + " -", script);
    EXPECT_NE(run.code, 0) << bad;
    EXPECT_THAT(run.err, HasSubstr("WIDTHxHEIGHT")) << bad;
  }
}

}  // namespace
}  // namespace casesim
