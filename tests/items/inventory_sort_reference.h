#pragma once

// The sorting steps exactly as the inventory scene first ran them: every ordered pair compared, one
// container move per swap. Quadratic, kept only to check the fast sort against.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "items/inventory_sort.h"

namespace casesim::reference {

// The container's children, with each card's position kept at hand so a move costs only the cards it
// shifts.
class Container {
 public:
  explicit Container(std::vector<std::int32_t>& display) : display_(display), positions_(display.size()) {
    renumber(0, display.size());
  }

  std::size_t positionOf(std::int32_t card) const { return positions_[static_cast<std::size_t>(card)]; }

  // Takes the card out of the sequence and inserts it at `position`; the cards between shift by one.
  void move(std::int32_t card, std::size_t position) {
    const std::size_t from = positionOf(card);
    const auto begin = display_.begin();
    const auto at = [&](std::size_t p) { return begin + static_cast<std::ptrdiff_t>(p); };
    if (from < position) {
      std::rotate(at(from), at(from + 1), at(position + 1));
      renumber(from, position + 1);
    } else if (position < from) {
      std::rotate(at(position), at(from), at(from + 1));
      renumber(position, from + 1);
    }
  }

 private:
  void renumber(std::size_t first, std::size_t last) {
    for (std::size_t p = first; p < last; ++p) {
      positions_[static_cast<std::size_t>(display_[p])] = p;
    }
  }

  std::vector<std::int32_t>& display_;
  std::vector<std::size_t> positions_;
};

inline void sortByValue(SortLists& lists, std::vector<std::int32_t>& display, SortDirection direction) {
  Container container(display);
  auto& values = lists.sortedByValue;
  auto& cards = lists.itemObjects;
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      const bool swaps = direction == SortDirection::HighestFirst ? values[i] > values[j] : values[i] < values[j];
      if (swaps) {
        std::swap(values[i], values[j]);
        container.move(cards[i], j);
        std::swap(cards[i], cards[j]);
      }
    }
  }
}

// The date list holds the cards 0..n-1 in order.
inline void sortByDate(std::vector<std::int32_t>& display, std::size_t n) {
  Container container(display);
  for (std::size_t k = 0; k < n; ++k) {
    const auto card = static_cast<std::int32_t>(k);
    if (container.positionOf(card) != k) {
      container.move(card, k);
    }
  }
}

}  // namespace casesim::reference
