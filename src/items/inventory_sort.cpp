#include "items/inventory_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <optional>
#include <utility>

// How the exchange sort behaves, and why the shortcut below gives the same result.
//
// Write the sort as "swap when rank[i] > rank[j]", where a card's rank orders values the way the
// sort places them (rank 0, the sink, is the value that ends last). Pass 0 carries a running minimum
// through the list. From then on the list prefix 0..i-1 is sorted, grouped by equal rank, with the
// sink group at its end, and pass i only swaps at the first index of each group below the carried
// card: the card joins the end of its own group, and every group below it moves its first card to
// its end. Positions after i are never touched by pass i.
//
// So each group is a queue that receives its cards in list order and is rotated by one whenever a
// higher card arrives. The rotations between two arrivals collapse to one rotation modulo the group
// size, and replaying the arrivals backwards from the final order is a Josephus elimination, which
// an order-statistics tree answers in O(log n) per card.
//
// On screen, every swap moves the carried card to the swap index, and the carried card is never of
// the sink's value, so sink cards never move. The cards that do move end up in list order in front
// of them.

namespace casesim {

namespace {

using Rank = std::int32_t;
using Index = std::int32_t;

// Binary indexed tree of counts over 0..size-1.
class CountTree {
 public:
  explicit CountTree(std::size_t size) : tree_(size + 1, 0) {}

  void add(std::size_t index) {
    for (std::size_t node = index + 1; node < tree_.size(); node += lowestBit(node)) {
      ++tree_[node];
    }
  }

  // How many counted entries have an index up to and including `index`.
  Index countUpTo(std::size_t index) const {
    Index total = 0;
    for (std::size_t node = index + 1; node > 0; node -= lowestBit(node)) {
      total += tree_[node];
    }
    return total;
  }

  static std::size_t lowestBit(std::size_t node) { return node & (~node + 1); }

 private:
  std::vector<Index> tree_;
};

// The slots of one block that have no card yet. A bit per slot keeps the search in cache; a count
// tree over the 64-slot words finds the right word.
class OpenSlots {
 public:
  // Opens slots 0..size-1, reusing the storage of the previous block. The words run to a power of
  // two, the ones past the end with no open slot, so that the descent needs no bounds check.
  void reset(std::size_t size) {
    const std::size_t wordCount = std::bit_ceil((size + wordBits - 1) / wordBits);
    words_.assign(wordCount, 0);
    std::fill_n(words_.begin(), size / wordBits, ~std::uint64_t{0});
    if (size % wordBits != 0) {
      words_[size / wordBits] = (std::uint64_t{1} << (size % wordBits)) - 1;
    }
    tree_.assign(wordCount + 1, 0);
    for (std::size_t node = 1; node <= wordCount; ++node) {
      tree_[node] += static_cast<Index>(std::popcount(words_[node - 1]));
      const std::size_t parent = node + CountTree::lowestBit(node);
      if (parent <= wordCount) {
        tree_[parent] += tree_[node];
      }
    }
  }

  // Closes and returns the open slot that has `before` open slots in front of it. The tree nodes
  // the descent does not step over are exactly those that count the slot, so they lose it on the way.
  std::size_t takeNth(Index before) {
    std::size_t node = 0;
    for (std::size_t step = words_.size(); step > 0; step >>= 1) {
      if (tree_[node + step] <= before) {
        node += step;
        before -= tree_[node];
      } else {
        --tree_[node + step];
      }
    }
    std::uint64_t& word = words_[node];
    const unsigned bit = nthSetBit(word, static_cast<unsigned>(before));
    word &= ~(std::uint64_t{1} << bit);
    return node * wordBits + bit;
  }

 private:
  static constexpr std::size_t wordBits = 64;

  // The position of the set bit with `before` set bits below it, without branches: which byte holds
  // it comes from all eight bytes' running counts at once, the bit within that byte from a table.
  // Data-dependent loops here mispredicted on nearly every placed card.
  static constexpr std::array<std::array<std::uint8_t, 8>, 256> kSelectInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> select{};
    for (unsigned byte = 0; byte < select.size(); ++byte) {
      unsigned found = 0;
      for (unsigned bit = 0; bit < 8; ++bit)
        if ((byte >> bit & 1u) != 0) select[byte][found++] = static_cast<std::uint8_t>(bit);
    }
    return select;
  }();

