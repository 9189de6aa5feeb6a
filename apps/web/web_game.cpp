/*
 * Runs one game for a page: it loads the content and the saved records, advances the engine frame
 * by frame, and turns what a frame drew, sounded and printed into buffers the page reads. The
 * order within a frame is tick, then encodeChangedDrawList, then the questions about the picture,
 * which use the list just encoded until fitCanvas drops it. Commands answered at once print
 * through the runner's callback into printed_, which answer and runScript clear first and empty at
 * the end. Taps, calls and searches wait for a frame instead, and their outcome is fetched by
 * ticket.
 */
#include "web_game.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "art_json.h"
#include "content/art_raster.h"
#include "items/search_box.h"
#include "platform/audio.h"
#include "platform/keyboard_focus.h"
#include "platform/number_format.h"
#include "protocol/scene_query.h"

namespace casesim::web {

namespace {

// The services point at the caller's store and generator rather than owning them, so both must
// outlive whatever uses the result.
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

// Newlines go between values only: "3" and "7" give "3\n7", and no values give an empty string.
std::string joinValues(const std::vector<std::pair<std::string, std::string>>& printed) {
  std::string out;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    if (i > 0) out += '\n';
    out += printed[i].second;
  }
  return out;
}

// Empty parts are skipped so that no stray space reaches the parser: "rect", "box" and "" give
// "rect box".
std::string commandLine(std::string_view verb, std::string_view argument, std::string_view value) {
  std::string line(verb);
  for (std::string_view part : {argument, value})
    if (!part.empty()) line += " " + std::string(part);
  return line;
}

}  // namespace

WebGame::Started WebGame::start(const WebOptions& options, std::span<const std::uint8_t> saved,
                                BrowserStore::Sink sink) {
  LoadResult content = loadContent();
  if (!content.ok()) return {nullptr, "The game's content is damaged: " + content.errors.front()};
  std::unique_ptr<WebGame> game(new WebGame(std::move(content.content), options, std::move(sink)));
  std::string notice;
  game->store_.setReadOnly(options.readOnly);
  const bool loaded = options.savedInBlocks ? game->store_.loadBlocks(saved) : game->store_.loadSaved(saved);
  if (!loaded) {
    // A failed load forces read-only whatever the options asked, before the game is handed out, so
    // that play on the unread save cannot overwrite it.
    game->store_.setReadOnly(true);
    notice = "Your saved game could not be read. It is kept as it was, and this session will not be saved.";
  }
  return {std::move(game), std::move(notice)};
}

// Members are built in the order the class declares them, not in the order of this list: content_,
// store_, random_ and ads_ must stay declared before engine_, and engine_ before runner_. The
// print callback captures this, so the game must stay at one address; start keeps it behind a
// unique_ptr.
WebGame::WebGame(Content content, const WebOptions& options, BrowserStore::Sink sink)
    : content_(std::move(content)),
      store_(std::move(sink)),
      random_(options.seed),
      engine_(makeBuild(options.build, content_), servicesFor(store_, random_, options, content_.art)),
      runner_({engine_, random_, &ads_, {}},
              [this](std::string_view query, std::string_view value) { printed_.emplace_back(query, value); }) {
  ads_.attach(engine_);
  engine_.log().echoToStderr = false;
  engine_.loadScene(0);
}

// Input the page queued by ticket settles here; a failure of it waits in its outcome.
void WebGame::tick(float dt) {
  runner_.frame(dt);
  sinceHandedOver_ += dt;
  // Opens this frame's sounds to one takeAudioJson call.
  soundsTaken_ = false;
  announcer_.observe(engine_);
}

DrawEncoder::Change WebGame::encodeChangedDrawList() {
  using Change = DrawEncoder::Change;
  // Remembered so that later questions about the picture read this same list without asking the
  // engine for it again.
  painted_ = &engine_.drawList();
  next_.encode(*painted_, backdropPainted_);
  Change change = Change::Changed;
  if (screensInPage_)
    change = next_.changeFrom(encoder_, sinceHandedOver_);
  else if (next_ == encoder_)
    change = Change::None;
  // Comes after the comparison because a sound overrides both None and Scrolled.
  if (!runner_.lastSounds().empty()) change = Change::Changed;
  // Swapped, not copied: both buffers keep their capacity from frame to frame.
  if (change != Change::None) {
    std::swap(encoder_, next_);
    // Reset only on a handover, since encoder_ stays as old as the last one: after three unchanged
    // ticks of 0.02 the next comparison must allow for the scroll of 0.06 seconds and more.
    sinceHandedOver_ = 0.0;
  }
  return change;
}

const DrawList& WebGame::shownDrawList() { return painted_ ? *painted_ : engine_.drawList(); }

void WebGame::fitCanvas(float aspect) {
  engine_.fitCanvasTo(aspect);
  // The remembered list was laid out for the old shape; until the next encode, shownDrawList asks
  // the engine each time.
  painted_ = nullptr;
}

