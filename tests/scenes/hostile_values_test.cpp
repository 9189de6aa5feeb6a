#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "economy/keys.h"
#include "platform/preference_store.h"
#include "protocol/scene_query.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/allocation_counter.h"

// Damaged or tampered stored values, one kind at a time, over every scene of every build: the game
// plays on without crashing, shows no word for a number that is not one, and allocates only what
// the records present need.
namespace casesim::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

constexpr auto kInt = PrefValue::Type::Int;
constexpr auto kFloat = PrefValue::Type::Float;
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// One hostile value as an int key and as a float key receive it; a value the key's type cannot
// hold arrives as the other type, which the store reads as absent.
struct Hostile {
  std::string name;
  PrefValue forInt;
  PrefValue forFloat;

  const PrefValue& forType(PrefValue::Type type) const { return type == kInt ? forInt : forFloat; }
};

const std::vector<Hostile>& hostileValues() {
  static const std::vector<Hostile> all = {
      {"NaN", PrefValue::ofFloat(kNaN), PrefValue::ofFloat(kNaN)},
      {"PlusInfinity", PrefValue::ofFloat(kInf), PrefValue::ofFloat(kInf)},
      {"MinusInfinity", PrefValue::ofFloat(-kInf), PrefValue::ofFloat(-kInf)},
      {"MinusOne", PrefValue::ofInt(-1), PrefValue::ofFloat(-1.0f)},
      {"IntMax", PrefValue::ofInt(kIntMax), PrefValue::ofFloat(static_cast<float>(kIntMax))},
      {"LargestFloat", PrefValue::ofFloat(3.4e38f), PrefValue::ofFloat(3.4e38f)},
      {"IntMin", PrefValue::ofInt(kIntMin), PrefValue::ofFloat(-2147483648.0f)},
      {"LowestFloat", PrefValue::ofInt(kIntMin), PrefValue::ofFloat(-3.4e38f)},
      {"HugeFinite", PrefValue::ofInt(kIntMax - 1), PrefValue::ofFloat(1e30f)},
      {"WrongType", PrefValue::ofFloat(1.5f), PrefValue::ofInt(7)},
  };
  return all;
}

void put(PreferenceStore& store, std::string_view key, const PrefValue& value) {
  if (value.type == kInt)
    store.setInt(key, value.i);
  else
    store.setFloat(key, value.f);
}

constexpr std::int32_t kRecords = 3;
// Item numbers the phone content knows: a skin of the first kind, of the twelfth, a knife.
constexpr std::int32_t kRecordNumbers[kRecords] = {0, 11001, 17000};

void storeHonestRecords(PreferenceStore& store) {
  for (std::int32_t n = 1; n <= kRecords; ++n) {
    store.setInt(keys::itemKey(n), kRecordNumbers[n - 1]);
    store.setFloat(keys::itemValueKey(n), 2.5f * static_cast<float>(n));
  }
  store.setInt(keys::itemCount, kRecords);
}

// Every fixed key of the save holds the value; the records are honest (but the count is not).
void hostileKeys(PreferenceStore& store, const Hostile& h) {
  storeHonestRecords(store);
  for (const keys::KeySchema& key : keys::kFixedKeys) put(store, key.key, h.forType(key.type));
}

// The count and every other key are honest; the records themselves hold the value.
void hostileRecords(PreferenceStore& store, const Hostile& h) {
  storeHonestRecords(store);
  for (std::int32_t n = 1; n <= kRecords; ++n) put(store, keys::itemValueKey(n), h.forFloat);
  put(store, keys::itemKey(2), h.forInt);
}

struct SceneOf {
  BuildKind build;
  int index;
  std::string name;
};

std::vector<SceneOf> everyScene() {
  std::vector<SceneOf> scenes;
  for (const auto& [build, buildName] : {std::pair{BuildKind::Phone, "phone"}, std::pair{BuildKind::Desktop, "desktop"},
                                         std::pair{BuildKind::Streaming, "streaming"}}) {
    const int count = static_cast<int>(makeBuild(build, gameContent()).scenes.size());
    for (int i = 0; i < count; ++i)
      scenes.push_back({build, i, std::string(buildName) + " scene " + std::to_string(i)});
  }
  return scenes;
}

