/*
 * Checks what a screen reader is given for the game's scenes: the nodes built from the engine's
 * draw list, their text encoding, the signature that tells when they change, and the lines spoken
 * for events. AccessibleScene builds the nodes afresh from the current draw list on each call.
 * Announcements adds an Announcer that is shown the engine after each frame and emptied at once.
 * Values meant to be saved progress go into the store before the scene is loaded, because the
 * scene takes them up as it starts.
 */
#include "protocol/accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cases/case_opener.h"
#include "cases/odds.h"
#include "cases/reveal_grid.h"
#include "cases/weapon_roll.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "economy/scene_changer.h"
#include "items/inventory_manager.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::buttonBoundTo;
using Role = AccessibleNode::Role;

// "role:name" of every node, in the order a screen reader reads them.
std::vector<std::string> spoken(const std::vector<AccessibleNode>& nodes) {
  // Indexed by the numeric value of Role, so the words must stand in the order of the enumerators.
  // A new role needs its word at the same place, or the cast picks the wrong word or reads past
  // the end.
  static const char* roles[] = {"text", "heading", "button", "progress", "value", "list", "item"};
  std::vector<std::string> out;
  // A node with a label comes out as role:label=name and one without as role:name, so the wallet
  // gives "value:Wallet=$0.00" and the coin "button:Coin".
  for (const AccessibleNode& n : nodes)
    out.push_back(std::string(roles[static_cast<int>(n.role)]) + ":" + (n.label.empty() ? "" : n.label + "=") + n.name);
  return out;
}

class AccessibleScene : public testing::PhoneScene {
 protected:
  std::vector<AccessibleNode> nodes() { return accessibleNodes(*game.engine, game.engine->drawList()); }
  // Takes the first node with exactly this role and name. It throws when there is none, so a test
  // can use the call itself as the check that a node exists.
  const AccessibleNode& node(Role role, std::string_view name) {
    // Static so that the returned reference outlives the call. The next call overwrites the
    // vector, so a reference from an earlier call must not be used after it.
    static std::vector<AccessibleNode> kept;
    kept = nodes();
    const auto at = std::find_if(kept.begin(), kept.end(),
                                 [&](const AccessibleNode& n) { return n.role == role && n.name == name; });
    if (at == kept.end()) throw std::runtime_error("no node " + std::string(name));
    return *at;
  }
};

// The whole list is compared in order, so an element added, dropped or moved on this scene fails
// here. Nothing is stored first, hence the amounts of a new game.
TEST_F(AccessibleScene, TheClickerReadsAsHeadingValuesAndNamedButtons) {
  game.load(SceneChanger::kClickerScene);
  const std::vector<std::string> read = spoken(nodes());
  const std::vector<std::string> expected = {"heading:Earn",
                                             "value:Cash=$0.00",
                                             "value:KP=5000",
                                             "text:RANK PROGRESS",
                                             "text:0 / 100",
                                             "progress:0 of 100=Rank progress",
                                             "value:Wallet=$0.00",
                                             "button:Coin",
                                             "text:TAP THE COIN TO EARN",
                                             "heading:TAP POWER",
                                             "text:LVL.1",
                                             "text:$0.010 per click",
                                             "button:TAP POWER UPGRADE 1.00$",
                                             "heading:AUTO INCOME",
                                             "text:LVL.1",
                                             "text:$0.000 per second",
                                             "button:AUTO INCOME UPGRADE 1.00$",
                                             "button:Reset progress",
                                             "button:EARN",
                                             "button:CASES",
                                             "button:STORE",
                                             "button:ITEMS",
                                             "button:STATS"};
  EXPECT_EQ(read, expected);
  // The reference stays valid for both checks because no other node() call comes between them.
  const AccessibleNode& progress = node(Role::Progress, "Rank progress");
  EXPECT_EQ(progress.max, 100.0f);
  EXPECT_EQ(progress.label, "0 of 100");
}

