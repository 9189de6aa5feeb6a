/*
 * Checks the order in which an InventorySortManager leaves its cards inside a running test game.
 * SortScene builds a container of priced cards and has the manager collect them; the tests then
 * run sorts and read the container back as one letter per card. Tables spell out some expected
 * orders, while other tests run plain pairwise swaps on a twin scene and compare the container and
 * the lists after each step. A sort carries on from the lists the previous one left, so the
 * sequence of operations matters as much as the prices.
 */
#include "items/inventory_sort_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

// Cards named A, B, C... in date order, each with its price label as the fourth child.
struct SortScene {
  // The manager collects here, so a test starts with its lists already filled. The culture goes to
  // both the labels and the game, which must agree on how a number is written.
  explicit SortScene(std::vector<float> values, NumberCulture culture = {})
      : game(build(values, culture), nullptr, 1, culture) {
    game.engine->loadScene(0);
    game.frame();
    sorter().GetInventoryItems();
  }

  static BuildList build(std::vector<float> values, NumberCulture culture) {
    BuildList list;
    // Captured by copy because the callback outlives this call; references to the parameters would
    // dangle by the time the scene is built.
    list.scenes.push_back([values, culture](Scene& scene) {
      GameObject& container = scene.createObject("Cards");
      for (std::size_t i = 0; i < values.size(); ++i) {
        GameObject& card = container.addChild(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26));
        for (int c = 0; c < 5; ++c) card.addChild("part").addComponent<Text>();
        card.child(3)->getComponent<Text>()->text = "$" + formatNumber(values[i], "0.00", culture);
      }
      auto& sorter = scene.createObject("Sorter").addComponent<InventorySortManager>();
      sorter.itemListObject = &container;
    });
    return list;
  }

  InventorySortManager& sorter() { return game.live<InventorySortManager>(); }
  // Reads the container's real child order, not the manager's lists. Cards 26 apart, such as A0
  // and A1, give the same letter here.
  std::string shown() {
    std::string s;
    const GameObject& c = *sorter().itemListObject;
    for (std::size_t i = 0; i < c.childCount(); ++i) s += c.child(i)->name.substr(0, 1);
    return s;
  }

  testing::TestGame game;
};

// The literal steps on the real container, moving a card with the engine's own sibling move.
void literalSort(InventorySortManager& m, bool highestFirst) {
  // Prices 3, 1, 2 sorted highest first: A moves to place 1 (BAC), back to 0 (ABC), then C moves
  // to 1, giving ACB. Equal prices never swap.
  auto& values = m.sortedByValue;
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j) {
      const bool swaps = highestFirst ? values[i] > values[j] : values[i] < values[j];
      if (!swaps) continue;
      std::swap(values[i], values[j]);
      // itemObjects[i] still names the card whose price has just gone to j, so the move must come
      // before the list swap. The move shifts the cards in between while the swap exchanges only
      // two: with 2, 2, 1 highest first, the first step leaves the container as BCA but the list
      // as CBA.
      m.itemObjects[i]->setSiblingIndex(j);
      std::swap(m.itemObjects[i], m.itemObjects[j]);
    }
}

// Works upwards so that, with each card listed once, the places below k are settled and pulling a
// card to k shifts only later ones. The value lists stay as the last value sort left them.
void literalSortByDate(InventorySortManager& m) {
  for (std::size_t k = 0; k < m.sortedByDate.size(); ++k)
    if (m.sortedByDate[k]->siblingIndex() != k) m.sortedByDate[k]->setSiblingIndex(k);
}

struct SortCase {
  std::vector<float> values;
  std::string ops;  // V = SortByValue, R = SortByValueReverse, D = SortByDate
  std::string shown;
};

// "VOver3_1_2": the buttons pressed, then the cards' values in date order.
std::string sortCaseName(const ::testing::TestParamInfo<SortCase>& info) {
  // GoogleTest needs a unique name for each case. The cast drops fractions, so cases with the same
  // operations must differ in their whole prices.
  std::string name = info.param.ops + "Over";
  for (std::size_t i = 0; i < info.param.values.size(); ++i)
    name += (i > 0 ? "_" : "") + std::to_string(static_cast<int>(info.param.values[i]));
  return info.param.values.empty() ? name + "Nothing" : name;
}

class InventorySortManagerTable : public ::testing::TestWithParam<SortCase> {};

TEST_P(InventorySortManagerTable, ShowsTheCardsInTheExpectedOrder) {
  const SortCase& c = GetParam();
  SortScene s(c.values);
  for (char op : c.ops) {
    if (op == 'V') s.sorter().SortByValue();
    if (op == 'R') s.sorter().SortByValueReverse();
    if (op == 'D') s.sorter().SortByDate();
  }
  EXPECT_EQ(s.shown(), c.shown);
}

