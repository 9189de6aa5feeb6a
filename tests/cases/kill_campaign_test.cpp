// A player's session killed with SIGKILL at random moments: taps, purchases, paid openings and
// sales against a real SQLite store. After every kill the file must be sound, hold exactly the
// state some completed frame left, and the next start must finish every opening that was paid
// for: no KP is ever charged for a case that never reaches the inventory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr int kKills = 32;
constexpr int kRounds = 4;
constexpr int kSellEvery = 2;

// Each round: a few taps in the clicker, three packs bought in the store, the first case opened
// and watched to its reveal; every second round the inventory is sold.
std::string playScript() {
  std::ostringstream s;
  s << "setpref float moneyValue 400\n";
  for (int round = 1; round <= kRounds; ++round) {
    s << "load 0\nframe\n";
    for (int tap = 0; tap < 5; ++tap) s << "call ClickerManager.MoneyClicker\nframe\n";
    s << "load 2\nframe\n";
    for (int buy = 0; buy < 3; ++buy) s << "call StoreManager.BuyKestrinPoint\nframe\n";
    s << "load 1\nframe\ntap CaseOpener.unlockButton\nframe\nwait 8\n";
    if (round % kSellEvery == 0) s << "load 3\nframe\ncall InventoryManager.SellInventory\nframes 3\n";
  }
  return s.str();
}

State contents(const PreferenceStore& store) {
  State state;
  store.forEach([&](std::string_view key, const PrefValue& v) { state.emplace(key, v); });
  return state;
}

// A memory store that keeps the state every commit left, each distinct state once, in order.
class RecordingStore final : public MapStore {
 public:
  RecordingStore() { states.emplace_back(); }
  std::vector<State> states;

 protected:
  bool persist(const FrameChanges&) override {
    State now = contents(*this);
    if (now != states.back()) states.push_back(std::move(now));
    return true;
  }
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
  bool pending = false;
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
  return {intOf(s, keys::totalCaseOpened), sold + intOf(s, keys::itemCount), pending::read(view).has_value()};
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

TEST(KillCampaign, EveryPaidOpeningIsFinishedAfterAKillAndTheStoreIsAlwaysAWholeFrame) {
  const std::string script = playScript();
  RecordingStore reference;
  play(reference, script);
  const std::vector<State>& states = reference.states;
  const std::vector<std::int32_t> sold = soldBefore(states);
  ASSERT_GT(states.size(), 20u);
  for (const State& s : states) expectKestrinLedger(s);
  for (std::size_t i = 0; i < states.size(); ++i) expectHistoryInStep(states[i], ledgerOf(states[i], sold[i]));

  const fs::path dir = fs::temp_directory_path() / ("casesim-kills-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "prefs.sqlite3";
  // A child that played to the end waits to be killed when asked to, so every kill counts, late
  // ones included.
  auto runChild = [&](bool waitForTheKill) {
    const pid_t child = fork();
    if (child == 0) {
      auto store = SqliteStore::open(path).store;
      if (store) play(*store, script);
      if (waitForTheKill)
        for (;;) pause();  // until the kill
      _exit(store ? 0 : 3);
    }
    return child;
  };

  // Uninterrupted, the child ends where the reference ended; its time sets the span of the kills.
  removeStore(path);
  const auto started = std::chrono::steady_clock::now();
  const pid_t whole = runChild(false);
  ASSERT_GT(whole, 0);
  int status = 0;
  ASSERT_EQ(waitpid(whole, &status, 0), whole);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(contents(*SqliteStore::open(path).store), states.back());

  std::mt19937 killTimes(kKillSeed);
  std::uniform_int_distribution<std::int64_t> after(0, span.count());
  int kills = 0, midOpening = 0, lost = 0;
  std::int32_t openings = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    removeStore(path);
    const pid_t child = runChild(true);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(after(killTimes)));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
    ++kills;

    State killed;
    if (fs::exists(path)) {
      ASSERT_EQ(integrityOf(path), "ok");
      killed = contents(*SqliteStore::open(path).store);
    }
    const auto at = std::find(states.begin(), states.end(), killed);
    ASSERT_NE(at, states.end()) << "the store holds a state no completed frame left";
    const std::int32_t soldThen = sold[static_cast<std::size_t>(at - states.begin())];
    const Ledger before = ledgerOf(killed, soldThen);
    EXPECT_EQ(before.opened, before.recorded + (before.pending ? 1 : 0));
    expectKestrinLedger(killed);
    expectHistoryInStep(killed, before);
    midOpening += before.pending ? 1 : 0;

    const State resumed = startAgain(path, before.pending);
    const Ledger after = ledgerOf(resumed, soldThen);
    EXPECT_FALSE(after.pending);
    expectHistoryInStep(resumed, after);
    EXPECT_EQ(after.opened, before.opened) << "the next start opened or counted a case of its own";
    if (killed.contains(keys::kestrinPoint)) {
      EXPECT_EQ(floatOf(resumed, keys::kestrinPoint), floatOf(killed, keys::kestrinPoint)) << "charged twice";
    }
    lost += after.opened - after.recorded;
    openings += after.opened;
  }
  fs::remove_all(dir);

  std::printf("kill campaign: %d kills (%d during an opening), %d paid openings, %d lost\n", kills, midOpening,
              openings, lost);
  EXPECT_EQ(lost, 0);
  EXPECT_GT(midOpening, 0);
}

}  // namespace
}  // namespace casesim
