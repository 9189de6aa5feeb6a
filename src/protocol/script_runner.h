#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "protocol/scene_query.h"
#include "protocol/script.h"
#include "protocol/script_random.h"

namespace casesim {

// What a script plays against. The engine's generator must be `random`, so `seed` reaches it.
struct ScriptTarget {
  Engine& engine;
  ScriptRandom& random;
  // What covers the scene and takes the taps while it shows (the house advertisement), if any.
  const EngineOverlay* overlay = nullptr;
  // The frame as an SVG document, for `snapshot`; empty where no snapshot can be written.
  std::function<std::string(const DrawList&)> renderSvg;
};

// Where the answers go: one call per `QUERY = VALUE` line.
using ScriptPrinter = std::function<void(std::string_view query, std::string_view value)>;

// Runs the protocol's commands against one engine, for `casesim script` and for the browser's
// test hook alike. Input lines act in the input phase of the next frame, so the names they use
// are looked up there, in the scene that frame plays (a load requested before it has taken effect
// by then).
class ScriptRunner {
 public:
  ScriptRunner(ScriptTarget target, ScriptPrinter print);
  // Prints `QUERY = VALUE` lines to `out`.
  ScriptRunner(ScriptTarget target, std::ostream& out);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;
  ~ScriptRunner();

  // Stops at the first line that fails, leaving committed only the frames that completed; after
  // the last line the store is flushed.
  std::optional<ScriptError> run(const Script& script);

  // One command. Queries print at once; input waits for the next frame and prints (if it has
  // anything to say) once that frame has run. Throws QueryError, or ScriptFailure when input
  // taken by a frame this command ran failed.
  void execute(const ScriptCommand& c);

  // Input for the next frame whose answer is fetched by ticket once a frame has taken it: for a
  // caller that runs the frames itself (the page's own clock).
  int queueForTicket(const ScriptCommand& c);
  struct Outcome {
    std::vector<std::string> values;  // what it printed
    std::optional<std::string> error;
  };
  std::optional<Outcome> takeOutcome(int ticket);

  // One frame of `dt` seconds: the input queued so far is taken, the frame's sounds are kept.
  // Returns the first failure of script input (ticket 0) that this frame took.
  std::optional<ScriptError> frame(float dt);
  // The audio events of the last frame.
  const std::vector<AudioEvent>& lastSounds() const { return lastSounds_; }

 private:
  struct Queued {
    const ScriptCommand* command;  // for script input; ticketed input keeps its own copy
    int ticket = 0;
    bool ran = false;
    Outcome outcome;
  };

  void queue(const ScriptCommand& c, int ticket);
  void runQueued(std::size_t slot);
  void runFrames(const ScriptCommand& c);
  void drag(const ScriptCommand& c);
  void frameOrFail(float dt);

  void tap(const ScriptCommand& c, Outcome& outcome);
  void children(const ScriptCommand& c);
  void snapshot(const ScriptCommand& c);
  void log(const ScriptCommand& c);
  void sounds(const ScriptCommand& c);

  void print(std::string_view query, std::string_view value) { print_(query, value); }

  ScriptTarget target_;
  ScriptPrinter print_;
  std::vector<Queued> queued_;
  std::map<int, ScriptCommand> ticketed_;
  std::map<int, Outcome> outcomes_;
  int nextTicket_ = 1;
  std::vector<AudioEvent> lastSounds_;
  // Queued actions check this, so one left in the engine after the runner is gone does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A failure found while a frame ran, with the line of the input that caused it.
class ScriptFailure : public std::runtime_error {
 public:
  explicit ScriptFailure(ScriptError failed) : std::runtime_error(failed.message), error(std::move(failed)) {}
  ScriptError error;
};

}  // namespace casesim