  static unsigned nthSetBit(std::uint64_t word, unsigned before) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555u);
    counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
    counts = (counts + (counts >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    // Byte i: the set bits in bytes 0..i; never above 64, so the subtraction borrows across no byte.
    const std::uint64_t running = counts * kOnes;
    const std::uint64_t notPast = ((std::uint64_t{before} * kOnes | kHighs) - running) & kHighs;
    const auto byte = static_cast<unsigned>(((notPast >> 7) * kOnes) >> 56);
    const auto below = static_cast<unsigned>(((running << 8) >> (8 * byte)) & 0xffu);
    return 8 * byte + kSelectInByte[(word >> (8 * byte)) & 0xffu][before - below];
  }

  std::vector<std::uint64_t> words_;
  std::vector<Index> tree_;
};

// Orders floats as unsigned integers; -0 joins +0, as the comparisons see them equal.
std::uint32_t orderKey(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value + 0.0f);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts (key << 32 | position) entries by key with a stable radix sort: three passes of 11, 11 and
// 10 bits, whose 2,048 counters stay in the first-level cache, instead of four of a byte.
void radixSortByKey(std::vector<std::uint64_t>& entries) {
  constexpr unsigned digitBits = 11;
  constexpr std::size_t bucketCount = std::size_t{1} << digitBits;
  std::vector<std::uint64_t> scratch(entries.size());
  std::vector<std::size_t> offsets(bucketCount);
  for (unsigned shift = 32; shift < 64; shift += digitBits) {
    std::fill(offsets.begin(), offsets.end(), 0);
    for (std::uint64_t entry : entries) {
      ++offsets[(entry >> shift) & (bucketCount - 1)];
    }
    std::exclusive_scan(offsets.begin(), offsets.end(), offsets.begin(), std::size_t{0});
    for (std::uint64_t entry : entries) {
      scratch[offsets[(entry >> shift) & (bucketCount - 1)]++] = entry;
    }
    entries.swap(scratch);
  }
}

// Dense ranks per list position, so that the sort is "swap when rank[i] > rank[j]" in both
// directions, and how many cards hold each rank.
struct SortRanks {
  std::vector<Rank> ofPosition;
  std::vector<Index> sizes;
  Rank count() const { return static_cast<Rank>(sizes.size()); }
};

SortRanks ranksBySorting(const std::vector<float>& values, std::uint32_t flip) {
  const std::size_t n = values.size();
  std::vector<std::uint64_t> entries(n);
  for (std::size_t k = 0; k < n; ++k) {
    entries[k] = (std::uint64_t{orderKey(values[k]) ^ flip} << 32) | k;
  }
  radixSortByKey(entries);

  SortRanks ranks{std::vector<Rank>(n), {}};
  for (std::size_t k = 0; k < n; ++k) {
    if (k == 0 || (entries[k - 1] >> 32) != (entries[k] >> 32)) {
      ranks.sizes.push_back(0);
    }
    ++ranks.sizes.back();
    ranks.ofPosition[entries[k] & 0xffffffffu] = ranks.count() - 1;
  }
  return ranks;
}

// An inventory holds a few hundred distinct prices however many cards it has. Their ranks come from a
// table of the distinct keys, filled in one pass over the cards, instead of from sorting every card;
// nothing when the cards hold more distinct keys than the table is for.
std::optional<SortRanks> ranksOfFewKeys(const std::vector<float>& values, std::uint32_t flip) {
  constexpr std::size_t kMostKeys = 4096;
  const std::size_t mostKeys = std::min(kMostKeys, values.size() / 8);
  const std::size_t capacity = std::bit_ceil(2 * mostKeys + 2);
  const int shift = 32 - std::countr_zero(capacity);
  std::vector<std::uint32_t> tableKeys(capacity);
  std::vector<Rank> tableIds(capacity, -1);
  std::vector<std::uint32_t> keyOfId;
  SortRanks ranks{std::vector<Rank>(values.size()), {}};
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::uint32_t key = orderKey(values[k]) ^ flip;
    std::size_t slot = (key * 0x9E3779B1u) >> shift;
    while (tableIds[slot] >= 0 && tableKeys[slot] != key) slot = (slot + 1) & (capacity - 1);
    if (tableIds[slot] < 0) {
      if (keyOfId.size() == mostKeys) return std::nullopt;
      tableKeys[slot] = key;
      tableIds[slot] = static_cast<Rank>(keyOfId.size());
      keyOfId.push_back(key);
      ranks.sizes.push_back(0);
    }
    ranks.ofPosition[k] = tableIds[slot];
    ++ranks.sizes[static_cast<std::size_t>(tableIds[slot])];
  }
  std::vector<Rank> idsByKey(keyOfId.size());
  std::iota(idsByKey.begin(), idsByKey.end(), 0);
  std::sort(idsByKey.begin(), idsByKey.end(), [&](Rank a, Rank b) {
    return keyOfId[static_cast<std::size_t>(a)] < keyOfId[static_cast<std::size_t>(b)];
  });
  std::vector<Rank> rankOfId(idsByKey.size());
  std::vector<Index> sizes(idsByKey.size());
  for (std::size_t r = 0; r < idsByKey.size(); ++r) {
    const auto id = static_cast<std::size_t>(idsByKey[r]);
    rankOfId[id] = static_cast<Rank>(r);
    sizes[r] = ranks.sizes[id];
  }
  for (Rank& rank : ranks.ofPosition) rank = rankOfId[static_cast<std::size_t>(rank)];
  ranks.sizes = std::move(sizes);
  return ranks;
}

