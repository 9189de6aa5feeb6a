/*
 * Holds the fast value and date sorts to the exact results of the quadratic reference steps,
 * including where ties end up and what a repeated sort does. dateOrder builds the starting lists
 * and display, apply sends one operation through either sorter, and stateDifference tells where
 * two states part. One test checks both sorters against orders written by hand; the others run
 * them side by side on drawn or patterned prices. States carry over between operations, and the
 * random inventories depend on the order in which draws are taken.
 */
#include "items/inventory_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "items/inventory_sort_reference.h"

namespace casesim {
namespace {

using Display = std::vector<std::int32_t>;

struct SortState {
  SortLists lists;
  // Card ids as the container shows them, kept apart from lists.itemObjects because the two can
  // differ: 2, 3, 2, 3 sorted highest first shows 1, 3, 0, 2 while the list holds 1, 3, 2, 0.
  Display display;
};

// What GetInventoryItems leaves: every list and the container in date order.
SortState dateOrder(const std::vector<float>& values) {
  SortState state{{Display(values.size()), values, {}}, Display(values.size())};
  std::iota(state.lists.itemObjects.begin(), state.lists.itemObjects.end(), 0);
  std::iota(state.display.begin(), state.display.end(), 0);
  return state;
}

// Stands for the object of card `id`: the sort moves these pointers along and never follows them.
GameObject* standInCard(std::int32_t id) {
  // Id 0 maps to 16 and id 2 to 48, so no card is null and no two ids share a pointer. No object
  // lives at these addresses, so they must not be dereferenced.
  return reinterpret_cast<GameObject*>(std::uintptr_t{16} * (static_cast<std::uintptr_t>(id) + 1));
}

// The same start with the card objects carried beside the ids, as the sorting component does.
SortState carryingCards(SortState state) {
  for (std::int32_t id : state.lists.itemObjects) state.lists.cards.push_back(standInCard(id));
  return state;
}

// Names the first place where a card object no longer sits beside its own id. A state without card
// objects gives an empty string.
std::string cardsOutOfStep(const SortState& state) {
  for (std::size_t k = 0; k < state.lists.cards.size(); ++k)
    if (state.lists.cards[k] != standInCard(state.lists.itemObjects[k]))
      return "the card objects left the ids at " + std::to_string(k) + "; ";
  return "";
}

enum class SortOp : char { Value = 'V', ValueReverse = 'R', Date = 'D' };

struct Sorter {
  const char* name;
  void (*byValue)(SortLists&, Display&, SortDirection);
  void (*byDate)(Display&, std::size_t);
};

constexpr Sorter fastSorter{"fast", sortByValue, sortByDate};
constexpr Sorter literalSorter{"literal", reference::sortByValue, reference::sortByDate};

void apply(const Sorter& sorter, SortOp op, SortState& state) {
  switch (op) {
    case SortOp::Value:
      sorter.byValue(state.lists, state.display, SortDirection::HighestFirst);
      break;
    case SortOp::ValueReverse:
      sorter.byValue(state.lists, state.display, SortDirection::LowestFirst);
      break;
    case SortOp::Date:
      // A date sort receives only the display, so the value lists keep their order and the next
      // value sort continues from there.
      sorter.byDate(state.display, state.lists.itemObjects.size());
      break;
  }
}

std::string opsText(const std::vector<SortOp>& ops) {
  std::string text;
  for (SortOp op : ops) {
    text += static_cast<char>(op);
  }
  return text;
}

std::string asLetters(const Display& display) {
  std::string letters;
  for (std::int32_t card : display) {
    letters += static_cast<char>('A' + card);
  }
  return letters;
}

struct SortCase {
  std::vector<float> values;
  std::vector<SortOp> ops;
  std::string shown;
};

TEST(InventorySort, FastAndLiteralSortsShowTheSameOrdersOfTiesAndRepeats) {
  using enum SortOp;
  const std::vector<SortCase> cases = {
      {{3, 1, 2}, {Value}, "ACB"},
      {{3, 1, 2}, {ValueReverse}, "BCA"},
      {{3, 1, 2}, {Value, ValueReverse, Date}, "ABC"},
      {{2, 2, 1}, {Value}, "BAC"},
      {{2, 2, 1}, {ValueReverse}, "CAB"},
      {{2, 2, 1}, {Value, ValueReverse, Date}, "ABC"},
      {{1, 2, 2}, {Value}, "BCA"},
      {{1, 2, 2}, {ValueReverse}, "ABC"},
      {{1, 2, 2}, {Value, ValueReverse, Date}, "ABC"},
      {{2, 1, 2}, {Value}, "ACB"},
      {{2, 1, 2}, {ValueReverse}, "BAC"},
      {{2, 1, 2}, {Value, ValueReverse, Date}, "ABC"},
      {{5, 5, 5}, {Value}, "ABC"},
      {{5, 5, 5}, {ValueReverse}, "ABC"},
      {{5, 5, 5}, {Value, ValueReverse, Date}, "ABC"},
      {{1, 3, 3, 2}, {Value}, "BCDA"},
      {{1, 3, 3, 2}, {ValueReverse}, "ADBC"},
      {{2, 2, 1}, {Value, Date, ValueReverse}, "CAB"},
      {{}, {Value, ValueReverse, Date}, ""},
      {{7}, {Value}, "A"},
      {{7}, {ValueReverse, Date}, "A"},
      {{1, 2, 3, 4}, {Value, Value}, "DCBA"},
      {{1, 2, 3, 4}, {ValueReverse, ValueReverse}, "ABCD"},
      {{2, 3, 2, 3}, {Value}, "BDAC"},
      {{2, 3, 2, 3}, {Value, Value}, "DBAC"},
      {{2, 3, 2, 3}, {ValueReverse}, "ACBD"},
      {{2, 3, 2, 3}, {ValueReverse, ValueReverse}, "CABD"},
      // -0 and +0 are one value to the comparisons, so they tie.
      {{-0.0f, 0.0f, -0.0f, 1}, {Value}, "DABC"},
      {{0.0f, -0.0f, 1, -0.0f}, {ValueReverse}, "BADC"},
  };
  // The literal steps face the same hand-written orders, so the reference that the later tests
  // rely on is itself tested. The cards list is empty here, which covers a fast sort without card
  // objects.
  for (const Sorter& sorter : {fastSorter, literalSorter}) {
    for (const SortCase& c : cases) {
      SortState state = dateOrder(c.values);
      for (SortOp op : c.ops) {
        apply(sorter, op, state);
      }
      EXPECT_EQ(asLetters(state.display), c.shown)
          << sorter.name << " sort, " << c.values.size() << " cards, ops " << opsText(c.ops);
    }
  }
}

// Portable draws, so a failing seed reproduces on any standard library.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : engine_(seed) {}
  // The standard fixes the sequence mt19937 yields for a seed but not the results of its
  // distributions, hence the plain remainder. The bound must not be 0.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(engine_() % bound); }

