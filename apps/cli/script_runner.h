#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_query.h"
#include "platform/engine.h"
#include "platform/svg.h"
#include "script.h"
#include "script_random.h"

namespace casesim {

// What a script plays against. The engine's generator must be `random`, so `seed` reaches it.
struct ScriptTarget {
  Engine& engine;
  ScriptRandom& random;
  // What covers the scene and takes the taps while it shows (the house advertisement), if any.
  const EngineOverlay* overlay = nullptr;
  SvgSpritePainter spritePainter;
};

// Runs a parsed script line by line, printing each query's answer to `out`. Input lines act in
// the input phase of the next frame, so the names they use are looked up there, in the scene
// that frame plays (a load requested before it has taken effect by then).
class ScriptRunner {
 public:
  ScriptRunner(ScriptTarget target, std::ostream& out);

  // Stops at the first line that fails, leaving committed only the frames that completed; after
  // the last line the store is flushed.
  std::optional<ScriptError> run(const Script& script);

 private:
  using Action = void (ScriptRunner::*)(const ScriptCommand&);
  struct Queued {
    const ScriptCommand* command;
    bool ran = false;
  };

  void execute(const ScriptCommand& c);
  void queue(const ScriptCommand& c, Action action);
  void runFrames(const ScriptCommand& c);
  void settleQueued();

  void call(const ScriptCommand& c);
  void tap(const ScriptCommand& c);
  void show(const ScriptCommand& c);
  void children(const ScriptCommand& c);
  void snapshot(const ScriptCommand& c);
  void log(const ScriptCommand& c);

  void print(std::string_view query, std::string_view value);

  ScriptTarget target_;
  std::ostream& out_;
  std::vector<Queued> queued_;
  std::optional<ScriptError> frameError_;
  // Queued actions check this, so one left in the engine after the runner is gone does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace casesim