SortRanks sortRanks(const std::vector<float>& values, SortDirection direction) {
  const std::uint32_t flip = direction == SortDirection::LowestFirst ? ~std::uint32_t{0} : 0;
  if (std::optional<SortRanks> few = ranksOfFewKeys(values, flip)) return std::move(*few);
  return ranksBySorting(values, flip);
}

// Pass 0 as it stands: the card at index 0 swaps with every strictly lower card it meets.
void runFirstPass(std::vector<Rank>& ranks, std::vector<Index>& tokens) {
  for (std::size_t j = 1; j < ranks.size(); ++j) {
    if (ranks[j] < ranks[0]) {
      std::swap(ranks[0], ranks[j]);
      std::swap(tokens[0], tokens[j]);
    }
  }
}

// Each rank's cards in arrival order, laid out block by block from the highest rank down: their
// ids and values, and how many higher cards arrived before each (the rotations its group has had
// when it joins). Gathered in one sequential pass over the list, each card written whole to its
// block, so that placing a group reads and writes only its own block.
struct Arrival {
  std::int32_t item;
  float value;
  Index rotations;
};

struct RankBlocks {
  std::vector<Index> start;
  std::vector<Arrival> arrivals;

  // Blocks run from the highest rank down, so a block ends where the next lower rank's begins.
  Index size(Rank rank) const {
    const auto r = static_cast<std::size_t>(rank);
    return (r == 0 ? static_cast<Index>(arrivals.size()) : start[r - 1]) - start[r];
  }
};

RankBlocks groupByRank(const SortRanks& ranks, const std::vector<Index>& tokens, const SortLists& lists) {
  const std::size_t n = tokens.size();
  const auto rankCount = static_cast<std::size_t>(ranks.count());
  RankBlocks blocks{std::vector<Index>(rankCount), std::vector<Arrival>(n)};
  Index offset = 0;
  for (std::size_t r = rankCount; r-- > 0;) {
    blocks.start[r] = offset;
    offset += ranks.sizes[r];
  }
  std::vector<Index> fill = blocks.start;
  // Without ties every group holds one card and no rotation can show.
  const bool hasTies = rankCount < n;
  CountTree arrived(hasTies ? rankCount : 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto rank = static_cast<std::size_t>(ranks.ofPosition[i]);
    const auto from = static_cast<std::size_t>(tokens[i]);
    Arrival& arrival = blocks.arrivals[static_cast<std::size_t>(fill[rank]++)];
    arrival = {lists.itemObjects[from], lists.sortedByValue[from], 0};
    if (hasTies) {
      arrival.rotations = static_cast<Index>(i) - arrived.countUpTo(rank);
      arrived.add(rank);
    }
  }
  return blocks;
}

