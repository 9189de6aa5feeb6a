/*
 * Plays a parsed script against an engine. Queries and settings act at once, while `call` and
 * `tap` lines are queued in the engine and take effect when a later frame line ticks it. After a
 * tick that had input waiting, settleQueued checks that each queued action ran and raises the
 * first failure. Exceptions thrown while a line executes end up in run, which turns them into a
 * ScriptError and stops.
 */
#include "script_runner.h"

#include <fstream>
#include <utility>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// A failure found while a frame ran, with the line of the input that caused it.
struct ScriptFailed {
  ScriptError error;
};

}  // namespace

ScriptRunner::ScriptRunner(ScriptTarget target, std::ostream& out) : target_(std::move(target)), out_(out) {}

std::optional<ScriptError> ScriptRunner::run(const Script& script) {
  for (const ScriptCommand& c : script.commands) {
    try {
      execute(c);
    } catch (const ScriptFailed& failed) {
      return failed.error;
    } catch (const std::exception& e) {
      // Other exceptions carry no line of their own, so they are charged to the command being
      // executed.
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
    case CommandKind::Call:
      queue(c, &ScriptRunner::call);
      return;
    case CommandKind::Tap:
      queue(c, &ScriptRunner::tap);
      return;
    case CommandKind::Key:
      engine.keyDown(c.word);
      return;
    case CommandKind::Pointer:
      engine.pointerButton(static_cast<int>(c.number));
      return;
    case CommandKind::Show:
      show(c);
      return;
    case CommandKind::Children:
      children(c);
      return;
    case CommandKind::PrefInt: {
      const auto v = store.findInt(c.word);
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
  }
}

void ScriptRunner::queue(const ScriptCommand& c, Action action) {
  const std::size_t slot = queued_.size();
  // Keeps a pointer into the script's commands, and the action below holds a reference to the same
  // one, so the Script must stay alive and unmoved until the input has been settled.
  queued_.push_back({&c});
  // The action remembers an index, not a pointer to its entry, because further push_backs may move
  // the vector's elements.
  target_.engine.queueAction([this, alive = std::weak_ptr<int>(alive_), slot, &c, action] {
    // Has to come before any use of `this`, which dangles once the runner is destroyed; the weak
    // pointer is the lambda's own copy and can still be asked.
    if (alive.expired()) return;
    queued_[slot].ran = true;
    try {
      (this->*action)(c);
    } catch (const InspectError& e) {
      // Only the first failure of a frame is kept. It is stored instead of thrown onwards, so the
      // engine's tick can finish before the script stops.
      if (!frameError_) frameError_ = ScriptError{c.line, e.what()};
    }
  });
}

void ScriptRunner::runFrames(const ScriptCommand& c) {
  for (std::int64_t i = 0; i < c.number; ++i) {
    target_.engine.tick(c.seconds);
    // Queued input is settled after the first tick, so with `c.number` at 3 a bad tap stops the
    // script after one frame, not three. A count of 0 ticks nothing and leaves the queue waiting.
    if (!queued_.empty()) settleQueued();
  }
}

// The frame that took the queued input has completed (and committed); a failure of that input
// stops the script now.
void ScriptRunner::settleQueued() {
  // Emptying the member first makes slots count from 0 again for the next input, even when one of
  // the throws below is taken.
  const std::vector<Queued> queued = std::exchange(queued_, {});
  if (frameError_) throw ScriptFailed{*std::exchange(frameError_, std::nullopt)};
  // An action that never ran had no scene to take it. This is tested after frameError_, so a
  // failure raised by an action that did run is reported first.
  for (const Queued& q : queued)
    if (!q.ran) throw ScriptFailed{{q.command->line, "no scene is loaded to take " + q.command->text}};
}

void ScriptRunner::call(const ScriptCommand& c) { callOperation(target_.engine, c.path); }

void ScriptRunner::tap(const ScriptCommand& c) {
  Button& button = buttonIn(target_.engine, c.path);
  // An empty reason means the button may be pressed. A refused tap is printed as an answer and the
  // script goes on; a successful one prints nothing.
  if (const std::string_view reason = tapRefusal(button, target_.overlay); !reason.empty()) {
    print(c.text, "ignored (" + std::string(reason) + ")");
    return;
  }
  button.press();
}

void ScriptRunner::show(const ScriptCommand& c) { print(c.text, showField(target_.engine, c.path)); }

void ScriptRunner::children(const ScriptCommand& c) {
  const std::vector<std::string> labels = childLabels(target_.engine, c.path);
  // One output line per child, numbered from 0; an object without children prints nothing.
  for (std::size_t k = 0; k < labels.size(); ++k) print(c.text + "[" + std::to_string(k) + "]", labels[k]);
}

void ScriptRunner::snapshot(const ScriptCommand& c) {
  const std::string svg = renderSvg(target_.engine.drawList(), target_.spritePainter);
  std::ofstream file(c.word, std::ios::binary | std::ios::trunc);
  file << svg;
  file.close();
  // Tested once, after close, because the stream's state stays failed: an open, write or closing
  // flush that went wrong all show up here.
  if (!file) throw InspectError("cannot write " + c.word);
  print(c.text, "written");
}

void ScriptRunner::log(const ScriptCommand& c) {
  const std::vector<std::string>& lines = target_.engine.log().lines;
  // Prints the whole log as it stands, not just what is new since the last query. Each entry is
  // quoted as a JSON string, which keeps an entry containing line breaks on one output line.
  for (std::size_t k = 0; k < lines.size(); ++k) print(c.text + "[" + std::to_string(k) + "]", jsonString(lines[k]));
}

void ScriptRunner::print(std::string_view query, std::string_view value) { out_ << query << " = " << value << '\n'; }

}  // namespace casesim
