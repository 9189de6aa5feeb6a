#include "items/inventory_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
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
// size, and replaying the arrivals backwards from the final order is a Josephus elimination. Each
// step of it lands as many open slots away from the last as the rotations between two of the
// group's cards, a few dozen in an inventory, which a walk over the open slots' bits covers in a
// word or two.
//
// On screen, every swap moves the carried card to the swap index, and the carried card is never of
// the sink's value, so sink cards never move. The cards that do move end up in list order in front
// of them.

namespace casesim {

namespace {

using Rank = std::int32_t;
using Index = std::int32_t;

// How many cards of a higher rank than each have arrived, kept by the ranks' digits in base 16: for
// each prefix of higher digits, 16 counters of the arrived cards that share it and have a higher
// digit in the next place. A card reads one counter per digit and adds one to the counters below its
// own digit, four vector additions a digit. With no branch and no chain of dependent loads and
// stores, this runs two to three times faster than a binary indexed tree over the ranks.
class HigherArrivals {
 public:
  explicit HigherArrivals(std::size_t rankCount)
      : levels_(rankCount <= 1 ? 1u : (static_cast<unsigned>(std::bit_width(rankCount - 1)) + 3) / 4) {
    std::size_t rows = 0;
    for (unsigned level = 0; level < levels_; ++level) {
      levelStart_.push_back(rows);
      rows += (rankCount >> (4 * (level + 1))) + 1;
    }
    rows_.resize(rows);
  }

  // The cards of a higher rank that arrived before this one, which then counts as arrived.
  Index arrive(std::size_t rank) {
    Index higher = 0;
    for (unsigned level = 0; level < levels_; ++level) {
      const auto digit = static_cast<std::uint32_t>(rank >> (4 * level)) & 15u;
      Row& row = rows_[levelStart_[level] + (rank >> (4 * (level + 1)))];
      higher += static_cast<Index>(row.lanes[digit / 4][digit % 4]);
      const Lanes digits = {digit, digit, digit, digit};
      for (std::uint32_t quad = 0; quad < 4; ++quad) {
        const Lanes places = {4 * quad, 4 * quad + 1, 4 * quad + 2, 4 * quad + 3};
        // One where the place is below the digit: the difference then wraps round to its top bit.
        row.lanes[quad] += (places - digits) >> 31;
      }
    }
    return higher;
  }

 private:
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  // A cache line: the 16 counters of one prefix.
  struct alignas(64) Row {
    Lanes lanes[4]{};
  };

  unsigned levels_;
  std::vector<std::size_t> levelStart_;
  std::vector<Row> rows_;
};

// The slots of one block that have no card yet: a bit per slot, and how many are open in each word
// of 64. The replay takes each slot a few dozen open slots away from the one it took last, so it
// steps from word to word by their counts from where it stood, or from the nearer end of the block
// when that is closer. Once fewer than half the bits are open they are packed together, so that the
// steps never pass more closed slots than open ones.
class OpenSlots {
 public:
  // Opens slots 0..size-1, reusing the storage of the previous block.
  void reset(std::size_t size) {
    open_ = size;
    opened(size);
    slotOf_.clear();
  }

  // Closes and returns the open slot that has `before` open slots in front of it.
  std::size_t take(std::size_t before) {
    if (before < below_) {
      if (before < below_ - before) {
        word_ = 0;
        below_ = 0;
      }
    } else if (before >= below_ + counts_[word_] && open_ - before < before - below_) {
      word_ = counts_.size() - 1;
      below_ = open_ - counts_[word_];
    }
    while (before < below_) below_ -= counts_[--word_];
    while (before >= below_ + counts_[word_]) below_ += counts_[word_++];
    const unsigned bit = nthSetBit(words_[word_], static_cast<unsigned>(before - below_));
    words_[word_] &= ~(std::uint64_t{1} << bit);
    --counts_[word_];
    --open_;
    const std::size_t index = word_ * wordBits + bit;
    const std::size_t slot = slotOf_.empty() ? index : slotOf_[index];
    if (2 * open_ < counts_.size() * wordBits && counts_.size() > 1) pack();
    return slot;
  }