// A number shown as a word: what a float that is not one prints as.
bool showsANonNumber(std::string_view text) {
  static const std::regex word(R"(\b(nan|inf|infinity)\b)", std::regex::icase);
  return std::regex_search(text.begin(), text.end(), word);
}

// More digits than any amount the save keeps (keys::kMaxAmount, 13 digits) shows with: a stored
// 3.4e38 printed as it is.
bool showsAnAmountTooLong(std::string_view text) {
  static const std::regex digits(R"([0-9]{14,})");
  return std::regex_search(text.begin(), text.end(), digits);
}

// The balances as the game last wrote them: untouched as the store first held them, or finite and
// not below zero.
constexpr std::string_view kWallets[] = {keys::moneyValue, keys::kestrinPoint};

bool sameBits(std::optional<float> a, std::optional<float> b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return std::memcmp(&*a, &*b, sizeof(float)) == 0;
}

// The operations bound to the scene's buttons, in hierarchy order; navigation is left out, since
// every scene is visited on its own.
std::vector<std::pair<std::string, std::string>> buttonOperations(Scene& scene) {
  std::vector<std::pair<std::string, std::string>> found;
  forEachObject(scene.root(), [&](GameObject& o) {
    if (auto* b = o.getComponent<Button>())
      for (const ButtonBinding& binding : b->onClick)
        if (binding.target && binding.target->classInfo().name != "SceneChanger")
          found.emplace_back(std::string(binding.target->classInfo().name), binding.operation);
  });
  return found;
}

struct Layout {
  std::string name;
  void (*apply)(PreferenceStore&, const Hostile&);
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }
void PrintTo(const Hostile& hostile, std::ostream* os) { *os << hostile.name; }

class HostileStore : public ::testing::TestWithParam<std::tuple<Layout, Hostile>> {
 protected:
  void SetUp() override { ASSERT_TRUE(loadedContent().ok()); }

  void keepWallets(const PreferenceStore& store) {
    for (std::size_t k = 0; k < std::size(kWallets); ++k) wallets_[k] = store.findFloat(kWallets[k]);
  }

  // Runs a few seconds of frames and says where a label shows a word for a number or more digits
  // than an amount has, or where the game wrote a wallet below zero or beyond every float.
  void play(TestGame& game, const std::string& step) {
    game.frames(32, 0.25f);
    for (const DrawItem& item : game.engine->drawList().items) {
      EXPECT_FALSE(showsANonNumber(item.text)) << step << ": \"" << item.text << "\"";
      EXPECT_FALSE(showsAnAmountTooLong(item.text)) << step << ": \"" << item.text << "\"";
    }
    for (std::size_t k = 0; k < std::size(kWallets); ++k) {
      const std::optional<float> now = game.store.findFloat(kWallets[k]);
      if (sameBits(now, wallets_[k])) continue;
      EXPECT_TRUE(now && std::isfinite(*now) && *now >= 0.0f)
          << step << ": " << kWallets[k] << " = " << now.value_or(0);
    }
  }

 private:
  std::optional<float> wallets_[std::size(kWallets)];
};