// The rows with ties pin an order that is neither stable nor repeatable: 2, 2, 1 gives BAC, with B
// ahead of the equal A, and 2, 3, 2, 3 gives BDAC after one V but DBAC after two. A stable sort
// would fail them.
INSTANTIATE_TEST_SUITE_P(InventorySortManager, InventorySortManagerTable,
                         ::testing::Values(SortCase{{3, 1, 2}, "V", "ACB"}, SortCase{{3, 1, 2}, "R", "BCA"},
                                           SortCase{{3, 1, 2}, "VD", "ABC"}, SortCase{{2, 2, 1}, "V", "BAC"},
                                           SortCase{{2, 2, 1}, "R", "CAB"}, SortCase{{1, 2, 2}, "V", "BCA"},
                                           SortCase{{1, 2, 2}, "R", "ABC"}, SortCase{{2, 1, 2}, "V", "ACB"},
                                           SortCase{{2, 1, 2}, "R", "BAC"}, SortCase{{5, 5, 5}, "V", "ABC"},
                                           SortCase{{5, 5, 5}, "R", "ABC"}, SortCase{{1, 3, 3, 2}, "V", "BCDA"},
                                           SortCase{{1, 3, 3, 2}, "R", "ADBC"}, SortCase{{2, 2, 1}, "VDR", "CAB"},
                                           SortCase{{2, 3, 2, 3}, "V", "BDAC"}, SortCase{{2, 3, 2, 3}, "VV", "DBAC"},
                                           SortCase{{2, 3, 2, 3}, "R", "ACBD"}, SortCase{{2, 3, 2, 3}, "RR", "CABD"},
                                           SortCase{{}, "VRD", ""}, SortCase{{7}, "VRD", "A"}),
                         sortCaseName);

TEST(InventorySortManager, MatchesTheLiteralStepsOnTheRealContainer) {
  SeededRandom random(2024);
  for (int round = 0; round < 60; ++round) {
    const int n = random.range(0, 40);
    const int distinct = random.range(1, 6);
    std::vector<float> values;
    // Multiples of 1.25 print exactly with two decimals, so the labels lose nothing, and the few
    // distinct prices make ties frequent.
    for (int i = 0; i < n; ++i) values.push_back(static_cast<float>(random.range(0, distinct)) * 1.25f);
    SortScene fast(values), literal(values);
    std::string ops;
    for (int step = 0; step < 6; ++step) {
      const int op = random.range(0, 3);
      ops += "VRD"[op];
      if (op == 0) {
        fast.sorter().SortByValue();
        literalSort(literal.sorter(), true);
      } else if (op == 1) {
        fast.sorter().SortByValueReverse();
        literalSort(literal.sorter(), false);
      } else {
        fast.sorter().SortByDate();
        literalSortByDate(literal.sorter());
      }
      ASSERT_EQ(fast.shown(), literal.shown()) << "round " << round << " ops " << ops;
      // Equal sizes are needed before the loop indexes both lists. The full names compared there
      // tell A0 from A1.
      ASSERT_EQ(fast.sorter().itemObjects.size(), literal.sorter().itemObjects.size());
      for (std::size_t k = 0; k < fast.sorter().itemObjects.size(); ++k) {
        ASSERT_EQ(fast.sorter().itemObjects[k]->name, literal.sorter().itemObjects[k]->name) << "round " << round;
        ASSERT_EQ(fast.sorter().sortedByValue[k], literal.sorter().sortedByValue[k]) << "round " << round;
      }
    }
  }
}

std::string namesOf(const std::vector<GameObject*>& cards) {
  std::string names;
  for (const GameObject* card : cards) names += card->name.substr(0, 1);
  return names;
}

// A card appended to the container as a second listing would append it, worth `value`.
void appendCard(SortScene& s, float value) {
  GameObject& container = *s.sorter().itemListObject;
  GameObject& card = container.addChild(std::string(1, static_cast<char>('A' + container.childCount())) + "0");
  for (int c = 0; c < 5; ++c) card.addChild("part").addComponent<Text>();
  card.child(3)->getComponent<Text>()->text = "$" + formatNumber(value, "0.00", {});
}

// G = a second GetInventoryItems, L = a card listed again, V, R, D as above.
class InventorySortManagerAfterRecollection : public ::testing::TestWithParam<SortCase> {};