TEST_F(AccessibleScene, TheChosenCaseALockedOneWithItsRankAndTheSceneOnScreenAreMarked) {
  // With rank 1 stored, case 0 can be the chosen one while Elit, which asks for rank 2, is still
  // locked.
  game.store.setInt(keys::rankNumber, 1);
  game.store.setInt(keys::activeCase, 0);
  game.load(SceneChanger::kCaseScene);
  std::vector<std::string> chosen, current;
  // Names are collected rather than looked up, so a second node wrongly marked as selected or
  // current would show as an extra entry.
  for (const AccessibleNode& n : nodes()) {
    if (n.selected) chosen.push_back(n.name);
    if (n.current) current.push_back(n.name);
  }
  EXPECT_EQ(chosen, std::vector<std::string>{"Kingdom"});
  EXPECT_EQ(current, std::vector<std::string>{"CASES"});
  EXPECT_NO_THROW(node(Role::Button, "Elit, locked: reach rank 2"));
}

TEST_F(AccessibleScene, TheSortButtonsAreReadBeforeTheListUnderThemAndTheSortInForceIsChosen) {
  game.store.setInt("item1", 2001);
  game.store.setFloat("item1Value", 0.5f);
  game.store.setInt(keys::itemCount, 1);
  game.load(SceneChanger::kInventoryScene);
  const std::vector<AccessibleNode> read = nodes();
  // Turns a predicate into a place in the reading order. A node that is not found gives
  // read.size(), so without the sort button the comparison below fails.
  const auto at = [&](auto accept) { return std::find_if(read.begin(), read.end(), accept) - read.begin(); };
  const auto sort = at([](const AccessibleNode& n) { return n.name == "Sort by price, highest first"; });
  const auto list = at([](const AccessibleNode& n) { return n.role == Role::List; });
  EXPECT_LT(sort, list);
  // The test stores no choice of sort, so this is the one in force by default.
  EXPECT_TRUE(node(Role::Button, "Sort oldest first").selected);
}

TEST_F(AccessibleScene, ADialogHidesWhatLiesUnderIt) {
  game.load(SceneChanger::kClickerScene);
  touch("PanelToggle", "Open");
  const std::vector<std::string> read = spoken(nodes());
  // The scene's heading is still read first while the dialog is open. The coin is gone from the
  // list and the dialog's CANCEL is there exactly once.
  EXPECT_EQ(read.front(), "heading:Earn");
  EXPECT_EQ(std::count(read.begin(), read.end(), "button:Coin"), 0);
  EXPECT_EQ(std::count(read.begin(), read.end(), "button:CANCEL"), 1);
}

TEST_F(AccessibleScene, InventoryCardsAreAListOfTheVisibleCardsWithTheirPlaceInIt) {
  constexpr int kItems = 300;
  for (int i = 1; i <= kItems; ++i) {
    // The remainders keep the thousands part within 0 to 17 and the last digit within 0 to 9: item
    // 25 becomes 1000 * 7 + 5 = 7005.
    game.store.setInt("item" + std::to_string(i), 1000 * (i % 18) + (i % 10));
    game.store.setFloat("item" + std::to_string(i) + "Value", 1.25f);
  }
  game.store.setInt(keys::itemCount, kItems);
  game.load(SceneChanger::kInventoryScene);
  const std::vector<AccessibleNode> read = nodes();
  const auto list =
      std::find_if(read.begin(), read.end(), [](const AccessibleNode& n) { return n.role == Role::List; });
  ASSERT_NE(list, read.end());
  EXPECT_EQ(list->label, "Inventory");
  // The set size counts the whole list, not the cards on screen: it must exceed 150, while fewer
  // than 40 cards are read.
  EXPECT_GT(list->setSize, kItems / 2);
  // These pointers lead into read, which must stay unchanged for as long as they are used.
  std::vector<const AccessibleNode*> cards;
  for (const AccessibleNode& n : read)
    if (n.role == Role::ListItem) cards.push_back(&n);
  ASSERT_GT(cards.size(), 3u);
  EXPECT_LT(cards.size(), 40u) << "only the cards on screen";
  const Rect view = list->rect;
  for (const AccessibleNode* card : cards) {
    // Where it is drawn, inside the list's viewport, for touch exploration to find.
    EXPECT_GT(card->rect.w, 100.0f);
    EXPECT_GT(card->rect.h, 0.0f);
    EXPECT_GE(card->rect.y, view.y);
    // The half unit allows for float rounding where a card is cut at the lower edge of the view.
    EXPECT_LE(card->rect.y + card->rect.h, view.y + view.h + 0.5f);
    EXPECT_EQ(card->setSize, list->setSize);
    // A card names its list by id and repeats the list's size, so its place in the whole can be
    // told from the card alone.
    EXPECT_EQ(card->list, list->id);
    EXPECT_NE(card->name.find(", tier "), std::string::npos) << card->name;
    EXPECT_NE(card->name.find("$1.25"), std::string::npos) << card->name;
  }
  // Positions count from 1, and nothing has been scrolled, so the first card read is the first of
  // the list.
  EXPECT_EQ(cards.front()->position, 1);
}

