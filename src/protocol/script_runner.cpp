/*
 * Carries out parsed script commands one at a time against an engine and hands the answers to a
 * printer callback. Queries and store changes take effect at once, while tap, call and search are
 * parked in queued_ and given to the engine as actions that run inside its next tick. frame()
 * ticks the engine and then settles what was parked: input with ticket 0 is printed, and other
 * tickets move to outcomes_ until takeOutcome() collects them. Parked entries hold pointers, so a
 * command passed to execute() has to stay alive until the frame that takes it has finished.
 */
#include "protocol/script_runner.h"

#include <cstdio>
#include <utility>

#include "items/inventory_filter.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// t runs from 0 at `from` to 1 at `to`: from x 100 to x 200, t = 0.25 gives 125.
Vec2 between(Vec2 from, Vec2 to, float t) { return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}; }

// stdio rather than a file stream: the browser's module, which runs scripts too, would carry
// every locale facet of iostreams for it.
bool writeWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered bytes may fail to reach the disk only here.
  return std::fclose(file) == 0 && written;
}

// The inventory's search field, typed into as a player would: the view follows in the same frame.
void searchInventory(const Engine& engine, const std::string& text) {
  // The cast is unchecked, so the class named in the string and the type in the cast have to stay
  // the same.
  static_cast<InventoryFilter&>(liveInstance(engine, "InventoryFilter")).setSearch(text);
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptTarget target, ScriptPrinter print)
    : target_(std::move(target)), print_(std::move(print)) {}

// The stream is captured by reference and so has to outlive the runner.
ScriptRunner::ScriptRunner(ScriptTarget target, std::ostream& out)
    : ScriptRunner(std::move(target),
                   [&out](std::string_view query, std::string_view value) { out << query << " = " << value << '\n'; }) {
}

ScriptRunner::~ScriptRunner() = default;

std::optional<ScriptError> ScriptRunner::run(const Script& script) {
  for (const ScriptCommand& c : script.commands) {
    try {
      execute(c);
    } catch (const ScriptFailure& failed) {
      return failed.error;
    } catch (const std::exception& e) {
      return ScriptError{c.line, e.what()};
    }
  }
  if (!target_.engine.store().flush()) return ScriptError{0, "the store could not be saved"};
  return std::nullopt;
}

void ScriptRunner::execute(const ScriptCommand& c) {
  Engine& engine = target_.engine;
  PreferenceStore& store = engine.store();
  switch (c.kind) {
    case CommandKind::Load:
      engine.loadScene(static_cast<int>(c.number));
      return;
    case CommandKind::Frame:
    case CommandKind::Frames:
    case CommandKind::Wait:
      runFrames(c);
      return;
    case CommandKind::Drag:
      drag(c);
      return;
    case CommandKind::Call:
    case CommandKind::Search:
    case CommandKind::Tap:
      queue(c, 0);
      return;
    case CommandKind::Touch:
      // Down and up in the same frame: the button under the finger is pressed as by a quick tap.
      engine.pointerDown(c.at);
      engine.pointerUp(c.at);
      return;
    case CommandKind::Key:
      engine.keyDown(c.word);
      return;
    case CommandKind::Pointer:
      engine.pointerButton(static_cast<int>(c.number));
      return;
    case CommandKind::Show:
      print(c.text, showField(engine, c.path));
      return;
    case CommandKind::Children:
      children(c);
      return;
    case CommandKind::PrefInt: {
      const auto v = store.findInt(c.word);
      // The test is for presence, not value: a stored 0 prints 0, and only a missing entry prints
      // absent.
      print(c.text, v ? std::to_string(*v) : "absent");
      return;
    }
    case CommandKind::PrefFloat: {
      const auto v = store.findFloat(c.word);
      print(c.text, v ? formatFloat(*v) : "absent");
      return;
    }
    case CommandKind::Has:
      print(c.text, formatBool(store.hasKey(c.word)));
      return;
    case CommandKind::SetPrefInt:
      store.setInt(c.word, static_cast<std::int32_t>(c.number));
      return;
    case CommandKind::SetPrefFloat:
      store.setFloat(c.word, c.floatValue);
      return;
    case CommandKind::Seed:
      target_.random.reseed(c.seed);
      return;
    case CommandKind::Dump:
      print(c.text, dumpScene(engine));
      return;
    case CommandKind::Snapshot:
      snapshot(c);
      return;
    case CommandKind::Log:
      log(c);
      return;
    case CommandKind::Sounds:
      sounds(c);
      return;
    case CommandKind::Rect:
      print(c.text, describeRect(engine, c.path));
      return;
    case CommandKind::Object:
      print(c.text, describeNamedObject(engine, c.word));
      return;
    case CommandKind::Scene:
      print(c.text, std::to_string(engine.activeSceneBuildIndex()));
      return;
    case CommandKind::Buttons:
      print(c.text, describeTouchAreas(engine));
      return;
  }
}

int ScriptRunner::queueForTicket(const ScriptCommand& c) {
  if (c.kind != CommandKind::Tap && c.kind != CommandKind::Call && c.kind != CommandKind::Search)
    throw QueryError("only tap, call and search answer after their frame");
  const int ticket = nextTicket_++;
  // Queued points at the copy held in this map. A std::map does not move its elements, so the
  // pointer stays good while other tickets are added and erased.
  queue(ticketed_.emplace(ticket, c).first->second, ticket);
  return ticket;
}

// Gives an answer once and forgets it. Nothing comes back for a ticket whose frame has not run
// yet, and nothing for one already fetched.
std::optional<ScriptRunner::Outcome> ScriptRunner::takeOutcome(int ticket) {
  const auto it = outcomes_.find(ticket);
  if (it == outcomes_.end()) return std::nullopt;
  Outcome outcome = std::move(it->second);
  outcomes_.erase(it);
  return outcome;
}

