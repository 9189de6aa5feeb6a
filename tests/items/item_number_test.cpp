#include "items/item_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace casesim {
namespace {

struct NumberCase {
  std::int32_t number;
  ItemAddress address;
};

// The band edges of the first, a middle and the last firearm kind, the open knives band and a
// number below every band.
const std::vector<NumberCase> kNumbers = {
    {0, {0, 0}},        {999, {0, 999}},  {1000, {1, 0}},      {11005, {11, 5}}, {11999, {11, 999}},
    {16999, {16, 999}}, {17000, {17, 0}}, {18000, {17, 1000}}, {-1, {0, -1}},
};

TEST(ItemNumber, UnpackFollowsTheBandsOfAThousand) {
  for (const NumberCase& c : kNumbers) {
    EXPECT_EQ(unpack(c.number), c.address) << "number " << c.number;
  }
}

TEST(ItemNumber, PackIsTheInverseOfUnpack) {
  for (const NumberCase& c : kNumbers) {
    EXPECT_EQ(pack(c.address.kind, c.address.index), c.number) << "number " << c.number;
  }
  EXPECT_EQ(pack(0, 0), 0);
  EXPECT_EQ(pack(17, 0), 17000);
  EXPECT_EQ(pack(11, 5), 11005);
  EXPECT_EQ(pack(17, 3), 17003);
}

}  // namespace
}  // namespace casesim