TEST_F(AccessibleScene, ReadingTheInventoryBuildsNoCardAndNamesCardsAsBuiltOnesRead) {
  for (int i = 1; i <= 60; ++i) {
    game.store.setInt("item" + std::to_string(i), 1000 * (i % 18) + (i % 10));
    // Each card gets its own price, from $0.50 to $30.00, so a card read with a neighbour's value
    // would not go unnoticed.
    game.store.setFloat("item" + std::to_string(i) + "Value", 0.5f * static_cast<float>(i));
  }
  game.store.setInt(keys::itemCount, 60);
  game.load(SceneChanger::kInventoryScene);
  // Must be taken before any card is built, since it is the reading the built cards are compared
  // with.
  const std::vector<std::string> fromCopies = spoken(nodes());
  const GameObject& cards = *game.live<InventoryManager>().parentTransform;
  for (std::size_t i = 0; i < cards.childCount(); ++i) EXPECT_TRUE(cards.child(i)->childrenDeferred()) << i;
  // The result is dropped on purpose: asking for a child makes the card build its deferred
  // children, so that the second reading goes through real ones.
  for (std::size_t i = 0; i < cards.childCount(); ++i) cards.child(i)->child(0);
  EXPECT_EQ(spoken(nodes()), fromCopies);
}

TEST_F(AccessibleScene, TheEncodingHasOneLineANodeAndNoStrayDelimiters) {
  game.load(SceneChanger::kClickerScene);
  const std::vector<AccessibleNode> read = nodes();
  std::string encoded;
  encodeNodes(read, encoded);
  EXPECT_EQ(static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), '\n')), read.size());
  // Each node adds 18 tabs, whatever its role, so 23 nodes give 414. A tab inside a name would
  // raise the count, and a field added to the encoding changes the factor.
  EXPECT_EQ(static_cast<std::size_t>(std::count(encoded.begin(), encoded.end(), '\t')), read.size() * 18);
  EXPECT_NE(encoded.find("\t$0.010 per click\t"), std::string::npos);
}

TEST_F(AccessibleScene, TheSignatureChangesWithWhatIsReadAndOnlyThen) {
  game.load(SceneChanger::kClickerScene);
  const std::uint64_t idle = accessibleSignature(*game.engine, game.engine->drawList());
  // A frame in which nothing read has changed must keep the signature, or a caller comparing
  // signatures would take every frame for news.
  game.frame();
  EXPECT_EQ(accessibleSignature(*game.engine, game.engine->drawList()), idle);
  touch("ClickerManager", "MoneyClicker");
  const std::uint64_t paid = accessibleSignature(*game.engine, game.engine->drawList());
  EXPECT_NE(paid, idle) << "the wallet's text changed";
  game.engine->keyDown("Tab");
  game.frame();
  EXPECT_NE(accessibleSignature(*game.engine, game.engine->drawList()), paid) << "the focus moved";
}