 private:
  std::mt19937 engine_;
};

// compareOnSeed casts a draw below 3 to this type, so the values must run from 0 to 2, and a new
// kind needs a larger bound there.
enum class ValueKind { HeavyTies, Cents, AllDistinct };

const char* kindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::HeavyTies:
      return "heavy ties";
    case ValueKind::Cents:
      return "cents";
    case ValueKind::AllDistinct:
      return "all distinct";
  }
  return "";
}

std::vector<float> drawValues(Draws& draws, ValueKind kind, std::size_t n) {
  std::vector<float> values(n);
  // Both ranges are drawn whatever the kind; adding or reordering draws changes the inventories
  // the seeds produce. A distinct count of 1 makes all the heavy-tie prices equal.
  const std::uint32_t distinct = 1 + draws.below(5);
  const std::uint32_t centsRange = draws.below(2) == 0 ? 300 : 10'000'000;
  for (std::size_t k = 0; k < n; ++k) {
    switch (kind) {
      case ValueKind::HeavyTies:
        values[k] = 0.25f * static_cast<float>(1 + draws.below(distinct));
        break;
      case ValueKind::Cents:
        values[k] = static_cast<float>(draws.below(centsRange)) / 100.0f;
        break;
      case ValueKind::AllDistinct:
        values[k] = 0.37f * static_cast<float>(k);
        break;
    }
  }
  if (kind == ValueKind::AllDistinct) {
    // A Fisher-Yates shuffle: slot k - 1 trades with a slot from 0 to k - 1, itself included.
    // std::shuffle may give different results for one seed on different libraries.
    for (std::size_t k = n; k > 1; --k) {
      std::swap(values[k - 1], values[draws.below(static_cast<std::uint32_t>(k))]);
    }
  }
  return values;
}

