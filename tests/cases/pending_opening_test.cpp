#include "cases/pending_opening.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "cases/case_rig.h"
#include "economy/clicker_manager.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "items/item_number.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::framesIn;
using testing::gameContent;

constexpr float kBalance = 5000.0f;

float costOf(std::int32_t a) { return static_cast<float>(gameContent().cases.caseCosts[static_cast<std::size_t>(a)]); }

// What the next start of the game finds: every key of the store as the last frame left it.
void carryStore(CaseRig& from, CaseRig& to) {
  from.store().forEach([&](std::string_view key, const PrefValue& v) {
    if (v.type == PrefValue::Type::Int)
      to.store().setInt(key, v.i);
    else
      to.store().setFloat(key, v.f);
  });
}

// A player with KP to spare and the rank for every case, on the case scene.
void readyToOpen(CaseRig& rig, std::int32_t a) {
  rig.store().setInt(keys::activeCase, a);
  rig.store().setInt(keys::rankNumber, 24);
  rig.store().setFloat(keys::kestrinPoint, kBalance);
  rig.load();
}

// The game starts afresh on the store `closed` left: first scene 0, as the phone build starts.
void startAgain(CaseRig& closed, CaseRig& restarted) {
  carryStore(closed, restarted);
  restarted.game.load(0);
  restarted.frame();
}

struct Opening {
  const char* what;
  bool paid;
};
constexpr Opening kOpenings[] = {{"paid with KP", true}, {"granted by an advertisement", false}};

void open(CaseRig& rig, bool paid) {
  rig.act([&] { paid ? rig.opener().OpenCase() : rig.opener().OpenCaseWithAds(); });
}

TEST(PendingOpening, TheUnlockFrameKeepsTheCaseAndThePriceAndTheRevealFrameClearsThem) {
  constexpr std::int32_t a = 4;
  for (const Opening& o : kOpenings) {
    SCOPED_TRACE(o.what);
    CaseRig rig;
    readyToOpen(rig, a);
    open(rig, o.paid);
    // Charged, counted and pending in the same frame.
    EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), o.paid ? kBalance - costOf(a) : kBalance);
    EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), 1);
    EXPECT_EQ(rig.store().findInt(keys::pendingCase), a);
    EXPECT_EQ(rig.store().findFloat(keys::pendingPrice), o.paid ? costOf(a) : 0.0f);
    EXPECT_EQ(rig.store().findInt(keys::pendingKind), pending::kNone);

    // The hand-over keeps the kind the roll ended on; the reveal frame records it and ends the opening.
    while (rig.roll().rollCount == 0 || rig.roll().isCaseOpened) rig.frame();
    EXPECT_EQ(rig.store().findInt(keys::pendingKind), rig.roll().weaponNumber);
    EXPECT_EQ(rig.store().findInt(keys::pendingCase), a);
    EXPECT_FALSE(rig.store().hasKey(keys::itemCount));
    ASSERT_GT(rig.untilReveal(), 0);
    EXPECT_EQ(rig.store().findInt(keys::itemCount), 1);
    EXPECT_EQ(rig.store().findInt(keys::pendingCase), pending::kNone);
    EXPECT_EQ(unpack(*rig.store().findInt(keys::itemKey(1))).kind, rig.roll().weaponNumber);
  }
}

// Closes the game `secondsIn` after the unlock tap and starts it again on what the store holds.
struct Resumed {
  std::int32_t keptKind = pending::kNone;  // the kind the first run's roll had ended on, if it had
  float balance = 0.0f;
  std::int32_t rankPoint = 0;
};

Resumed closeDuringTheOpening(CaseRig& first, CaseRig& second, std::int32_t a, bool paid, float secondsIn) {
  readyToOpen(first, a);
  open(first, paid);
  first.seconds(secondsIn);
  EXPECT_FALSE(first.store().hasKey(keys::itemCount)) << "closed too late: the win had landed";
  Resumed r{first.store().findInt(keys::pendingKind).value_or(pending::kNone),
            *first.store().findFloat(keys::kestrinPoint), *first.store().findInt(keys::rankPoint)};
  startAgain(first, second);
  return r;
}

TEST(PendingOpening, AGameClosedDuringTheRollPlaysThatOpeningAgainWithoutChargingIt) {
  constexpr std::int32_t a = 2;
  for (const Opening& o : kOpenings) {
    SCOPED_TRACE(o.what);
    CaseRig first, second;
    const Resumed before = closeDuringTheOpening(first, second, a, o.paid, 3.0f);
    ASSERT_EQ(before.keptKind, pending::kNone);
    ASSERT_EQ(second.engine().activeSceneBuildIndex(), testing::kCaseScene);
    CaseOpener& opener = second.opener();
    EXPECT_TRUE(opener.isCaseOpened);
    EXPECT_FALSE(opener.unlockButton->activeSelf());
    EXPECT_FALSE(opener.caseSelectButtons[0]->enabled);
    EXPECT_EQ(opener.screenRenderers[a]->material(), opener.unlockedMaterial);
    EXPECT_TRUE(second.roll().activeCase[a]);

    // The whole roll plays again, then the reveal; nothing is charged, earned or counted twice.
    ASSERT_GT(second.untilReveal(), 0);
    EXPECT_EQ(second.roll().rollCount, second.roll().maxRoll);
    EXPECT_EQ(second.store().findFloat(keys::kestrinPoint), before.balance);
    EXPECT_EQ(second.store().findInt(keys::rankPoint), before.rankPoint);
    EXPECT_EQ(second.store().findInt(keys::totalCaseOpened), 1);
    EXPECT_EQ(second.store().findInt(keys::adsPlayTime), 1);
    EXPECT_EQ(second.store().findInt(keys::itemCount), 1);
    EXPECT_EQ(second.store().findInt(keys::pendingCase), pending::kNone);

    // The reload after it is an ordinary visit of the case scene: nothing plays by itself.
    second.reload();
    second.seconds(2.0f);
    EXPECT_FALSE(second.opener().isCaseOpened);
    EXPECT_EQ(second.roll().rollCount, 0);
    EXPECT_EQ(second.store().findInt(keys::itemCount), 1);
  }
}