void ScriptRunner::queue(const ScriptCommand& c, int ticket) {
  // The action remembers an index, not a pointer, because a later push_back may move the elements
  // of queued_.
  const std::size_t slot = queued_.size();
  queued_.push_back({&c, ticket, false, {}});
  // A weak_ptr is captured because a shared_ptr would itself keep alive_ going, and the check
  // could then never find the runner gone.
  target_.engine.queueAction([this, alive = std::weak_ptr<int>(alive_), slot] {
    if (!alive.expired()) runQueued(slot);
  });
}

void ScriptRunner::runQueued(std::size_t slot) {
  Queued& q = queued_[slot];
  // Set before the work starts, so that frame() can tell a command that failed from one that was
  // never taken.
  q.ran = true;
  try {
    if (q.command->kind == CommandKind::Call)
      callOperation(target_.engine, q.command->path);
    else if (q.command->kind == CommandKind::Search)
      searchInventory(target_.engine, q.command->word);
    else
      tap(*q.command, q.outcome);
  } catch (const QueryError& e) {
    q.outcome.error = e.what();
  }
}

void ScriptRunner::tap(const ScriptCommand& c, Outcome& outcome) {
  Button& button = buttonIn(target_.engine, c.path);
  if (const std::string_view reason = tapRefusal(button, target_.overlay); !reason.empty()) {
    // A refused tap is an answer and not a failure, so the script goes on. A tap that does press
    // the button prints nothing.
    outcome.values.push_back("ignored (" + std::string(reason) + ")");
    return;
  }
  button.press();
}

// The frame that took the queued input has completed (and committed); script input prints its
// answers now, in the order it was given, and the first failure among it is returned.
std::optional<ScriptError> ScriptRunner::frame(float dt) {
  // The tick has to come first: the queued actions run inside it and write their outcomes into
  // queued_.
  target_.engine.tick(dt);
  lastSounds_ = target_.engine.takeAudioEvents();
  if (queued_.empty()) return std::nullopt;
  std::vector<Queued> queued = std::exchange(queued_, {});
  std::optional<ScriptError> failed;
  for (Queued& q : queued) {
    if (!q.ran) q.outcome.error = "no scene is loaded to take " + q.command->text;
    if (q.ticket != 0) {
      outcomes_[q.ticket] = std::move(q.outcome);
      // This destroys the copy q.command points at, so nothing may read the command after it; the
      // `continue` sees to that.
      ticketed_.erase(q.ticket);
      continue;
    }
    for (const std::string& value : q.outcome.values) print(q.command->text, value);
    // A failure does not end the loop: the answers of later input still print, and only the first
    // failure is kept.
    if (q.outcome.error && !failed) failed = ScriptError{q.command->line, *q.outcome.error};
  }
  return failed;
}

void ScriptRunner::frameOrFail(float dt) {
  if (std::optional<ScriptError> failed = frame(dt)) throw ScriptFailure(std::move(*failed));
}

void ScriptRunner::runFrames(const ScriptCommand& c) {
  // A failing frame throws out of the loop, so the frames after it are not run.
  for (std::int64_t i = 0; i < c.number; ++i) frameOrFail(c.seconds);
}

// The finger goes down at the start and moves an equal step each frame, lifting at the end in
// the last frame, as a steady swipe would.
void ScriptRunner::drag(const ScriptCommand& c) {
  Engine& engine = target_.engine;
  engine.pointerDown(c.at);
  for (std::int64_t k = 1; k <= c.number; ++k) {
    // k starts at 1, so the first frame already moves: over ten frames from x 100 to x 200 the
    // finger is at 110, 120 and so on, up to 200.
    const Vec2 at = between(c.at, c.to, static_cast<float>(k) / static_cast<float>(c.number));
    engine.pointerMove(at);
    // Lifts before the last frame runs, so that this frame sees both the final move and the
    // release.
    if (k == c.number) engine.pointerUp(c.to);
    frameOrFail(kDefaultFrameTime);
  }
}

void ScriptRunner::children(const ScriptCommand& c) {
  // Each label gets its own line, keyed by the command's text and an index from 0; without
  // children nothing is printed.
  const std::vector<std::string> labels = childLabels(target_.engine, c.path);
  for (std::size_t k = 0; k < labels.size(); ++k) print(c.text + "[" + std::to_string(k) + "]", labels[k]);
}

void ScriptRunner::snapshot(const ScriptCommand& c) {
  // An empty std::function would throw std::bad_function_call when called, so it is turned into a
  // readable error first.
  if (!target_.renderSvg) throw QueryError("no snapshot can be written here");
  const std::string svg = target_.renderSvg(target_.engine.drawList());
  if (!writeWholeFile(c.word, svg)) throw QueryError("cannot write " + c.word);
  print(c.text, "written");
}

void ScriptRunner::log(const ScriptCommand& c) {
  const std::vector<std::string>& lines = target_.engine.log().lines;
  for (std::size_t k = 0; k < lines.size(); ++k) print(c.text + "[" + std::to_string(k) + "]", jsonString(lines[k]));
}

void ScriptRunner::sounds(const ScriptCommand& c) {
  // Covers only the latest frame, as frame() replaces lastSounds_ each time; after a command that
  // runs many frames, the sounds of the earlier ones are gone.
  for (std::size_t k = 0; k < lastSounds_.size(); ++k)
    print(c.text + "[" + std::to_string(k) + "]", describeSound(lastSounds_[k]));
}

}  // namespace casesim
