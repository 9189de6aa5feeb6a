#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "content/content.h"
#include "platform/engine.h"
#include "platform/preference_store.h"

namespace casesim {

struct Content;

// Where a command keeps its preferences: a file (the player's own by default) or memory.
struct StoreChoice {
  std::filesystem::path path;  // empty: defaultStorePath()
  bool memory = false;
};

struct ScriptOptions {
  std::string file;  // "-" reads standard input
  std::string build = "phone";
  StoreChoice store;
  std::optional<std::uint64_t> seed;
  std::string culture;  // empty: from the environment
  std::string platform = "other";
  std::string contentDir;  // empty: the content built into the program
  std::string ads = "ok";
  std::string canvas;  // "WxH"; empty: the build's own
};

// The scene list of a build by its name (phone, desktop, streaming); empty for another name.
std::optional<BuildList> buildFor(std::string_view name, const Content& content);
std::optional<RuntimePlatform> parsePlatform(std::string_view name);

struct OpenedStore {
  std::unique_ptr<PreferenceStore> store;  // null when none could be opened
  std::string notice;                      // for the player: why not, or where a damaged file went
};
OpenedStore openStore(const StoreChoice& choice);
// A store file that is there; looking must not create one.
OpenedStore openExistingStore(const StoreChoice& choice);
std::filesystem::path storePath(const StoreChoice& choice);
// The content of a folder, or the content built in when `dir` is empty; its errors go to `err`.
LoadResult loadContentFor(const std::string& dir);
bool reportContentErrors(const LoadResult& content, std::ostream& err);

// Each command writes its results to `out`, its errors to `err`, and returns the exit code.
int runScriptCommand(const ScriptOptions& options, std::ostream& out, std::ostream& err);
// Every key in byte order, one "KEY int V" or "KEY float V" line each.
int storeDumpCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err);
// Deletes every key and writes that through at once; asks nothing.
int storeResetCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err);
// The store's backups, newest first: number, when it was written, its size and key count.
int storeBackupsCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err);
// Replaces the store with backup `number`, after backing the store up so the restore can be undone.
int storeRestoreCommand(const StoreChoice& choice, int number, std::ostream& out, std::ostream& err);
// The content folder's errors, or a one-line summary when it is playable.
int validateCommand(const std::string& dir, std::ostream& out, std::ostream& err);

struct ArtOptions {
  std::string sprite;
  float size = 512.0f;
  std::string contentDir;  // empty: the content built into the program
};
// One sprite of the art as a standalone SVG document, such as an icon for the web page.
int artCommand(const ArtOptions& options, std::ostream& out, std::ostream& err);

void dumpStore(const PreferenceStore& store, std::ostream& out);

}  // namespace casesim