template <typename T>
std::string firstDifference(const char* what, const std::vector<T>& fast, const std::vector<T>& literal) {
  // This form stops at the end of the shorter list, so a difference in length is found too, with
  // T{} printed for the missing element: 0, 2 against 0, 2, 1 differs at 2, fast 0, literal 1.
  const auto [f, l] = std::mismatch(fast.begin(), fast.end(), literal.begin(), literal.end());
  if (f == fast.end() && l == literal.end()) {
    return "";
  }
  std::ostringstream out;
  out << what << " differs at " << (f - fast.begin()) << ": fast " << (f == fast.end() ? T{} : *f) << ", literal "
      << (l == literal.end() ? T{} : *l) << "; ";
  return out.str();
}

std::string stateDifference(const SortState& fast, const SortState& literal) {
  return firstDifference("display", fast.display, literal.display) +
         firstDifference("itemObjects", fast.lists.itemObjects, literal.lists.itemObjects) +
         firstDifference("sortedByValue", fast.lists.sortedByValue, literal.lists.sortedByValue);
}

// Runs one random inventory through a random sequence of sorts; returns a description of the first
// operation after which the fast sort and the literal steps disagree, or "" when they never do.
std::string compareOnSeed(std::uint32_t seed) {
  Draws draws(seed);
  const auto kind = static_cast<ValueKind>(draws.below(3));
  // About one inventory in three holds 13 to 300 cards and the rest 0 to 12, so empty and
  // single-card lists can come up.
  const std::size_t n = draws.below(3) == 0 ? 13 + draws.below(288) : draws.below(13);
  const std::vector<float> values = drawValues(draws, kind, n);
  // Only the fast state carries card objects, since the literal steps do not move them.
  SortState fast = carryingCards(dateOrder(values));
  SortState literal = dateOrder(values);
  constexpr SortOp choices[] = {SortOp::Value, SortOp::ValueReverse, SortOp::Date};
  std::vector<SortOp> ops;
  const std::uint32_t opCount = 1 + draws.below(8);
  for (std::uint32_t k = 0; k < opCount; ++k) {
    const SortOp op = choices[draws.below(3)];
    ops.push_back(op);
    apply(fastSorter, op, fast);
    apply(literalSorter, op, literal);
    // Checking after each operation makes the last letter of the reported ops the one that broke
    // the match.
    const std::string difference = stateDifference(fast, literal) + cardsOutOfStep(fast);
    if (!difference.empty()) {
      std::ostringstream out;
      out << "seed " << seed << ", " << kindName(kind) << ", n " << n << ", ops " << opsText(ops) << ": " << difference;
      if (n <= 16) {
        out << "values";
        for (float v : values) {
          out << ' ' << v;
        }
      }
      return out.str();
    }
  }
  return "";
}

TEST(InventorySort, FastSortMatchesTheLiteralSteps) {
  constexpr std::uint32_t seedCount = 2000;
  constexpr int failuresShown = 5;
  int failures = 0;
  for (std::uint32_t seed = 0; seed < seedCount && failures < failuresShown; ++seed) {
    const std::string difference = compareOnSeed(seed);
    if (!difference.empty()) {
      ADD_FAILURE() << difference;
      ++failures;
    }
  }
}

// The bits of each value, so that a -0 left where a +0 belongs shows.
std::vector<std::uint32_t> valueBits(const SortState& state) {
  std::vector<std::uint32_t> bits;
  for (float value : state.lists.sortedByValue) bits.push_back(std::bit_cast<std::uint32_t>(value));
  return bits;
}

