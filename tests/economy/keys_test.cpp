/*
 * Checks the schema of save keys: which keys exist, what type and range each one has, and how a
 * stored value is brought into both. The tests are tables of cases fed straight to the key
 * functions, so no game or store is started. Numbered keys such as item7 are recognised by their
 * pattern, others are listed in kFixedKeys. asSchema converts a value to its key's type and then
 * applies the same range as inRange, while holds accepts a row just when key, type and range
 * already fit.
 */
#include "economy/keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace casesim {
namespace {

using Type = PrefValue::Type;

// A key is accepted if it is exactly what itemKey or itemValueKey writes for a positive 32-bit
// number, so parsing and writing are inverses. A looser parser would let two spellings, such as
// item1 and item01, name the same record.
TEST(Keys, RecordFamilyKeysReadBackAsTheGameWritesThem) {
  struct Case {
    std::string_view key;
    std::optional<std::int32_t> number;
    bool isValue;
  };
  // The number runs from 1 to 2147483647, the largest int32. item2147483648 is one past it and
  // must be refused rather than wrap. Zero, leading zeros, signs, trailing blanks and another
  // letter case are refused too, and itemValue has no digits to parse.
  const Case cases[] = {
      {"item1", 1, false},
      {"item1Value", 1, true},
      {"item2147483647", 2147483647, false},
      {"item2147483647Value", 2147483647, true},
      {"item0", std::nullopt, false},
      {"item01", std::nullopt, false},
      {"item-1", std::nullopt, false},
      {"item+1", std::nullopt, false},
      {"item2147483648", std::nullopt, false},
      {"item", std::nullopt, false},
      {"itemValue", std::nullopt, false},
      {"item1 ", std::nullopt, false},
      {"item1value", std::nullopt, false},
      {"Item1", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto parsed = keys::parseItemKey(c.key);
    // A mismatch ends the test here, because the lines below read both optionals and one of them
    // would be empty.
    ASSERT_EQ(parsed.has_value(), c.number.has_value()) << c.key;
    if (!parsed) continue;
    EXPECT_EQ(parsed->number, *c.number) << c.key;
    EXPECT_EQ(parsed->isValue, c.isValue) << c.key;
    // The round trip: item2147483647Value parses to 2147483647 with isValue set, and itemValueKey
    // must rebuild the same text from that number.
    EXPECT_EQ(c.isValue ? keys::itemValueKey(parsed->number) : keys::itemKey(parsed->number), c.key);
  }
}

TEST(Keys, EveryKeyHasOneTypeAndUnknownKeysNone) {
  std::set<std::string_view> seen;
  for (const keys::KeySchema& k : keys::kFixedKeys) {
    // insert gives false in second when the key is already in the set, so a duplicate row fails
    // even if both rows agree on the type.
    EXPECT_TRUE(seen.insert(k.key).second) << k.key << " is listed twice";
    EXPECT_EQ(keys::typeOf(k.key), k.type) << k.key;
  }
  EXPECT_EQ(keys::typeOf(keys::moneyValue), Type::Float);
  EXPECT_EQ(keys::typeOf(keys::totalClick), Type::Int);
  // In a numbered pair the suffix decides the type: the plain key holds an int and the Value key a
  // float.
  EXPECT_EQ(keys::typeOf("item7"), Type::Int);
  EXPECT_EQ(keys::typeOf("item7Value"), Type::Float);
  EXPECT_EQ(keys::typeOf("cheatMode"), std::nullopt);
  EXPECT_EQ(keys::typeOf(""), std::nullopt);
}

TEST(Keys, ValuesOutOfRangeReadAsZeroAndOthersStayAsTheyAre) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string_view key;
    PrefValue stored;
    PrefValue expected;
  };
  // Three outcomes are told apart. Non-finite floats become 0, so infinity does not turn into
  // kMaxAmount although the finite 3.4e38 does. A negative becomes 0 where the key has a floor of
  // zero. Other values in range come back unchanged, such as 12 for an upgrade level or the
  // largest int for totalClick.
  const Case cases[] = {
      {keys::moneyValue, PrefValue::ofFloat(nan), PrefValue::ofFloat(0)},
      {keys::moneyValue, PrefValue::ofFloat(inf), PrefValue::ofFloat(0)},
      {keys::moneyValue, PrefValue::ofFloat(-1), PrefValue::ofFloat(0)},
      // Amounts stop at the largest one a label has room for, rather than reading as nothing.
      {keys::moneyValue, PrefValue::ofFloat(3.4e38f), PrefValue::ofFloat(keys::kMaxAmount)},
      {keys::historyValueWon, PrefValue::ofFloat(3.4e38f), PrefValue::ofFloat(keys::kMaxAmount)},
      {keys::moneyValue, PrefValue::ofFloat(keys::kMaxAmount), PrefValue::ofFloat(keys::kMaxAmount)},
      // Upgrade levels below zero read as level 0.
      {keys::moneyUpdateLvl, PrefValue::ofFloat(-2147483648.0f), PrefValue::ofFloat(0)},
      {keys::moneyUpdateAutoLvl, PrefValue::ofFloat(-1), PrefValue::ofFloat(0)},
      {keys::moneyUpdateAutoLvl, PrefValue::ofFloat(12), PrefValue::ofFloat(12)},
      {keys::kestrinPoint, PrefValue::ofFloat(-inf), PrefValue::ofFloat(0)},
      {keys::totalEarnedMoney, PrefValue::ofFloat(-0.5f), PrefValue::ofFloat(0)},
      {keys::totalClick, PrefValue::ofInt(-1), PrefValue::ofInt(0)},
      {keys::totalClick, PrefValue::ofInt(std::numeric_limits<std::int32_t>::max()),
       PrefValue::ofInt(std::numeric_limits<std::int32_t>::max())},
      {keys::itemCount, PrefValue::ofInt(-5), PrefValue::ofInt(0)},
      // Keys that may go below zero keep their sign; only non-finite floats change.
      {keys::scrollXPos, PrefValue::ofFloat(-120.5f), PrefValue::ofFloat(-120.5f)},
      {keys::scrollXPos, PrefValue::ofFloat(-inf), PrefValue::ofFloat(0)},
      {keys::caseCount, PrefValue::ofInt(std::numeric_limits<std::int32_t>::min()),
       PrefValue::ofInt(std::numeric_limits<std::int32_t>::min())},
      {"item3Value", PrefValue::ofFloat(nan), PrefValue::ofFloat(0)},
      {"item3Value", PrefValue::ofFloat(-2), PrefValue::ofFloat(0)},
      {"item3Value", PrefValue::ofFloat(-3.4e38f), PrefValue::ofFloat(0)},
      {"item3", PrefValue::ofInt(-7), PrefValue::ofInt(-7)},
  };
  for (const Case& c : cases) {
    const PrefValue got = keys::inRange(c.key, c.stored);
    // The stored value already has its key's type in this table, so asSchema has nothing to
    // convert and must agree with inRange.
    EXPECT_EQ(keys::asSchema(c.key, c.stored), got) << c.key;
    EXPECT_EQ(got.type, c.expected.type) << c.key;
    // The types were compared first, so the branch taken reads the member that both values use.
    if (got.type == Type::Int)
      EXPECT_EQ(got.i, c.expected.i) << c.key;
    else
      EXPECT_EQ(got.f, c.expected.f) << c.key << " from " << c.stored.f;
  }
}