// Replays one group's arrivals backwards. The final queue is read from its head; undoing the rotation
// after arrival t moves the head back, and undoing the arrival removes the card just before the head.
void placeGroup(const RankBlocks& blocks, Rank rank, OpenSlots& remaining, SortLists& sorted) {
  const auto base = static_cast<std::size_t>(blocks.start[static_cast<std::size_t>(rank)]);
  const Index size = blocks.size(rank);
  const Arrival* arrivals = blocks.arrivals.data() + base;
  std::int32_t* placedItems = sorted.itemObjects.data() + base;
  float* placedValues = sorted.sortedByValue.data() + base;
  if (size == 1) {
    placedItems[0] = arrivals[0].item;
    placedValues[0] = arrivals[0].value;
    return;
  }

  // Every higher card arrives after the sink card at position 0, so the rotations a group has had
  // at the end are the number of higher cards, which is where its block starts.
  auto rotationsAfter = static_cast<Index>(base);
  remaining.reset(static_cast<std::size_t>(size));
  Index head = 0;
  for (Index t = size; t > 0; --t) {
    const Arrival& arrival = arrivals[t - 1];
    // Few higher cards arrive between two of a group's, so the division is seldom needed.
    const Index between = rotationsAfter - arrival.rotations;
    const Index turn = between < t ? between : between % t;
    rotationsAfter = arrival.rotations;
    // head and turn are both below t.
    const Index newHead = head >= turn ? head - turn : head + t - turn;
    const Index last = newHead == 0 ? t - 1 : newHead - 1;
    const std::size_t slot = remaining.takeNth(last);
    placedItems[slot] = arrival.item;
    placedValues[slot] = arrival.value;
    head = newHead == 0 ? 0 : newHead - 1;
  }
}

// The container after the sort: the moved cards in list order, then the sink cards as they stood.
void showSortResult(const SortLists& lists, Index sinkSize, std::vector<std::int32_t>& display) {
  const std::size_t n = display.size();
  const std::size_t movedCount = n - static_cast<std::size_t>(sinkSize);
  std::vector<char> isSink(n, 0);
  for (std::size_t p = movedCount; p < n; ++p) {
    isSink[static_cast<std::size_t>(lists.itemObjects[p])] = 1;
  }
  std::vector<std::int32_t> shown(lists.itemObjects.begin(),
                                  lists.itemObjects.begin() + static_cast<std::ptrdiff_t>(movedCount));
  shown.reserve(n);
  for (std::int32_t card : display) {
    if (isSink[static_cast<std::size_t>(card)] != 0) {
      shown.push_back(card);
    }
  }
  display = std::move(shown);
}

}  // namespace

void sortByValue(SortLists& lists, std::vector<std::int32_t>& display, SortDirection direction) {
  const std::size_t n = lists.sortedByValue.size();
  if (n < 2) {
    return;
  }
  SortRanks ranks = sortRanks(lists.sortedByValue, direction);
  std::vector<Index> tokens(n);
  std::iota(tokens.begin(), tokens.end(), 0);
  runFirstPass(ranks.ofPosition, tokens);

  RankBlocks blocks = groupByRank(ranks, tokens, lists);
  // The blocks hold every card, so the groups are placed straight into the lists.
  OpenSlots remaining;
  for (Rank rank = 0; rank < ranks.count(); ++rank) {
    placeGroup(blocks, rank, remaining, lists);
  }
  showSortResult(lists, blocks.size(0), display);
}

void sortByDate(std::vector<std::int32_t>& display, std::size_t n) {
  display.resize(n);
  std::iota(display.begin(), display.end(), 0);
}

}  // namespace casesim
