/*
 * Runs the tool's commands: playing a script, dumping, clearing and restoring the preference
 * store, checking content and writing one sprite as SVG. Each command takes its parsed options and
 * two streams, and returns 0 on success or 1 after explaining the failure on `err`.
 * runScriptCommand is the longest path: content, options and script text are all checked before
 * the store is opened, and only then are the engine and its services put together. Dumping goes
 * through openExistingStore, which needs a file to be there, while playing and resetting go
 * through openStore.
 */
#include "cli_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "content/art_raster.h"
#include "content/art_svg.h"
#include "content/content.h"
#include "economy/keys.h"
#include "platform/map_store.h"
#include "platform/number_format.h"
#include "platform/simulated_ads.h"
#include "platform/sqlite_backups.h"
#include "platform/sqlite_store.h"
#include "platform/store_location.h"
#include "platform/svg.h"
#include "protocol/scene_query.h"
#include "protocol/script.h"
#include "protocol/script_random.h"
#include "protocol/script_runner.h"
#include "scenes/builds.h"

namespace casesim {

namespace {

// Returns nullopt only when a named file cannot be opened; empty input gives an empty string,
// which still goes on to the parser.
std::optional<std::string> readScript(const std::string& file) {
  if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // Copying from an empty file sets failbit on `text`, yet str() still returns the empty string,
  // so an empty script counts as read.
  text << in.rdbuf();
  return text.str();
}

std::string localTime(std::filesystem::file_time_type written) {
  // File times count from an epoch of their own, so they are converted to system time first and
  // then cast to the duration type that to_time_t accepts.
  const auto since = std::chrono::file_clock::to_sys(written);
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(since));
  std::tm local{};
  // localtime_r fills the caller's tm instead of one shared by the process. The format below gives
  // 19 characters for a four-digit year, which fits the 32 of `text`.
  localtime_r(&seconds, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string keyCount(std::size_t keys) { return std::to_string(keys) + (keys == 1 ? " key" : " keys"); }

}  // namespace

// Ignores choice.memory, so a caller that honours it has to test it first, as openStore does.
std::filesystem::path storePath(const StoreChoice& choice) {
  return choice.path.empty() ? defaultStorePath() : choice.path;
}

LoadResult loadContentFor(const std::string& dir) { return dir.empty() ? loadContent() : loadContentDir(dir); }

// True means the content cannot be used and the caller should stop. The answer comes from ok(),
// not from whether anything was printed.
bool reportContentErrors(const LoadResult& content, std::ostream& err) {
  for (const std::string& e : content.errors) err << "casesim: " << e << '\n';
  return !content.ok();
}

// A store file of the player's, only looked at: nothing is created, moved or backed up.
OpenedStore openExistingStore(const StoreChoice& choice) {
  const std::filesystem::path path = storePath(choice);
  // Checked before opening, so a mistyped path ends in a notice and a null store.
  if (!std::filesystem::exists(path)) return {nullptr, "no store at " + path.string()};
  SqliteStore::OpenResult opened = SqliteStore::openToRead(path);
  return {std::move(opened.store), std::move(opened.notice)};
}

std::optional<BuildList> buildFor(std::string_view name, const Content& content) {
  const std::optional<BuildKind> kind = parseBuildKind(name);
  if (!kind) return std::nullopt;
  return makeBuild(*kind, content);
}

std::optional<RuntimePlatform> parsePlatform(std::string_view name) {
  if (name == "android") return RuntimePlatform::Android;
  if (name == "ios") return RuntimePlatform::IOS;
  if (name == "other") return RuntimePlatform::Other;
  return std::nullopt;
}

OpenedStore openStore(const StoreChoice& choice) {
  // With memory set the path is not looked at, so the player's own file stays out of it.
  if (choice.memory) return {std::make_unique<MemoryStore>(), {}};
  SqliteStore::OpenResult opened = SqliteStore::open(storePath(choice), SqliteStore::Backups::Rotate, keys::holds);
  return {std::move(opened.store), std::move(opened.notice)};
}

int runScriptCommand(const ScriptOptions& options, std::ostream& out, std::ostream& err) {
  const std::string fileName = options.file == "-" ? "<stdin>" : options.file;
  const LoadResult content = loadContentFor(options.contentDir);
  if (reportContentErrors(content, err)) return 1;
  // The build is made this early because parseScript needs its scene count; the Engine takes it
  // over further down.
  std::optional<BuildList> build = buildFor(options.build, content.content);
  const std::optional<RuntimePlatform> platform = parsePlatform(options.platform);
  const std::optional<AdsMode> adsMode = parseAdsMode(options.ads);
  // The command line already limits these names; the test serves callers that fill ScriptOptions
  // themselves.
  if (!build || !platform || !adsMode) {
    err << "casesim: unknown build, platform or ads mode\n";
    return 1;
  }

  const std::optional<std::string> text = readScript(options.file);
  if (!text) {
    err << "casesim: " << fileName << ": cannot read the script (" << std::strerror(errno) << ")\n";
    return 1;
  }
  // Every line is checked before the store is even opened, so a rejected script changes nothing.
  const ParsedScript parsed = parseScript(*text, static_cast<int>(build->scenes.size()));
  if (parsed.error) {
    err << describeError(*parsed.error, fileName) << '\n';
    return 1;
  }

  // The store, the random source and the ads service are declared before the engine that works
  // with them, so they are destroyed after it. Keep that order.
  OpenedStore store = openStore(options.store);
  // A notice can come with a usable store, for instance to say where a damaged file went, so it is
  // printed before the null test.
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;

  ScriptRandom random(options.seed);
  // The house advertisement closes by itself, so a script need not find its close button.
  SimulatedAdsService ads(*adsMode, true);
  EngineServices services;
  services.store = store.store.get();
  services.random = &random;
  services.culture =
      options.culture.empty() ? NumberCulture::fromEnvironment() : NumberCulture::fromTag(options.culture);
  services.platform = *platform;
  services.spriteAlpha = makeSpriteAlpha(content.content.art);
  // The build is moved away here; anything needed from it, such as the scene count, must be read
  // earlier.
  Engine engine(std::move(*build), services);
  // Text that does not parse as a size leaves the engine with the canvas it already has.
  if (const std::optional<Vec2> canvas = parseCanvasSize(options.canvas)) engine.setCanvas(*canvas);
  // Attached before the runner starts, so no command runs with the service and the engine
  // unconnected.
  ads.attach(engine);

  // The drawing callback owns its painter through the init-capture, so the painter lives as long
  // as the callback does.
  ScriptRunner runner({engine, random, &ads,
                       [painter = makeSvgSpritePainter(content.content.art)](const DrawList& list) {
                         return renderSvg(list, painter);
                       }},
                      out);
  const std::optional<ScriptError> failed = runner.run(parsed.script);
  // What the script printed goes out before any error text below, which keeps the two in order on
  // a shared terminal.
  out.flush();
  // The start-up backup runs beside the game; whether it failed is known once the run is flushed.
  if (const auto* sqlite = dynamic_cast<const SqliteStore*>(store.store.get());
      sqlite && !sqlite->backupProblem().empty())
    err << "casesim: the store's backup could not be written: " << sqlite->backupProblem() << '\n';
  if (failed) {
    err << describeError(*failed, fileName) << '\n';
    return 1;
  }
  return 0;
}

// Entries are collected and sorted so the output does not depend on the order forEach visits them.
// Keys compare by byte, so "B" comes before "a".
void dumpStore(const PreferenceStore& store, std::ostream& out) {
  std::vector<std::pair<std::string, PrefValue>> entries;
  entries.reserve(store.size());
  // Each key is copied into a string, so no entry relies on its view after the callback returns.
  store.forEach([&](std::string_view key, const PrefValue& value) { entries.emplace_back(std::string(key), value); });
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, value] : entries) {
    if (value.type == PrefValue::Type::Int)
      out << key << " int " << value.i << '\n';
    else
      out << key << " float " << formatFloat(value.f) << '\n';
  }
}

int storeDumpCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err) {
  // A missing file is an error here, not an empty dump, and choice.memory has no effect.
  OpenedStore store = openExistingStore(choice);
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;
  dumpStore(*store.store, out);
  return 0;
}

int storeResetCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err) {
  OpenedStore store = openStore(choice);
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;
  // Counted before deleteAll, since the message needs the number of keys that were there.
  const std::size_t keys = store.store->size();
  store.store->deleteAll();
  // Success is reported only once flush confirms the write; a failure here gives exit code 1.
  if (!store.store->flush()) {
    err << "casesim: the store at " << storePath(choice).string() << " could not be written\n";
    return 1;
  }
  out << "deleted " << keys << (keys == 1 ? " key" : " keys") << " from " << storePath(choice).string() << '\n';
  return 0;
}

int storeBackupsCommand(const StoreChoice& choice, std::ostream& out, std::ostream& err) {
  const std::filesystem::path path = storePath(choice);
  const std::vector<BackupInfo> backups = listBackups(path);
  if (backups.empty()) {
    err << "casesim: no backups of " << path.string() << '\n';
    return 1;
  }
  for (const BackupInfo& backup : backups) {
    // The first column uses the same forms `store restore` takes, "kept" or a number, so it can be
    // typed back as it stands. A backup without a key count shows as unreadable.
    out << (backup.number == kKeptBackup ? std::string("kept") : std::to_string(backup.number)) << "  "
        << localTime(backup.written) << "  " << backup.bytes << " bytes  "
        << (backup.keys ? keyCount(*backup.keys) : std::string("unreadable")) << '\n';
  }
  return 0;
}

