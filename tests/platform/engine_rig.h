#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "support/test_game.h"

namespace casesim {

// Readable failures for the engine's value types.
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "[" << r.x << ", " << r.y << " " << r.w << "x" << r.h << "]";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace casesim

// Counting components for the engine's own tests: each call is recorded as "tag.call" in a log
// shared by the whole scene, so one expected list says in which order everything happened.
namespace casesim::testing {

using CallLog = std::vector<std::string>;

class Probe : public Cloneable<Probe> {
 public:
  CallLog* log = nullptr;
  std::string tag;
  // Extra work for a test, run after the call is recorded (onAwake: before).
  std::function<void(Probe&)> onAwake, onStart, onUpdate, onFixedUpdate, onDestroyed, onFire;

  // References that a spawned copy has to carry over or remap.
  Probe* peer = nullptr;
  GameObject* target = nullptr;

  int fires = 0;
  float lastDeltaTime = -1.0f;

  // onAwake runs before the awake is recorded, so that a spawned copy can name itself first.
  void awake() override {
    if (onAwake) onAwake(*this);
    note("awake", {});
  }
  void start() override { note("start", onStart); }
  void update() override {
    lastDeltaTime = engine().deltaTime();
    note("update", onUpdate);
  }
  void fixedUpdate() override {
    lastDeltaTime = engine().deltaTime();
    note("fixedUpdate", onFixedUpdate);
  }
  void onDestroy() override { note("onDestroy", onDestroyed); }

  // Public operations, for buttons and delayed calls.
  void Fire() {
    ++fires;
    note("Fire", onFire);
  }
  void Ping() { note("Ping", {}); }

  const ClassInfo& classInfo() const override {
    static constexpr Operation operations[] = {CASESIM_OPERATION(Probe, Fire), CASESIM_OPERATION(Probe, Ping)};
    static const ClassInfo info{"Probe", operations};
    return info;
  }
  void visitFields(FieldVisitor& v) override {
    field(v, "tag", tag);
    field(v, "peer", peer);
    field(v, "target", target);
    field(v, "fires", fires);
  }

 private:
  void note(std::string_view call, const std::function<void(Probe&)>& extra) {
    if (log) log->push_back(tag + "." + std::string(call));
    if (extra) extra(*this);
  }
};

// A component without a copy: a template holding it cannot be spawned.
class Unclonable : public Component {
 public:
  const ClassInfo& classInfo() const override {
    static const ClassInfo info{"Unclonable", {}};
    return info;
  }
};

inline Probe& addProbe(Scene& scene, CallLog& log, std::string tag, GameObject* parent = nullptr) {
  auto& probe = scene.createObject(tag, parent).addComponent<Probe>();
  probe.log = &log;
  probe.tag = std::move(tag);
  return probe;
}

// The log entries that end with ".call".
inline CallLog callsOf(const CallLog& log, std::string_view call) {
  CallLog out;
  const std::string suffix = "." + std::string(call);
  for (const std::string& line : log)
    if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(line);
  return out;
}

}  // namespace casesim::testing
