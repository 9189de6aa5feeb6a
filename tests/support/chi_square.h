#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>

namespace casesim::testing {

// How far a count of draws strays from the exact chances: Pearson's statistic over the
// categories that can occur. A category that cannot occur must not have been drawn at all.
struct ChiSquare {
  double statistic = 0.0;
  int degreesOfFreedom = -1;
};

inline ChiSquare chiSquare(std::span<const std::int64_t> observed, std::span<const double> chances) {
  std::int64_t total = 0;
  for (std::int64_t n : observed) total += n;
  ChiSquare result;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    if (chances[i] <= 0.0) {
      EXPECT_EQ(observed[i], 0) << "category " << i << " cannot occur but was drawn";
      continue;
    }
    const double expected = chances[i] * static_cast<double>(total);
    const double off = static_cast<double>(observed[i]) - expected;
    result.statistic += off * off / expected;
    ++result.degreesOfFreedom;
  }
  return result;
}

// The 0.999 quantiles of the chi-square distribution, by degrees of freedom, from the tables.
inline const std::map<int, double> kChiSquareAt999 = {{1, 10.828}, {2, 13.816}, {3, 16.266}, {4, 18.467}, {17, 40.790}};

}  // namespace casesim::testing