class Announcements : public AccessibleScene {
 protected:
  // Observes after each single frame, so that a change lasting one frame is not skipped, and
  // returns the lines in the order they were told.
  std::vector<std::string> framesSaid(int n) {
    std::vector<std::string> all;
    for (int i = 0; i < n; ++i) {
      game.frame();
      announcer.observe(*game.engine);
      for (std::string& line : announcer.take()) all.push_back(std::move(line));
    }
    return all;
  }
  // Lives for the whole test, across scene loads, so what it saw in one framesSaid call is what
  // the next one is compared with.
  Announcer announcer;
};

TEST_F(Announcements, ARevealIsToldOnceWithNameTierValueAndRarity) {
  game.load(SceneChanger::kCaseScene);
  game.engine->queueAction([this] { game.live<CaseOpener>().OpenCase(); });
  // The frames have to cover the whole opening up to the reveal, and a line repeated in a later
  // one would break the count of one.
  const std::vector<std::string> said = framesSaid(400);
  ASSERT_EQ(said.size(), 1u);
  const WeaponRoll& roll = game.live<WeaponRoll>();
  const ItemAddress won = unpack(roll.itemNumber);
  const std::string rarity = oneInText(caseOdds(testing::gameContent(), 0).skinChance(won.kind, won.index));
  // An empty rarity would leave the expected line ending in a bare comma, so the test stops here
  // first.
  ASSERT_FALSE(rarity.empty());
  EXPECT_EQ(said[0], "You unboxed " + roll.weaponName->text + ", tier " + std::to_string(roll.weaponTier) + ", " +
                         roll.weaponPriceTxt->text + ", " + rarity);
}

TEST_F(Announcements, TenAtOnceAreToldOnceAsTheirGridSumsThemUp) {
  game.store.setFloat(keys::kestrinPoint, 1.0e5f);
  game.load(SceneChanger::kCaseScene);
  game.engine->queueAction([this] { game.live<CaseOpener>().OpenTenCases(); });
  const std::vector<std::string> said = framesSaid(400);
  ASSERT_EQ(said.size(), 1u);
  const RevealGrid& grid = game.live<RevealGrid>();
  EXPECT_EQ(said[0], "You unboxed " + grid.announcement);
  // Dropping the first six characters of the total leaves the amount, which follows the line's own
  // word "total".
  EXPECT_TRUE(said[0].starts_with("You unboxed 10 skins, total " + grid.totalTxt->text.substr(6) + "; best "))
      << said[0];
  EXPECT_NE(said[0].find("; rarest "), std::string::npos);
}

TEST_F(Announcements, AnUpgradeWithoutTheMoneyIsToldAndOneBoughtIsNot) {
  game.load(SceneChanger::kClickerScene);
  // One frame is observed before the press, so that what is collected afterwards comes from the
  // press and not from loading.
  framesSaid(1);
  const Button& upgrade = buttonBoundTo(scene(), "ClickerManager", "MoneyUpdate");
  const Vec2 at = testing::centreOf(upgrade);
  game.engine->pointerDown(at);
  game.engine->pointerUp(at);
  // Said as the note beside the button shows it, with the money missing.
  EXPECT_EQ(framesSaid(1), (std::vector<std::string>{"Not enough money: $1.00 more needed"}));
  game.store.setFloat(keys::moneyValue, 50.0f);
  game.load(SceneChanger::kClickerScene);
  framesSaid(1);
  // The load replaced the scene's objects, so the button is looked up again instead of using the
  // earlier reference.
  const Vec2 again = testing::centreOf(buttonBoundTo(scene(), "ClickerManager", "MoneyUpdate"));
  game.engine->pointerDown(again);
  game.engine->pointerUp(again);
  EXPECT_EQ(framesSaid(1), std::vector<std::string>{});
}

TEST_F(Announcements, ARankUpIsTold) {
  game.load(SceneChanger::kClickerScene);
  framesSaid(1);
  game.live<RankManager>().rankPoint = 100000;
  const std::vector<std::string> said = framesSaid(3);
  ASSERT_FALSE(said.empty());
  // Searching backwards from position 0 can only match at the start, so this is a prefix check
  // that leaves the new rank's number open.
  EXPECT_EQ(said.front().rfind("Rank up: rank ", 0), 0u);
}

}  // namespace
}  // namespace casesim