TEST_P(InventorySortManagerAfterRecollection, MovesTheCardsAsTheLiteralStepsDo) {
  const SortCase& c = GetParam();
  SortScene fast(c.values), literal(c.values);
  for (char op : c.ops) {
    if (op == 'G') {
      fast.sorter().GetInventoryItems();
      literal.sorter().GetInventoryItems();
    } else if (op == 'L') {
      // Read once, before either scene grows, so both get the same price: 2.5 with two cards
      // present, 3.5 with three.
      const float value = 0.5f + static_cast<float>(fast.sorter().itemListObject->childCount());
      appendCard(fast, value);
      appendCard(literal, value);
    } else if (op == 'D') {
      fast.sorter().SortByDate();
      literalSortByDate(literal.sorter());
    } else {
      op == 'V' ? fast.sorter().SortByValue() : fast.sorter().SortByValueReverse();
      literalSort(literal.sorter(), op == 'V');
    }
    ASSERT_EQ(fast.shown(), literal.shown()) << "after " << op;
    ASSERT_EQ(fast.sorter().sortedByValue, literal.sorter().sortedByValue) << "after " << op;
    ASSERT_EQ(namesOf(fast.sorter().itemObjects), namesOf(literal.sorter().itemObjects)) << "after " << op;
  }
  EXPECT_EQ(fast.shown(), c.shown);
}

// A second collection changes later sorts: 3, 1, 2 ends as ABC after GV, against ACB after V
// alone. In LV the new card C is worth 2.5, more than A or B, yet stays last because it was not
// collected.
INSTANTIATE_TEST_SUITE_P(InventorySortManager, InventorySortManagerAfterRecollection,
                         ::testing::Values(SortCase{{3, 1, 2}, "GV", "ABC"}, SortCase{{3, 1, 2}, "GR", "BAC"},
                                           SortCase{{3, 1, 2}, "GVD", "ABC"}, SortCase{{2, 3, 2, 3}, "GV", "ABCD"},
                                           SortCase{{1, 2, 3}, "VGD", "CBA"}, SortCase{{2, 1}, "LV", "ABC"},
                                           SortCase{{2, 1}, "LGR", "BCA"}, SortCase{{5, 5, 5}, "GV", "ABC"},
                                           SortCase{{1, 2, 3, 4}, "GVGR", "DABC"}, SortCase{{2, 1}, "LVLGD", "ABCD"}),
                         sortCaseName);

// The scene frees its cards in their container's order, and the next inventory's cards take that
// memory back in the same order, so the cards go back to date order as the scene ends.
TEST(InventorySortManager, TheSceneEndsWithTheCardsBackInDateOrder) {
  SortScene s({3, 1, 4, 1, 5});
  s.sorter().SortByValue();
  ASSERT_EQ(s.shown(), "ECABD");
  const std::string listed = namesOf(s.sorter().itemObjects);
  s.sorter().onDestroy();
  EXPECT_EQ(s.shown(), "ABCDE");
  EXPECT_EQ(namesOf(s.sorter().itemObjects), listed) << "the value list keeps its order";
}

// Moving D from the last place to the front turns ECABD into DECAB. onDestroy is expected to keep
// that order and not restore the date order.
TEST(InventorySortManager, TheSceneEndsWithACardMovedByAnotherLeftWhereItWasMoved) {
  SortScene s({3, 1, 4, 1, 5});
  s.sorter().SortByValue();
  s.sorter().itemListObject->child(4)->setSiblingIndex(0);
  s.sorter().onDestroy();
  EXPECT_EQ(s.shown(), "DECAB");
}

TEST(InventorySortManager, ReadsLabelsInTheCultureThatWroteThem) {
  SortScene s({1.5f, 10.25f, 3.0f}, NumberCulture{','});
  EXPECT_EQ(s.sorter().itemValues, (std::vector<float>{1.5f, 10.25f, 3.0f}));
}

TEST(InventorySortManager, UnreadableLabelsSortAsZero) {
  SortScene s({4, 2, 9});
  GameObject& cards = *s.sorter().itemListObject;
  cards.child(1)->child(3)->getComponent<Text>()->text = "$NaN";
  cards.child(2)->child(3)->getComponent<Text>()->text = "$oops";
  // The constructor has already collected the old labels, so the lists are emptied first; the
  // expected 4, 0, 0 then comes from the second reading alone.
  s.sorter().itemObjects.clear();
  s.sorter().itemValues.clear();
  s.sorter().sortedByDate.clear();
  s.sorter().sortedByValue.clear();
  s.sorter().GetInventoryItems();
  EXPECT_EQ(s.sorter().itemValues, (std::vector<float>{4, 0, 0}));
  s.sorter().SortByValue();
  EXPECT_EQ(s.shown(), "ABC");
}

}  // namespace
}  // namespace casesim
