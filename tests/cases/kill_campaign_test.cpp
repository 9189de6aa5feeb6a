// A player's session killed with SIGKILL at chosen moments: taps, purchases, paid openings and
// sales against a real SQLite store. The child tells the parent what each frame was doing
// (rolling, revealing, idle, selling) and waits for a word before the next, so every kill lands
// in the frame it was meant for however busy the machine is; where in that frame (its work, its
// commit, or after) is left to chance. After every kill the file must be sound, hold exactly the
// state one of the two frames around the kill left, and the next start must finish every opening
// that was paid for: no KP is ever charged for a case that never reaches the inventory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cases/opening_history.h"
#include "cases/pending_opening.h"
#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/simulated_ads.h"
#include "platform/sqlite_store.h"
#include "protocol/script.h"
#include "protocol/script_random.h"
#include "protocol/script_runner.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using State = std::map<std::string, PrefValue, std::less<>>;
using testing::gameContent;

constexpr std::uint64_t kPlaySeed = 5;
constexpr std::uint32_t kKillSeed = 20240611;
constexpr int kKillsPerPhase = 8;
constexpr int kRounds = 4;
constexpr int kSellEvery = 2;
constexpr int kTenAtOnceRound = 3;
constexpr int kTenAtOnceKills = 3;  // a phase, in the roll and the reveal of the ten opened at once

// Each round: a few taps in the clicker, three packs bought in the store, the first case opened
// (ten at once in one round) and watched to its reveal; every second round the inventory is sold.
std::string playScript() {
  std::ostringstream s;
  s << "setpref float moneyValue 400\n";
  for (int round = 1; round <= kRounds; ++round) {
    s << "load 0\nframe\n";
    for (int tap = 0; tap < 5; ++tap) s << "call ClickerManager.MoneyClicker\nframe\n";
    s << "load 2\nframe\n";
    for (int buy = 0; buy < 3; ++buy) s << "call StoreManager.BuyKestrinPoint\nframe\n";
    s << "load 1\nframe\ntap CaseOpener." << (round == kTenAtOnceRound ? "tenUnlockButton" : "unlockButton")
      << "\nframe\nwait 8\n";
    if (round % kSellEvery == 0) s << "load 3\nframe\ncall InventoryManager.SellInventory\nframes 3\n";
  }
  return s.str();
}

State contents(const PreferenceStore& store) {
  State state;
  store.forEach([&](std::string_view key, const PrefValue& v) { state.emplace(key, v); });
  return state;
}

// What a frame did, as its commit shows it: an opening between its charge and the end of its
// roll, between the roll and the reveal, the inventory sold, or none of these.
enum class Phase : std::uint8_t { Idle, Rolling, Revealing, Selling };
constexpr std::array<Phase, 4> kPhases = {Phase::Rolling, Phase::Revealing, Phase::Idle, Phase::Selling};
constexpr std::array<const char*, 4> kPhaseNames = {"idle", "rolling", "revealing", "selling"};

Phase phaseOf(const PreferenceStore& store, std::int32_t itemsBefore) {
  if (const auto opening = pending::read(store))
    return opening->kind == pending::kNone ? Phase::Rolling : Phase::Revealing;
  return store.getInt(keys::itemCount) < itemsBefore ? Phase::Selling : Phase::Idle;
}

// Hands every call to the store beneath and, after each frame's commit, tells `afterFrame` what
// that frame did.
class ObservedStore final : public PreferenceStore {
 public:
  ObservedStore(PreferenceStore& inner, std::function<void(const PreferenceStore&, Phase)> afterFrame)
      : inner_(inner), afterFrame_(std::move(afterFrame)) {}

  std::int32_t getInt(std::string_view key) const override { return inner_.getInt(key); }
  float getFloat(std::string_view key) const override { return inner_.getFloat(key); }
  void setInt(std::string_view key, std::int32_t value) override { inner_.setInt(key, value); }
  void setFloat(std::string_view key, float value) override { inner_.setFloat(key, value); }
  bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  void deleteAll() override { inner_.deleteAll(); }
  std::optional<std::int32_t> findInt(std::string_view key) const override { return inner_.findInt(key); }
  std::optional<float> findFloat(std::string_view key) const override { return inner_.findFloat(key); }
  std::optional<PrefValue> find(std::string_view key) const override { return inner_.find(key); }
  void forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const override {
    inner_.forEach(visit);
  }
  std::size_t size() const override { return inner_.size(); }
  void findNumbered(std::string_view prefix, std::int32_t first, std::string_view suffix,
                    std::span<std::optional<PrefValue>> out) const override {
    inner_.findNumbered(prefix, first, suffix, out);
  }
  bool commit() override {
    const bool ok = inner_.commit();
    afterFrame_(inner_, phaseOf(inner_, itemsBefore_));
    itemsBefore_ = inner_.getInt(keys::itemCount);
    return ok;
  }
  bool flush() override { return inner_.flush(); }

