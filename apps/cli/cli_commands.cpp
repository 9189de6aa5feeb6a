#include "cli_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "content/art_raster.h"
#include "content/art_svg.h"
#include "content/content.h"
#include "platform/scene_query.h"
#include "platform/map_store.h"
#include "platform/number_format.h"
#include "platform/simulated_ads.h"
#include "platform/sqlite_store.h"
#include "platform/store_location.h"
#include "scenes/builds.h"
#include "script.h"
#include "script_random.h"
#include "script_runner.h"

namespace casesim {

namespace {

std::optional<std::string> readScript(const std::string& file) {
  if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path storePath(const StoreChoice& choice) {
  return choice.path.empty() ? defaultStorePath() : choice.path;
}

LoadResult loadContentFor(const std::string& dir) { return dir.empty() ? loadContent() : loadContentDir(dir); }

bool reportContentErrors(const LoadResult& content, std::ostream& err) {
  for (const std::string& e : content.errors) err << "casesim: " << e << '\n';
  return !content.ok();
}

// A store file of the player's, opened only if it is there: looking must not create one.
OpenedStore openExistingStore(const StoreChoice& choice) {
  const std::filesystem::path path = storePath(choice);
  if (!std::filesystem::exists(path)) return {nullptr, "no store at " + path.string()};
  return openStore(choice);
}

}  // namespace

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
  if (choice.memory) return {std::make_unique<MemoryStore>(), {}};
  SqliteStore::OpenResult opened = SqliteStore::open(storePath(choice));
  return {std::move(opened.store), std::move(opened.notice)};
}

int runScriptCommand(const ScriptOptions& options, std::ostream& out, std::ostream& err) {
  const std::string fileName = options.file == "-" ? "<stdin>" : options.file;
  const LoadResult content = loadContentFor(options.contentDir);
  if (reportContentErrors(content, err)) return 1;
  std::optional<BuildList> build = buildFor(options.build, content.content);
  const std::optional<RuntimePlatform> platform = parsePlatform(options.platform);
  const std::optional<AdsMode> adsMode = parseAdsMode(options.ads);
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

  OpenedStore store = openStore(options.store);
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;

  ScriptRandom random(options.seed);
  // Scripts cannot tap at a position, so the house advertisement closes by itself.
  SimulatedAdsService ads(*adsMode, true);
  EngineServices services;
  services.store = store.store.get();
  services.random = &random;
  services.culture =
      options.culture.empty() ? NumberCulture::fromEnvironment() : NumberCulture::fromTag(options.culture);
  services.platform = *platform;
  services.spriteAlpha = makeSpriteAlpha(content.content.art);
  Engine engine(std::move(*build), services);
  if (const std::optional<Vec2> canvas = parseCanvasSize(options.canvas)) engine.setCanvas(*canvas);
  ads.attach(engine);

  ScriptRunner runner({engine, random, &ads, makeSvgSpritePainter(content.content.art)}, out);
  const std::optional<ScriptError> failed = runner.run(parsed.script);
  out.flush();
  if (failed) {
    err << describeError(*failed, fileName) << '\n';
    return 1;
  }
  return 0;
}

void dumpStore(const PreferenceStore& store, std::ostream& out) {
  std::vector<std::pair<std::string, PrefValue>> entries;
  entries.reserve(store.size());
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
  const std::size_t keys = store.store->size();
  store.store->deleteAll();
  if (!store.store->flush()) {
    err << "casesim: the store at " << storePath(choice).string() << " could not be written\n";
    return 1;
  }
  out << "deleted " << keys << (keys == 1 ? " key" : " keys") << " from " << storePath(choice).string() << '\n';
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
  if (svg.empty()) {
    err << "casesim: the art has no sprite '" << options.sprite << "'\n";
    return 1;
  }
  out << svg;
  return 0;
}

}  // namespace casesim