 private:
  static constexpr std::size_t wordBits = 64;

  // Slots 0..count-1 open, and the walk back at the first word.
  void opened(std::size_t count) {
    const std::size_t wordCount = (count + wordBits - 1) / wordBits;
    words_.assign(wordCount, ~std::uint64_t{0});
    counts_.assign(wordCount, static_cast<std::uint8_t>(wordBits));
    if (count % wordBits != 0) {
      words_.back() = (std::uint64_t{1} << (count % wordBits)) - 1;
      counts_.back() = static_cast<std::uint8_t>(count % wordBits);
    }
    word_ = 0;
    below_ = 0;
  }

  // Renumbers the open slots 0..open_-1 in order.
  void pack() {
    packed_.clear();
    for (std::size_t word = 0; word < words_.size(); ++word) {
      for (std::uint64_t bits = words_[word]; bits != 0; bits &= bits - 1) {
        const std::size_t index = word * wordBits + static_cast<std::size_t>(std::countr_zero(bits));
        packed_.push_back(static_cast<std::uint32_t>(slotOf_.empty() ? index : slotOf_[index]));
      }
    }
    slotOf_.swap(packed_);
    opened(open_);
  }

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
  std::vector<std::uint8_t> counts_;
  // Once packed, the slot each open bit stands for; empty before.
  std::vector<std::uint32_t> slotOf_;
  std::vector<std::uint32_t> packed_;
  std::size_t open_ = 0;
  // The word the last slot was taken from, and how many open slots lie in the words below it.
  std::size_t word_ = 0;
  std::size_t below_ = 0;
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

// Dense ranks, so that the sort is "swap when rank[i] > rank[j]" in both directions: how many cards
// hold each rank, and where the first card of the lowest rank stands.
struct RankCounts {
  std::vector<Index> sizes;
  std::size_t firstOfLowest = 0;
  Rank count() const { return static_cast<Rank>(sizes.size()); }
};

// Ranks kept per list position, for inventories of many distinct values.
struct StoredRanks {
  RankCounts counts;
  std::vector<Rank> ofPosition;
};

StoredRanks ranksBySorting(const std::vector<float>& values, std::uint32_t flip) {
  const std::size_t n = values.size();
  std::vector<std::uint64_t> entries(n);
  for (std::size_t k = 0; k < n; ++k) {
    entries[k] = (std::uint64_t{orderKey(values[k]) ^ flip} << 32) | k;
  }
  radixSortByKey(entries);

  StoredRanks ranks{{}, std::vector<Rank>(n)};
  std::vector<Index>& sizes = ranks.counts.sizes;
  for (std::size_t k = 0; k < n; ++k) {
    if (k == 0 || (entries[k - 1] >> 32) != (entries[k] >> 32)) {
      sizes.push_back(0);
    }
    ++sizes.back();
    ranks.ofPosition[entries[k] & 0xffffffffu] = static_cast<Rank>(sizes.size() - 1);
  }
  // The radix sort is stable, so the lowest key's first entry is its first card.
  ranks.counts.firstOfLowest = entries[0] & 0xffffffffu;
  return ranks;
}

// Open addressing over (key << 32 | id) entries. No value orders with a key of all ones (that is a
// NaN's), so such an entry is empty.
class KeyTable {
 public:
  explicit KeyTable(std::size_t least)
      : entries_(std::bit_ceil(least), kEmpty), shift_(64 - std::countr_zero(entries_.size())) {}