int storeRestoreCommand(const StoreChoice& choice, int number, std::ostream& out, std::ostream& err) {
  const std::filesystem::path path = storePath(choice);
  const std::string name = number == kKeptBackup ? std::string("kept") : std::to_string(number);
  // A number with no backup behind it ends here, before the store is opened.
  if (!std::filesystem::exists(backupPath(path, number))) {
    err << "casesim: there is no backup " << name << " of " << path.string() << " (see casesim store backups)\n";
    return 1;
  }
  // Opened with Leave where openStore uses Rotate: the number was checked against the backups as
  // they stand, and a rotation now could change which file it names.
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave, keys::holds);
  // Tested ahead of the notice and the null store, so a running game gets its own advice.
  if (opened.inUse) {
    err << "casesim: the store at " << path.string()
        << " is in use by a running game; close it and try again. Nothing was restored.\n";
    return 1;
  }
  if (!opened.notice.empty()) err << "casesim: " << opened.notice << '\n';
  if (!opened.store) return 1;
  // An empty string from restoreBackup means success; any other text is the reason it failed.
  if (const std::string failed = opened.store->restoreBackup(number); !failed.empty()) {
    err << "casesim: " << failed << "; nothing was restored\n";
    return 1;
  }
  // size() is read after the restore, so the count is that of the restored store.
  out << "restored backup " << name << " (" << keyCount(opened.store->size()) << ") into " << path.string()
      << "; the store as it was is now backup 1\n";
  return 0;
}

int validateCommand(const std::string& dir, std::ostream& out, std::ostream& err) {
  const LoadResult content = loadContentFor(dir);
  if (reportContentErrors(content, err)) return 1;
  out << contentSummary(content.content) << '\n';
  return 0;
}

int artCommand(const ArtOptions& options, std::ostream& out, std::ostream& err) {
  const LoadResult content = loadContentFor(options.contentDir);
  if (reportContentErrors(content, err)) return 1;
  const std::string svg = svgSpriteDocument(content.content.art, options.sprite, options.size);
  // An empty document is taken to mean that the art has no such sprite.
  if (svg.empty()) {
    err << "casesim: the art has no sprite '" << options.sprite << "'\n";
    return 1;
  }
  out << svg;
  return 0;
}

}  // namespace casesim