TEST(PendingOpening, AGameClosedAfterTheRollEndedWinsTheKindItEndedOn) {
  constexpr std::int32_t a = 8;
  CaseRig first, second;
  readyToOpen(first, a);
  open(first, true);
  while (first.store().findInt(keys::pendingKind) == pending::kNone) first.frame();
  // Half-way through the second between the end of the roll and the reveal.
  first.seconds(0.5f);
  const std::int32_t kept = *first.store().findInt(keys::pendingKind);
  ASSERT_FALSE(first.store().hasKey(keys::itemCount));
  startAgain(first, second);
  // The replayed roll can draw only another kind; it still ends on the kept one.
  const std::int32_t other = (kept + 1) % kKindCount;
  second.roll().kindTables[a] = {KindRow{1, 100, other, other}};

  ASSERT_GT(second.untilReveal(), 0);
  EXPECT_EQ(second.roll().weaponNumber, kept);
  EXPECT_EQ(unpack(*second.store().findInt(keys::itemKey(1))).kind, kept);
  EXPECT_EQ(second.store().findFloat(keys::kestrinPoint), kBalance - costOf(a));
  EXPECT_EQ(second.store().findInt(keys::pendingCase), pending::kNone);
}

TEST(PendingOpening, TheGameStartsOnTheClickerWhenNothingIsPending) {
  CaseRig rig;
  rig.store().setInt(keys::pendingCase, pending::kNone);
  rig.game.load(0);
  rig.frame();
  EXPECT_EQ(rig.engine().activeSceneBuildIndex(), 0);
  EXPECT_NE(rig.engine().find<ClickerManager>(), nullptr);
}

TEST(PendingOpening, OnlyTheFirstSceneOfARunGoesStraightToThePendingOpening) {
  CaseRig rig;
  rig.game.load(4);
  rig.store().setInt(keys::pendingCase, 0);
  rig.game.load(0);
  rig.frame();
  EXPECT_EQ(rig.engine().activeSceneBuildIndex(), 0);
}

TEST(PendingOpening, AnOpeningThisContentCannotFinishIsRefundedAndCleared) {
  struct Row {
    const char* what;
    std::int32_t caseIndex;
    std::int32_t kind;
    float price;
    float refunded;
    std::function<void(CaseRig&)> spoil;  // what changed in the content, applied to the live scene
  };
  const Row rows[] = {
      {"a case past the last", kShippedCases, pending::kNone, 115.0f, 115.0f, {}},
      {"a negative case", -3, pending::kNone, 340.0f, 340.0f, {}},
      {"a kind past the knives", 0, kKindCount, 115.0f, 115.0f, {}},
      {"an opening by advertisement", 99, pending::kNone, 0.0f, 0.0f, {}},
      {"a price that is not a number", 99, pending::kNone, std::nanf(""), 0.0f, {}},
      {"an infinite price", 99, pending::kNone, std::numeric_limits<float>::infinity(), 0.0f, {}},
      {"a kind with no skin left to give", 0, 5, 115.0f, 115.0f,
       [](CaseRig& rig) { rig.items().kinds[5] = testing::rigKind(5, {}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CaseRig rig;
    rig.store().setFloat(keys::kestrinPoint, 1000.0f);
    rig.store().setInt(keys::pendingCase, row.caseIndex);
    rig.store().setFloat(keys::pendingPrice, row.price);
    rig.store().setInt(keys::pendingKind, row.kind);
    rig.game.load(0);
    rig.frame();
    if (row.spoil) {
      // Given up at the reveal, once the replayed roll ends on a kind with nothing to draw.
      row.spoil(rig);
      ASSERT_GT(rig.untilReveal(), 0);
    } else {
      // Given up at the start: the case scene is ready for a new opening.
      EXPECT_FALSE(rig.opener().isCaseOpened);
      EXPECT_TRUE(rig.opener().unlockButton->activeSelf());
    }
    rig.frame();

    EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), 1000.0f + row.refunded);
    EXPECT_EQ(rig.store().findInt(keys::pendingCase), pending::kNone);
    EXPECT_FALSE(rig.store().hasKey(keys::itemCount));
    EXPECT_EQ(rig.logCount("An unfinished opening could not be finished"), 1);
    EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), std::nullopt);
  }
}

// A reveal called before the roll had a skin to give refunds the opening; the roll's own reveal
// then gives nothing, so the player never keeps both the KP and the skin.
TEST(PendingOpening, ARevealAfterItsOpeningWasRefundedAddsNothing) {
  CaseRig rig;
  readyToOpen(rig, 0);
  open(rig, true);
  rig.act([&rig] { rig.roll().GetRandomSkin(); });
  EXPECT_EQ(rig.logCount("An unfinished opening could not be finished"), 1);
  ASSERT_EQ(rig.store().findFloat(keys::kestrinPoint), kBalance);
  rig.seconds(12.0f);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), kBalance);
  EXPECT_FALSE(rig.store().hasKey(keys::itemCount));
  EXPECT_EQ(rig.store().findInt(keys::historyCount), std::nullopt);

  // The next opening is revealed and recorded as ever.
  rig.act([&rig] { rig.opener().ReloadCase(); });
  rig.frames(2);
  open(rig, true);
  rig.seconds(12.0f);
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 1);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), kBalance - costOf(0));
}

}  // namespace
}  // namespace casesim