  // The id of `key`, after storing `id` for it when it is new.
  std::uint32_t insert(std::uint32_t key, std::uint32_t id) {
    std::size_t slot = home(key);
    while (entries_[slot] >> 32 != key) {
      if (entries_[slot] == kEmpty) {
        entries_[slot] = std::uint64_t{key} << 32 | id;
        return id;
      }
      slot = (slot + 1) & (entries_.size() - 1);
    }
    return static_cast<std::uint32_t>(entries_[slot]);
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  std::size_t home(std::uint32_t key) const { return (key * 0x9E3779B97F4A7C15u) >> shift_; }

  std::vector<std::uint64_t> entries_;
  int shift_;
};

// An inventory holds a few hundred distinct prices however many cards it has. Their ranks come from a
// table of the distinct keys, filled in one pass over the cards, instead of from sorting every card.
// The pass keeps each card's key as the order in which it met the keys, two bytes a card, which the
// group pass reads back through a table of their ranks small enough to stay in the first-level cache.
class RankTable {
 public:
  // Nothing when the cards hold more distinct keys than the table is for.
  static std::optional<RankTable> count(const std::vector<float>& values, std::uint32_t flip) {
    constexpr std::size_t kMostKeys = 4096;
    const std::size_t mostKeys = std::min(kMostKeys, values.size() / 8);
    KeyTable seen(2 * mostKeys + 2);
    RankTable table;
    // Left unset until the count writes it, so that a count given up early has written little.
    table.keyIdOf_.reset(new std::uint16_t[values.size()]);
    std::vector<std::uint32_t> keyOfId;
    std::vector<Index> sizeOfId;
    std::uint32_t lowestKey = ~std::uint32_t{0};
    std::size_t firstOfLowest = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::uint32_t key = orderKey(values[k]) ^ flip;
      const std::uint32_t id = seen.insert(key, static_cast<std::uint32_t>(keyOfId.size()));
      if (id == keyOfId.size()) {
        if (keyOfId.size() == mostKeys) return std::nullopt;
        keyOfId.push_back(key);
        sizeOfId.push_back(0);
        if (key < lowestKey) {
          lowestKey = key;
          firstOfLowest = k;
        }
      }
      ++sizeOfId[id];
      table.keyIdOf_[k] = static_cast<std::uint16_t>(id);
    }
    std::vector<std::uint32_t> idsByKey(keyOfId.size());
    std::iota(idsByKey.begin(), idsByKey.end(), 0);
    std::sort(idsByKey.begin(), idsByKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keyOfId[a] < keyOfId[b]; });
    table.counts.firstOfLowest = firstOfLowest;
    table.rankOfKeyId_.resize(idsByKey.size());
    for (std::size_t r = 0; r < idsByKey.size(); ++r) {
      table.rankOfKeyId_[idsByKey[r]] = static_cast<Rank>(r);
      table.counts.sizes.push_back(sizeOfId[idsByKey[r]]);
    }
    return table;
  }

  RankCounts counts;

  Rank at(std::size_t position) const { return rankOfKeyId_[keyIdOf_[position]]; }

 private:
  // Each card's key by the order the keys were first met, two bytes a card, and the rank of each.
  std::unique_ptr<std::uint16_t[]> keyIdOf_;
  std::vector<Rank> rankOfKeyId_;
};

// Each rank's cards in arrival order, laid out block by block from the highest rank down: their ids,
// and how many higher cards arrived before each (the rotations its group has had when it joins).
// Gathered in one sequential pass over the list, each card written whole to its block, so that
// placing a group reads and writes only its own block. The card objects, when carried, go beside.
struct Arrival {
  std::int32_t item;
  std::uint32_t rotations : 31;
  // A group holds one value, but -0 and +0 tie, and each card keeps its own.
  std::uint32_t negativeZero : 1;
};

struct RankBlocks {
  std::vector<Index> start;
  std::vector<float> value;
  // Left unset until the pass writes every entry: clearing them first was one more pass over memory.
  std::unique_ptr<Arrival[]> arrivals;
  std::unique_ptr<GameObject*[]> cardOf;  // in step with the arrivals; none when not carried
  std::size_t total = 0;