TEST_P(HostileStore, EveryScenePlaysOnAndShowsOnlyNumbers) {
  const auto& [layout, hostile] = GetParam();
  for (const SceneOf& where : everyScene()) {
    const std::string& name = where.name;
    TestGame game(makeBuild(where.build, gameContent()));
    layout.apply(game.store, hostile);
    keepWallets(game.store);
    const AllocationCounter allocations;
    game.load(where.index);
    play(game, name + " at start");
    for (const auto& [type, operation] : buttonOperations(*game.engine->scene())) {
      const std::vector<Button*> buttons = buttonsBoundTo(*game.engine->scene(), type, operation);
      if (buttons.empty() || !buttons.front()->refusal().empty()) continue;
      Button* button = buttons.front();
      game.engine->queueAction([button] { button->press(); });
      play(game, name + " after " + type + "." + operation);
    }
    // A few records and a scene need nothing near a buffer per record a tampered count claims.
    EXPECT_LT(allocations.largest(), std::size_t{4} << 20) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HostileStore,
                         ::testing::Combine(::testing::Values(Layout{"EveryKey", hostileKeys},
                                                              Layout{"Records", hostileRecords}),
                                            ::testing::ValuesIn(hostileValues())),
                         [](const auto& info) { return std::get<0>(info.param).name + std::get<1>(info.param).name; });

// A frame of any length that a float holds ends, in every scene, and the game plays on from it
// showing only numbers (a phone woken after days, a script's `frame 1e30`).
TEST(LongFrames, EveryScenePlaysOnAfterAFrameOfAnyLength) {
  ASSERT_TRUE(loadedContent().ok());
  for (const SceneOf& where : everyScene()) {
    TestGame game(makeBuild(where.build, gameContent()));
    storeHonestRecords(game.store);
    game.load(where.index);
    for (const float dt : {1e30f, 3.4e38f, std::numeric_limits<float>::max()}) game.frame(dt);
    game.frames(32, 0.25f);
    for (const DrawItem& item : game.engine->drawList().items) {
      EXPECT_FALSE(showsANonNumber(item.text)) << where.name << ": \"" << item.text << "\"";
      EXPECT_FALSE(showsAnAmountTooLong(item.text)) << where.name << ": \"" << item.text << "\"";
    }
    for (std::string_view wallet : kWallets) {
      const float now = game.store.findFloat(wallet).value_or(0.0f);
      EXPECT_TRUE(std::isfinite(now) && now >= 0.0f) << where.name << ": " << wallet << " = " << now;
    }
  }
}

class VariantCounter : public ::testing::TestWithParam<BuildKind> {};

TEST_P(VariantCounter, StopsAtTheLargestInt) {
  ASSERT_TRUE(loadedContent().ok());
  TestGame game(makeBuild(GetParam(), gameContent()));
  game.store.setInt(keys::caseCount, kIntMax);
  game.load(0);
  Scene& scene = *game.engine->scene();
  const std::string opener = GetParam() == BuildKind::Desktop ? "PC_CaseOpener" : "Twitch_CaseOpener";
  Button& open = buttonBoundTo(scene, opener, "OpenCase");
  game.engine->queueAction([&open] { open.press(); });
  game.frames(10);
  EXPECT_EQ(game.store.findInt(keys::caseCount), kIntMax);
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantCounter, ::testing::Values(BuildKind::Desktop, BuildKind::Streaming),
                         [](const auto& info) {
                           return std::string(info.param == BuildKind::Desktop ? "Desktop" : "Streaming");
                         });

// The case scene's inventory only records wins: a script calling its listing, pages or sale panel
// there gets a line in the log, not a crash.
TEST(UnwiredOperations, AreRefusedWithALogLineInThePhoneCaseScene) {
  ASSERT_TRUE(loadedContent().ok());
  TestGame game(makePhoneBuild(gameContent()));
  storeHonestRecords(game.store);
  game.load(1);
  for (std::string_view op : {"LoadInventory", "OpenInventory", "OpenCollection", "OpenSellUI", "CloseSellUI"}) {
    const std::size_t before = game.engine->log().lines.size();
    game.engine->queueAction(
        [&game, op] { callOperation(*game.engine, parseFieldPath("InventoryManager." + std::string(op), false)); });
    game.frame();
    ASSERT_EQ(game.engine->log().lines.size(), before + 1) << op;
    EXPECT_NE(game.engine->log().lines.back().find("InventoryManager." + std::string(op) + " did not run"),
              std::string::npos)
        << game.engine->log().lines.back();
  }
}

// Where a component does its work, the fields its operations name are listed and wired; a name
// that is misspelt or left unwired there would refuse the operation for good.
TEST(UnwiredOperations, NoneInTheScenesThatUseThem) {
  ASSERT_TRUE(loadedContent().ok());
  TestGame game(makePhoneBuild(gameContent()));
  game.load(3);
  for (Component* c : game.engine->scene()->components())
    for (const Operation& op : c->classInfo().operations)
      EXPECT_EQ(unwiredFields(*c, op.needs), "") << c->classInfo().name << "." << op.name;
}

}  // namespace
}  // namespace casesim::testing
