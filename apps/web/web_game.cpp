#include "web_game.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "art_json.h"
#include "content/art_raster.h"
#include "platform/audio.h"
#include "platform/game_object.h"
#include "inspect/scene_query.h"
#include "platform/number_format.h"
#include "platform/ui.h"
#include "scenes/stage_kit.h"

namespace casesim::web {

namespace {

std::unique_ptr<SeededRandom> makeRandom(const std::optional<std::uint64_t>& seed) {
  if (seed) return std::make_unique<SeededRandom>(*seed);
  return std::make_unique<SystemRandom>();
}

EngineServices servicesFor(PreferenceStore& store, Random& random, const WebOptions& options, const ArtBook& art) {
  EngineServices services;
  services.store = &store;
  services.random = &random;
  services.culture = NumberCulture::fromTag(options.languageTag);
  services.platform = options.platform;
  // Taps on shaped buttons hit where the art is opaque, as in the native tool.
  services.spriteAlpha = makeSpriteAlpha(art);
  return services;
}

std::int32_t parseWhole(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) throw QueryError("bad number '" + std::string(text) + "'");
  return value;
}

// strtof, as this standard library has no floating-point from_chars; the module runs in the C
// locale. NaN and the infinities are accepted: tests use them to play a damaged store.
float parseReal(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size()) throw QueryError("bad number '" + copy + "'");
  return value;
}

// The first object of that name, depth first, preferring one that is active in the hierarchy.
const GameObject* findObject(const GameObject& root, std::string_view name, bool activeOnly) {
  if (root.name == name && (!activeOnly || root.activeInHierarchy())) return &root;
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (const GameObject* found = findObject(*root.child(i), name, activeOnly)) return found;
  return nullptr;
}

// The full-screen backdrop the scenes put first under their root, if the scene has one.
const GameObject* backdropOf(Scene* scene) {
  if (!scene) return nullptr;
  const GameObject& root = scene->root();
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (root.child(i)->name == stage::kBackgroundName) return root.child(i);
  return nullptr;
}

std::string rectText(const Rect& r) {
  return formatFloat(r.x) + " " + formatFloat(r.y) + " " + formatFloat(r.w) + " " + formatFloat(r.h);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

WebGame::Started WebGame::start(const WebOptions& options, std::span<const std::uint8_t> saved,
                                BrowserStore::Sink sink) {
  LoadResult content = loadContent();
  if (!content.ok()) return {nullptr, "The game's content is damaged: " + content.errors.front()};
  std::unique_ptr<WebGame> game(new WebGame(std::move(content.content), options, std::move(sink)));
  std::string notice;
  game->store_.setReadOnly(options.readOnly);
  if (!game->store_.loadSaved(saved)) {
    game->store_.setReadOnly(true);
    notice = "Your saved game could not be read. It is kept as it was, and this session will not be saved.";
  }
  return {std::move(game), std::move(notice)};
}

WebGame::WebGame(Content content, const WebOptions& options, BrowserStore::Sink sink)
    : content_(std::move(content)),
      store_(std::move(sink)),
      random_(makeRandom(options.seed)),
      engine_(makeBuild(options.build, content_), servicesFor(store_, *random_, options, content_.art)) {
  ads_.attach(engine_);
  engine_.log().echoToStderr = false;
  engine_.loadScene(0);
}

const DrawEncoder& WebGame::encodeDrawList() {
  encoder_.encode(engine_.drawList(), backdropPainted_ ? nullptr : backdropOf(engine_.scene()));
  return encoder_;
}

const std::string& WebGame::takeAudioJson() {
  audioJson_.clear();
  const std::vector<AudioEvent> events = engine_.takeAudioEvents();
  if (events.empty()) return audioJson_;
  nlohmann::json list = nlohmann::json::array();
  for (const AudioEvent& e : events) list.push_back({{"clip", e.clip}, {"pitch", e.pitch}, {"delay", e.delay}});
  audioJson_ = list.dump();
  return audioJson_;
}

std::string WebGame::artJson() const { return artBookJson(content_.art); }

std::string WebGame::answer(std::string_view verb, std::string_view argument, std::string_view value) {
  const std::string key(argument);
  if (verb == "show") return showField(engine_, parseFieldPath(argument, true));
  if (verb == "children") return joinLines(childLabels(engine_, parseFieldPath(argument, true)));
  if (verb == "pref int") {
    const auto v = store_.findInt(key);
    return v ? std::to_string(*v) : "absent";
  }
  if (verb == "pref float") {
    const auto v = store_.findFloat(key);
    return v ? formatFloat(*v) : "absent";
  }
  if (verb == "has") return formatBool(store_.hasKey(key));
  if (verb == "setpref int") {
    store_.setInt(key, parseWhole(value));
    return {};
  }
  if (verb == "setpref float") {
    store_.setFloat(key, parseReal(value));
    return {};
  }
  if (verb == "load") {
    const int index = parseWhole(argument);
    if (index < 0 || index >= engine_.sceneCount())
      throw QueryError("no scene " + key + " in this build (its scenes are 0 to " +
                         std::to_string(engine_.sceneCount() - 1) + ")");
    engine_.loadScene(index);
    return {};
  }
  if (verb == "rect") {
    const FieldPath path = parseFieldPath(argument, true);
    return rectText(objectOf(selectOne(engine_, path), fieldName(path)).canvasRect());
  }
  if (verb == "object") {
    Scene* scene = engine_.scene();
    const GameObject* found = scene ? findObject(scene->root(), argument, true) : nullptr;
    if (!found && scene) found = findObject(scene->root(), argument, false);
    if (!found) throw QueryError("no object " + key + " in scene " + std::to_string(engine_.activeSceneBuildIndex()));
    return rectText(found->canvasRect()) + " " + formatBool(found->activeInHierarchy());
  }
  if (verb == "scene") return std::to_string(engine_.activeSceneBuildIndex());
  if (verb == "dump") return dumpScene(engine_);
  if (verb == "log") {
    std::vector<std::string> lines;
    for (const std::string& line : engine_.log().lines) lines.push_back(jsonString(line));
    return joinLines(lines);
  }
  throw QueryError("unknown question '" + std::string(verb) + "'");
}

int WebGame::queue(std::string_view verb, std::string_view argument) {
  const bool isTap = verb == "tap";
  if (!isTap && verb != "call") throw QueryError("unknown action '" + std::string(verb) + "'");
  const FieldPath path = parseFieldPath(argument, isTap);
  const int ticket = nextTicket_++;
  engine_.queueAction([this, ticket, path, isTap] {
    std::string& result = results_[ticket];
    try {
      if (!isTap) {
        callOperation(engine_, path);
        return;
      }
      Button& button = buttonIn(engine_, path);
      if (const std::string_view reason = tapRefusal(button, &ads_); !reason.empty()) {
        result = "ignored (" + std::string(reason) + ")";
        return;
      }
      button.press();
    } catch (const QueryError& e) {
      result = std::string("!") + e.what();
    }
  });
  return ticket;
}

std::optional<std::string> WebGame::takeResult(int ticket) {
  const auto it = results_.find(ticket);
  if (it == results_.end()) return std::nullopt;
  std::string result = std::move(it->second);
  results_.erase(it);
  return result;
}

}  // namespace casesim::web