// Sorts `values` by both the fast sort and the literal steps, comparing after every step; the value
// bits are compared as well, so that a -0 left where a +0 belongs shows.
void expectSameAsLiteralSteps(const char* name, const std::vector<float>& values, std::initializer_list<SortOp> steps) {
  SortState fast = carryingCards(dateOrder(values));
  SortState literal = dateOrder(values);
  std::vector<SortOp> ops;
  for (SortOp op : steps) {
    ops.push_back(op);
    apply(fastSorter, op, fast);
    apply(literalSorter, op, literal);
    // A failed ASSERT returns from this helper alone: the remaining steps are skipped, but the
    // caller goes on to its next shape. It also requires the helper to return void.
    ASSERT_EQ(stateDifference(fast, literal) + cardsOutOfStep(fast), "") << name << ", ops " << opsText(ops);
    ASSERT_EQ(valueBits(fast), valueBits(literal)) << name << ", ops " << opsText(ops);
  }
}

// Groups of hundreds to thousands of cards: their replay walks many words of open slots, jumps to
// the nearer end of a group and packs the slots as they empty, which the small draws above reach
// only in part.
TEST(InventorySort, LargeGroupsMatchTheLiteralStepsBitForBit) {
  struct Shape {
    const char* name;
    std::size_t n;
    float (*value)(std::size_t k, Draws& draws);
  };
  const Shape shapes[] = {
      {"a few prices in a repeating order", 2000,
       [](std::size_t k, Draws&) { return 0.5f * static_cast<float>(k * 7 % 5); }},
      {"one common price among rarer ones", 2400,
       [](std::size_t, Draws& draws) {
         return draws.below(20) == 0 ? 4.0f + static_cast<float>(draws.below(3)) : 1.0f;
       }},
      {"skewed shares of three prices", 2400,
       [](std::size_t, Draws& draws) {
         const std::uint32_t d = draws.below(100);
         return d < 60 ? 3.0f : d < 95 ? 2.0f : 1.0f;
       }},
      {"zeros of both signs and a few prices", 1600,
       [](std::size_t, Draws& draws) {
         // Draws 0 to 3 give +0 and 4 to 7 give -0, so about four fifths of the cards tie at zero
         // and only their bits show which sign went where.
         const std::uint32_t d = draws.below(10);
         return d < 4 ? 0.0f : d < 8 ? -0.0f : static_cast<float>(d);
       }},
  };
  using enum SortOp;
  for (const Shape& shape : shapes) {
    Draws draws(7);
    std::vector<float> values(shape.n);
    for (std::size_t k = 0; k < shape.n; ++k) values[k] = shape.value(k, draws);
    // The second Value starts from the lists ValueReverse left, and the last ValueReverse starts
    // from a date-ordered display with lists still sorted highest first.
    expectSameAsLiteralSteps(shape.name, values, {Value, ValueReverse, Value, Date, ValueReverse});
  }
}

// Hundreds to thousands of distinct prices, most held by a few cards: counting the higher cards
// that arrived before each takes two, three and four digits of 16 there.
TEST(InventorySort, ManyPricesMatchTheLiteralSteps) {
  struct Shape {
    const char* name;
    std::size_t n;
    std::size_t prices;
  };
  // The price counts fall on different sides of the powers of 16: 100 fits within 256, 300 needs a
  // third digit and 4150 passes 4096. In the last shape 150 prices have two cards and 4000 have
  // one.
  const Shape shapes[] = {
      {"a hundred prices", 1500, 100},
      {"three hundred prices", 3000, 300},
      {"over four thousand prices, a few held twice", 4300, 4150},
  };
  using enum SortOp;
  for (const Shape& shape : shapes) {
    Draws draws(11);
    std::vector<float> values(shape.n);
    // Gives 15 cards to a price in the first shape and 10 in the second. Quarters of this size are
    // exact in a float, so different prices stay different.
    for (std::size_t k = 0; k < shape.n; ++k) values[k] = 0.25f * static_cast<float>(k % shape.prices);
    for (std::size_t k = shape.n; k > 1; --k) {
      std::swap(values[k - 1], values[draws.below(static_cast<std::uint32_t>(k))]);
    }
    expectSameAsLiteralSteps(shape.name, values, {Value, ValueReverse});
  }
}

}  // namespace
}  // namespace casesim