 private:
  PreferenceStore& inner_;
  std::function<void(const PreferenceStore&, Phase)> afterFrame_;
  std::int32_t itemsBefore_ = 0;
};

// The state each frame of the reference play left, and what the frame did.
struct Frame {
  State state;
  Phase phase;
};

// The script runner as `casesim script` sets it up, on the given store, without ads (so no
// interstitial covers a tap).
void play(PreferenceStore& store, const std::string& text) {
  const ParsedScript parsed = parseScript(text, static_cast<int>(makePhoneBuild(gameContent()).scenes.size()));
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ScriptRandom random(kPlaySeed);
  SimulatedAdsService ads(AdsMode::Unsupported, true);
  EngineServices services;
  services.store = &store;
  services.random = &random;
  Engine engine(makePhoneBuild(gameContent()), services);
  engine.log().echoToStderr = false;
  ads.attach(engine);
  std::ostringstream out;
  ScriptRunner runner({engine, random, &ads, {}}, out);
  const std::optional<ScriptError> failed = runner.run(parsed.script);
  ASSERT_FALSE(failed) << failed->message;
}

std::string integrityOf(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    verdict.clear();
    while (check && sqlite3_step(check) == SQLITE_ROW)
      verdict += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return verdict;
}

void removeStore(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

// The figures a state shows, and the ones only the play's history knows (what was sold).
struct Ledger {
  std::int32_t opened = 0;    // paid openings: every one charged
  std::int32_t recorded = 0;  // inventory records written, sold or still held
  std::int32_t pending = 0;   // openings charged and not yet recorded
};

std::int32_t intOf(const State& s, std::string_view key) {
  const auto it = s.find(key);
  return it == s.end() ? 0 : it->second.i;
}
float floatOf(const State& s, std::string_view key) {
  const auto it = s.find(key);
  return it == s.end() ? 0.0f : it->second.f;
}

// How many items the play had sold when it reached each recorded state.
std::vector<std::int32_t> soldBefore(const std::vector<State>& states) {
  std::vector<std::int32_t> sold{0};
  for (std::size_t i = 1; i < states.size(); ++i) {
    const std::int32_t before = intOf(states[i - 1], keys::itemCount);
    const std::int32_t now = intOf(states[i], keys::itemCount);
    sold.push_back(sold.back() + (now < before ? before : 0));
  }
  return sold;
}

Ledger ledgerOf(const State& s, std::int32_t sold) {
  MemoryStore view;
  for (const auto& [key, v] : s) v.type == PrefValue::Type::Int ? view.setInt(key, v.i) : view.setFloat(key, v.f);
  const std::optional<pending::Opening> opening = pending::read(view);
  return {intOf(s, keys::totalCaseOpened), sold + intOf(s, keys::itemCount), opening ? opening->count : 0};
}

// Every inventory record written has its history entry, and the running totals add up to the
// entries: one case, paid at its price, each with a tier and a value.
void expectHistoryInStep(const State& s, const Ledger& ledger) {
  MemoryStore view;
  for (const auto& [key, v] : s) v.type == PrefValue::Type::Int ? view.setInt(key, v.i) : view.setFloat(key, v.f);
  const history::Totals totals = history::readTotals(view);
  EXPECT_EQ(totals.count, ledger.recorded) << "history and records out of step";
  EXPECT_EQ(totals.openings.openingsByCase[0], totals.count);
  std::int64_t tiers = 0;
  for (const std::int64_t t : totals.openings.tiersWon) tiers += t;
  EXPECT_EQ(tiers, totals.count);
  const float cost = static_cast<float>(gameContent().cases.caseCosts.front());
  EXPECT_EQ(totals.openings.kpSpent, static_cast<double>(cost) * totals.count);
  double values = 0.0;
  for (const history::Entry& e : history::readLatest(view)) values += e.value;
  EXPECT_NEAR(totals.openings.valueWon, values, 1e-3 * values);
  EXPECT_EQ(totals.best.has_value(), totals.count > 0);
}

// KP held = KP at the start + KP bought - KP spent on openings; purchases are counted from the
// money spent on them, which only the store's packs spend here.
void expectKestrinLedger(const State& s) {
  if (!s.contains(keys::kestrinPoint)) return;
  const StorePack& pack = gameContent().economy.packs.front();
  const auto bought =
      static_cast<std::int32_t>(std::lround(floatOf(s, keys::totalSpendedMoney) / (pack.kpCost + 0.005f)));
  const float cost = static_cast<float>(gameContent().cases.caseCosts.front());
  EXPECT_EQ(floatOf(s, keys::kestrinPoint), 5000.0f + static_cast<float>(bought) * pack.kpValue -
                                                static_cast<float>(intOf(s, keys::totalCaseOpened)) * cost);
}

// The game started again on the killed store, left to run past the reveal of a pending opening.
State startAgain(const fs::path& path, bool pendingOpening) {
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  EXPECT_TRUE(opened.store) << opened.notice;
  EXPECT_EQ(opened.notice, "");
  if (!opened.store) return {};
  SeededRandom random(kPlaySeed);
  EngineServices services;
  services.store = opened.store.get();
  services.random = &random;
  {
    Engine engine(makePhoneBuild(gameContent()), services);
    engine.log().echoToStderr = false;
    engine.loadScene(0);
    // An opening replays in about 9 s of frames: a second, the roll, a second to the reveal.
    const int frames = pendingOpening ? 500 : 5;
    for (int frame = 0; frame < frames; ++frame) engine.tick(0.02f);
  }
  EXPECT_TRUE(opened.store->flush());
  return contents(*opened.store);
}

// What the child says after each frame's commit, and how long the frame took (to spread the kill
// over the next one).
struct Report {
  std::int32_t frame = 0;
  Phase phase = Phase::Idle;
  std::int64_t micros = 0;
};

// The child's end of the two pipes: it reports each frame and goes on only when told to.
void playReporting(const fs::path& path, const std::string& script, int reports, int goAhead) {
  auto store = SqliteStore::open(path).store;
  if (!store) _exit(3);
  std::int32_t frame = 0;
  auto started = std::chrono::steady_clock::now();
  ObservedStore observed(*store, [&](const PreferenceStore&, Phase phase) {
    const auto now = std::chrono::steady_clock::now();
    const Report report{frame++, phase, std::chrono::duration_cast<std::chrono::microseconds>(now - started).count()};
    char go = 0;
    if (write(reports, &report, sizeof report) != sizeof report || read(goAhead, &go, 1) != 1) _exit(4);
    started = std::chrono::steady_clock::now();
  });
  play(observed, script);
  for (;;) pause();  // a kill planned past the last frame still finds the child
}

struct Child {
  pid_t pid = -1;
  int reports = -1;  // the parent's ends
  int goAhead = -1;
};

Child startReportingChild(const fs::path& path, const std::string& script) {
  int reports[2], goAhead[2];
  if (pipe(reports) != 0 || pipe(goAhead) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(reports[0]);
    close(goAhead[1]);
    playReporting(path, script, reports[1], goAhead[0]);
  }
  close(reports[1]);
  close(goAhead[0]);
  return {pid, reports[0], goAhead[1]};
}

TEST(KillCampaign, EveryPaidOpeningIsFinishedAfterAKillAndTheStoreIsAlwaysAWholeFrame) {
  const std::string script = playScript();
  MemoryStore memory;
  std::vector<Frame> frames;
  ObservedStore reference(memory, [&](const PreferenceStore& store, Phase phase) {
    frames.push_back({contents(store), phase});
  });
  play(reference, script);
  // Each distinct state once, in order, from the empty store on.
  std::vector<State> states{State{}};
  for (const Frame& f : frames)
    if (f.state != states.back()) states.push_back(f.state);
  const std::vector<std::int32_t> sold = soldBefore(states);
  ASSERT_GT(states.size(), 20u);
  for (const State& s : states) expectKestrinLedger(s);
  for (std::size_t i = 0; i < states.size(); ++i) expectHistoryInStep(states[i], ledgerOf(states[i], sold[i]));

  // Kill moments: for each phase, frames after which the next frame does that, drawn at random.
  std::mt19937 draws(kKillSeed);
  std::vector<std::pair<Phase, std::size_t>> plan;
  for (const Phase phase : kPhases) {
    std::vector<std::size_t> before;
    for (std::size_t f = 0; f + 1 < frames.size(); ++f)
      if (frames[f + 1].phase == phase) before.push_back(f);
    ASSERT_FALSE(before.empty()) << "the play never reaches " << kPhaseNames[static_cast<int>(phase)];
    std::uniform_int_distribution<std::size_t> pick(0, before.size() - 1);
    for (int k = 0; k < kKillsPerPhase; ++k) plan.emplace_back(phase, before[pick(draws)]);
  }
  for (const Phase phase : {Phase::Rolling, Phase::Revealing}) {
    std::vector<std::size_t> before;
    for (std::size_t f = 0; f + 1 < frames.size(); ++f)
      if (frames[f + 1].phase == phase && intOf(frames[f + 1].state, keys::pendingCount) == 10) before.push_back(f);
    ASSERT_FALSE(before.empty()) << "the ten at once never reach " << kPhaseNames[static_cast<int>(phase)];
    std::uniform_int_distribution<std::size_t> pick(0, before.size() - 1);
    for (int k = 0; k < kTenAtOnceKills; ++k) plan.emplace_back(phase, before[pick(draws)]);
  }

  const fs::path dir = fs::temp_directory_path() / ("casesim-kills-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "prefs.sqlite3";

  // Uninterrupted, the child ends where the reference ended.
  removeStore(path);
  const pid_t whole = fork();
  if (whole == 0) {
    auto store = SqliteStore::open(path).store;
    if (store) play(*store, script);
    _exit(store ? 0 : 3);
  }
  ASSERT_GT(whole, 0);
  int status = 0;
  ASSERT_EQ(waitpid(whole, &status, 0), whole);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(contents(*SqliteStore::open(path).store), states.back());

  std::array<int, 4> killsIn{};
  int midOpening = 0, tenPending = 0, afterTheCommit = 0, lost = 0;
  std::int32_t openings = 0;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    const auto [phase, target] = plan[k];
    SCOPED_TRACE("kill " + std::to_string(k) + " while " + kPhaseNames[static_cast<int>(phase)] + ", after frame " +
                 std::to_string(target));
    removeStore(path);
    const Child child = startReportingChild(path, script);
    ASSERT_GT(child.pid, 0);
    std::int64_t frameMicros = 1;
    for (std::size_t f = 0; f <= target; ++f) {
      Report report;
      ASSERT_EQ(read(child.reports, &report, sizeof report), static_cast<ssize_t>(sizeof report)) << "child gone";
      ASSERT_EQ(report.frame, static_cast<std::int32_t>(f));
      ASSERT_EQ(report.phase, frames[f].phase) << "the child played another game than the reference";
      frameMicros = std::max(frameMicros, report.micros);
      ASSERT_EQ(write(child.goAhead, "g", 1), 1);
    }
    // Anywhere in the next frame, its commit included, or just after it.
    std::uniform_int_distribution<std::int64_t> within(0, 2 * frameMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(within(draws)));
    kill(child.pid, SIGKILL);
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    close(child.reports);
    close(child.goAhead);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
    ++killsIn[static_cast<int>(phase)];

    State killed;
    if (fs::exists(path)) {
      ASSERT_EQ(integrityOf(path), "ok");
      killed = contents(*SqliteStore::open(path).store);
    }
    const bool committed = killed == frames[target + 1].state;
    ASSERT_TRUE(committed || killed == frames[target].state) << "the store holds a state neither frame left";
    afterTheCommit += committed && frames[target + 1].state != frames[target].state ? 1 : 0;
    const auto at = std::find(states.begin(), states.end(), killed);
    const std::int32_t soldThen = sold[static_cast<std::size_t>(at - states.begin())];
    const Ledger before = ledgerOf(killed, soldThen);
    EXPECT_EQ(before.opened, before.recorded + before.pending);
    expectKestrinLedger(killed);
    expectHistoryInStep(killed, before);
    midOpening += before.pending > 0 ? 1 : 0;
    tenPending += before.pending == 10 ? 1 : 0;

    const State resumed = startAgain(path, before.pending > 0);
    const Ledger after = ledgerOf(resumed, soldThen);
    EXPECT_EQ(after.pending, 0);
    expectHistoryInStep(resumed, after);
    EXPECT_EQ(after.opened, before.opened) << "the next start opened or counted a case of its own";
    if (killed.contains(keys::kestrinPoint)) {
      EXPECT_EQ(floatOf(resumed, keys::kestrinPoint), floatOf(killed, keys::kestrinPoint)) << "charged twice";
    }
    lost += after.opened - after.recorded;
    openings += after.opened;
  }
  fs::remove_all(dir);

  std::printf(
      "kill campaign: %zu kills (%d rolling, %d revealing, %d idle, %d selling; %d with an opening pending, %d after "
      "the frame's commit; %d with ten at once pending), %d paid openings, %d lost\n",
      plan.size(), killsIn[1], killsIn[2], killsIn[0], killsIn[3], midOpening, afterTheCommit, tenPending, openings,
      lost);
  EXPECT_EQ(lost, 0);
  EXPECT_GT(tenPending, 0) << "no kill found the ten opened at once pending";
  // Every kill between a roll's end and its reveal finds the opening pending.
  EXPECT_GE(midOpening, kKillsPerPhase);
}

}  // namespace
}  // namespace casesim