// holds repairs nothing. itemCount with -1 is refused although inRange would make it 0, while
// clickCount with -7 is accepted because that key has no floor at zero.
TEST(Keys, ARowHoldsOnlyAKnownKeyOfItsTypeInItsRange) {
  struct Row {
    std::string key;
    PrefValue value;
    bool holds;
  };
  // The refused rows fail for different reasons: history171Value with an int has the wrong type,
  // item47 followed by the byte 0xa9 is not a number to its end, nope is not a known key, and
  // 3.4e38 lies above kMaxAmount, which itself is still allowed.
  const std::vector<Row> rows = {
      {"itemCount", PrefValue::ofInt(3), true},
      {"item47", PrefValue::ofInt(17002), true},
      {"item47Value", PrefValue::ofFloat(1.25f), true},
      {"history171Value", PrefValue::ofFloat(2.0f), true},
      {"history171Value", PrefValue::ofInt(2), false},
      {"item47\xa9", PrefValue::ofInt(1), false},
      {"itemCount", PrefValue::ofInt(-1), false},
      {"kestrinPoint", PrefValue::ofFloat(std::numeric_limits<float>::quiet_NaN()), false},
      {"kestrinPoint", PrefValue::ofFloat(-0.5f), false},
      {"clickCount", PrefValue::ofInt(-7), true},
      {"item47Value", PrefValue::ofFloat(-2.0f), false},
      {"moneyUpdateLvl", PrefValue::ofFloat(-1.0f), false},
      {"moneyValue", PrefValue::ofFloat(3.4e38f), false},
      {"moneyValue", PrefValue::ofFloat(keys::kMaxAmount), true},
      {"nope", PrefValue::ofInt(1), false},
  };
  for (const Row& row : rows) EXPECT_EQ(keys::holds(row.key, row.value), row.holds) << row.key;
}

// What an export writes for a value of the wrong type: the value as its key's type holds it.
TEST(Keys, AValueOfTheOtherTypeTakesItsKeysTypeAndRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string_view key;
    PrefValue stored;
    PrefValue expected;
  };
  // Conversion comes before the range. A float going to int loses its fraction toward zero, so 1.5
  // gives 1 and -2.75 gives -2. NaN gives 0, and values beyond int32 stop at its ends, where a
  // plain cast would be undefined. Then the floor applies: for totalClick -9.0 becomes -9 and then
  // 0, while clickCount keeps its -2.
  const Case cases[] = {
      {keys::clickCount, PrefValue::ofFloat(1.5f), PrefValue::ofInt(1)},
      {keys::clickCount, PrefValue::ofFloat(-2.75f), PrefValue::ofInt(-2)},
      {keys::clickCount, PrefValue::ofFloat(nan), PrefValue::ofInt(0)},
      {keys::clickCount, PrefValue::ofFloat(3.4e38f), PrefValue::ofInt(std::numeric_limits<std::int32_t>::max())},
      {keys::clickCount, PrefValue::ofFloat(-3.4e38f), PrefValue::ofInt(std::numeric_limits<std::int32_t>::min())},
      {keys::totalClick, PrefValue::ofFloat(-9.0f), PrefValue::ofInt(0)},
      {keys::moneyValue, PrefValue::ofInt(7), PrefValue::ofFloat(7.0f)},
      {keys::moneyValue, PrefValue::ofInt(-7), PrefValue::ofFloat(0.0f)},
      {"item4", PrefValue::ofFloat(1000.9f), PrefValue::ofInt(1000)},
  };
  for (const Case& c : cases) EXPECT_EQ(keys::asSchema(c.key, c.stored), c.expected) << c.key;
  // A key outside the schema has no type to convert to, so the result is empty instead of the
  // value passed in. One extra letter or byte is enough for that.
  EXPECT_EQ(keys::asSchema("clickCounts", PrefValue::ofInt(1)), std::nullopt);
  EXPECT_EQ(keys::asSchema("item47\xa9", PrefValue::ofInt(1)), std::nullopt);
}

}  // namespace
}  // namespace casesim