  // Blocks run from the highest rank down, so a block ends where the next lower rank's begins.
  Index size(Rank rank) const {
    const auto r = static_cast<std::size_t>(rank);
    return (r == 0 ? static_cast<Index>(total) : start[r - 1]) - start[r];
  }
};

// Pass 0 of the exchange sort runs inside this pass: the card at index 0 swaps with every strictly
// lower card it meets, so such a card's position takes the card carried so far, and position 0 ends
// with the first card of the lowest rank. `rankAt` gives the rank of the card at a list position.
template <class RankAt>
RankBlocks groupByRank(const RankCounts& counts, RankAt rankAt, const SortLists& lists) {
  const std::size_t n = lists.sortedByValue.size();
  const auto rankCount = static_cast<std::size_t>(counts.count());
  const bool carriesCards = !lists.cards.empty();
  RankBlocks blocks{std::vector<Index>(rankCount), std::vector<float>(rankCount),
                    std::unique_ptr<Arrival[]>(new Arrival[n]),
                    std::unique_ptr<GameObject*[]>(carriesCards ? new GameObject*[n] : nullptr), n};
  Index offset = 0;
  for (std::size_t r = rankCount; r-- > 0;) {
    blocks.start[r] = offset;
    offset += counts.sizes[r];
  }
  std::vector<Index> fill = blocks.start;
  // Without ties every group holds one card and no rotation can show.
  const bool hasTies = rankCount < n;
  HigherArrivals arrived(hasTies ? rankCount : 0);
  const auto arrive = [&](std::size_t from, Rank rank) {
    const auto r = static_cast<std::size_t>(rank);
    const float value = lists.sortedByValue[from];
    const Index rotations = hasTies ? arrived.arrive(r) : 0;
    const auto slot = static_cast<std::size_t>(fill[r]++);
    blocks.arrivals[slot] = {lists.itemObjects[from], static_cast<std::uint32_t>(rotations),
                             std::bit_cast<std::uint32_t>(value) == 0x80000000u};
    if (carriesCards) blocks.cardOf[slot] = lists.cards[from];
    blocks.value[r] = value + 0.0f;
  };
  arrive(counts.firstOfLowest, 0);
  std::size_t carried = 0;
  Rank carriedRank = rankAt(0);
  for (std::size_t i = 1; i < n; ++i) {
    const Rank rank = rankAt(i);
    if (rank < carriedRank) {
      arrive(carried, carriedRank);
      carried = i;
      carriedRank = rank;
    } else {
      arrive(i, rank);
    }
  }
  return blocks;
}

// Replays one group's arrivals backwards. The final queue is read from its head; undoing the rotation
// after arrival t moves the head back, and undoing the arrival removes the card just before the head.
// The replay only tells each slot which arrival it takes; the lists are then written in slot order,
// as scattering a million cards' ids and objects over their blocks cost more than the replay itself.
void placeGroup(const RankBlocks& blocks, Rank rank, OpenSlots& remaining, std::vector<Index>& arrivalAt,
                SortLists& sorted) {
  const auto base = static_cast<std::size_t>(blocks.start[static_cast<std::size_t>(rank)]);
  const Index size = blocks.size(rank);
  const Arrival* arrivals = blocks.arrivals.get() + base;
  GameObject* const* cardOf = blocks.cardOf ? blocks.cardOf.get() + base : nullptr;
  std::int32_t* placedItems = sorted.itemObjects.data() + base;
  float* placedValues = sorted.sortedByValue.data() + base;
  GameObject** placedCards = sorted.cards.empty() ? nullptr : sorted.cards.data() + base;
  std::fill_n(placedValues, size, blocks.value[static_cast<std::size_t>(rank)]);
  const auto place = [&](std::size_t slot, Index t) {
    const Arrival& arrival = arrivals[t];
    placedItems[slot] = arrival.item;
    if (arrival.negativeZero) placedValues[slot] = -0.0f;
    if (placedCards) placedCards[slot] = cardOf[t];
  };
  if (size == 1) {
    place(0, 0);
    return;
  }

  // Every higher card arrives after the sink card at position 0, so the rotations a group has had
  // at the end are the number of higher cards, which is where its block starts.
  auto rotationsAfter = static_cast<Index>(base);
  remaining.reset(static_cast<std::size_t>(size));
  arrivalAt.resize(static_cast<std::size_t>(size));
  Index head = 0;
  for (Index t = size; t > 0; --t) {
    const Arrival& arrival = arrivals[t - 1];
    // Few higher cards arrive between two of a group's, so the division is seldom needed.
    const Index between = rotationsAfter - static_cast<Index>(arrival.rotations);
    const Index turn = between < t ? between : between % t;
    rotationsAfter = static_cast<Index>(arrival.rotations);
    // head and turn are both below t.
    const Index newHead = head >= turn ? head - turn : head + t - turn;
    const Index last = newHead == 0 ? t - 1 : newHead - 1;
    arrivalAt[remaining.take(static_cast<std::size_t>(last))] = t - 1;
    head = newHead == 0 ? 0 : newHead - 1;
  }
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(size); ++slot) place(slot, arrivalAt[slot]);
}

// The container after the sort: the moved cards in list order, then the sink cards as they stood.
void showSortResult(const SortLists& lists, Index sinkSize, std::vector<std::int32_t>& display) {
  const std::size_t n = display.size();
  const std::size_t movedCount = n - static_cast<std::size_t>(sinkSize);
  // A bit per card keeps the marks in cache while the display is read in order.
  std::vector<std::uint64_t> isSink((n + 63) / 64, 0);
  for (std::size_t p = movedCount; p < n; ++p) {
    const auto card = static_cast<std::size_t>(lists.itemObjects[p]);
    isSink[card / 64] |= std::uint64_t{1} << (card % 64);
  }
  std::vector<std::int32_t> sink;
  sink.reserve(static_cast<std::size_t>(sinkSize));
  for (std::int32_t card : display) {
    const auto c = static_cast<std::size_t>(card);
    if ((isSink[c / 64] >> (c % 64) & 1u) != 0) sink.push_back(card);
  }
  std::copy_n(lists.itemObjects.begin(), movedCount, display.begin());
  std::copy(sink.begin(), sink.end(), display.begin() + static_cast<std::ptrdiff_t>(movedCount));
}

template <class RankAt>
void sortInGroups(SortLists& lists, std::vector<std::int32_t>& display, const RankCounts& counts, RankAt rankAt) {
  const RankBlocks blocks = groupByRank(counts, rankAt, lists);
  // The blocks hold every card, so the groups are placed straight into the lists.
  OpenSlots remaining;
  std::vector<Index> arrivalAt;
  for (Rank rank = 0; rank < counts.count(); ++rank) {
    placeGroup(blocks, rank, remaining, arrivalAt, lists);
  }
  showSortResult(lists, blocks.size(0), display);
}

}  // namespace

void sortByValue(SortLists& lists, std::vector<std::int32_t>& display, SortDirection direction) {
  if (!lists.cards.empty() && lists.cards.size() != lists.sortedByValue.size())
    throw std::invalid_argument("sortByValue: the cards are not in step with the values");
  if (lists.sortedByValue.size() < 2) {
    return;
  }
  const std::uint32_t flip = direction == SortDirection::LowestFirst ? ~std::uint32_t{0} : 0;
  if (const std::optional<RankTable> table = RankTable::count(lists.sortedByValue, flip)) {
    return sortInGroups(lists, display, table->counts, [&](std::size_t p) { return table->at(p); });
  }
  const StoredRanks ranks = ranksBySorting(lists.sortedByValue, flip);
  sortInGroups(lists, display, ranks.counts, [&](std::size_t p) { return ranks.ofPosition[p]; });
}

void sortByDate(std::vector<std::int32_t>& display, std::size_t n) {
  display.resize(n);
  std::iota(display.begin(), display.end(), 0);
}

}  // namespace casesim