const std::string* WebGame::accessibleTree() {
  const DrawList& list = shownDrawList();
  // Most frames change nothing a screen reader hears: the roll's screens move, the texts stay.
  const std::uint64_t signature = accessibleSignature(engine_, list);
  // The signature spares building the nodes; the text comparison below catches a new signature
  // that yields the same text. The empty check makes the first call build them even if the
  // signature equals its initial 0.
  if (signature == accessibleSignature_ && !lastAccessible_.empty()) return nullptr;
  accessibleSignature_ = signature;
  encodeNodes(accessibleNodes(engine_, list), accessible_);
  if (accessible_ == lastAccessible_) return nullptr;
  lastAccessible_ = accessible_;
  return &accessible_;
}

void WebGame::pressAccessible(std::uint32_t id) {
  // The id is the low 32 bits of an object's address. It is looked up among the focus targets when
  // the action runs and only compared, so a button gone by then is simply not pressed.
  engine_.queueAction([this, id] {
    for (const FocusTarget& target : focusTargets(engine_.drawList()))
      if (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target.object)) == id) {
        engine_.focus().press(engine_, target.object);
        return;
      }
  });
}

Rect WebGame::dialogRect() { return dialogBounds(shownDrawList()); }

Rect WebGame::searchBoxRect() {
  const auto* shown = dynamic_cast<const SearchBox*>(engine_.findByClassName("SearchBox"));
  if (!shown || !shown->box) return {};
  const DrawList& list = shownDrawList();
  // Starting at the first reachable item leaves out a box that something covers, and the result is
  // then the empty rectangle.
  for (std::size_t i = reachableFrom(list); i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.object == shown->box) return item.clip.w > 0 ? item.rect.within(item.clip) : item.rect;
  }
  return {};
}

const std::string& WebGame::takeAnnouncements() {
  announced_.clear();
  for (const std::string& line : announcer_.take()) announced_ += line + "\n";
  return announced_;
}

const std::string& WebGame::takeAudioJson() {
  audioJson_.clear();
  const std::vector<AudioEvent>& events = runner_.lastSounds();
  // The exchange stands first so that the call counts as taken even when there are no sounds; the
  // reply is then an empty string, not "[]".
  if (std::exchange(soundsTaken_, true) || events.empty()) return audioJson_;
  nlohmann::json list = nlohmann::json::array();
  for (const AudioEvent& e : events) list.push_back({{"clip", e.clip}, {"pitch", e.pitch}, {"delay", e.delay}});
  audioJson_ = list.dump();
  return audioJson_;
}

std::string WebGame::artJson() const { return artBookJson(content_.art); }

std::string WebGame::answer(std::string_view verb, std::string_view argument, std::string_view value) {
  const ScriptCommand c = parseCommand(commandLine(verb, argument, value), engine_.sceneCount(), Dialect::Hook);
  if (c.kind == CommandKind::Tap || c.kind == CommandKind::Call || c.kind == CommandKind::Search)
    throw QueryError(std::string(verb) + " answers after its frame: queue it");
  // If execute throws, what it printed so far stays behind, and clearing here keeps it out of the
  // next answer.
  printed_.clear();
  runner_.execute(c);
  return joinValues(std::exchange(printed_, {}));
}

int WebGame::queue(std::string_view verb, std::string_view argument) {
  if (verb != "tap" && verb != "call" && verb != "search")
    throw QueryError("unknown action '" + std::string(verb) + "'");
  return runner_.queueForTicket(parseCommand(commandLine(verb, argument, {}), engine_.sceneCount(), Dialect::Hook));
}

std::optional<std::string> WebGame::takeResult(int ticket) {
  std::optional<ScriptRunner::Outcome> outcome = runner_.takeOutcome(ticket);
  if (!outcome) return std::nullopt;
  // The mark tells an error from a value; an action that finished without values gives an empty
  // string, while nullopt means no outcome is ready.
  if (outcome->error) return "!" + *outcome->error;
  std::string result;
  for (const std::string& value : outcome->values) result += value;
  return result;
}

std::string WebGame::runScript(std::string_view text) {
  nlohmann::json reply = {{"output", ""}, {"error", nullptr}};
  const ParsedScript parsed = parseScript(text, engine_.sceneCount());
  std::optional<ScriptError> failed = parsed.error;
  printed_.clear();
  if (!failed) failed = runner_.run(parsed.script);
  std::string output;
  // Output is collected after a failed run too, so the reply holds the lines printed before the
  // error; a script that does not parse is not run and prints nothing.
  for (const auto& [query, value] : std::exchange(printed_, {})) output += query + " = " + value + "\n";
  reply["output"] = output;
  if (failed) reply["error"] = {{"line", failed->line}, {"message", failed->message}};
  return reply.dump();
}

}  // namespace casesim::web
