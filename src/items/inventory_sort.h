#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace casesim {

// The two value-sort buttons: highest value first, or lowest value first.
enum class SortDirection { HighestFirst, LowestFirst };

class GameObject;

// The sorting component's own lists. Cards are ids 0..n-1 in date order; itemObjects holds them in the
// order of the last value sort and sortedByValue holds their values in step, position by position.
// `cards`, when not empty, holds the card objects in step as well and moves with them, so that the
// caller has them in the new order without looking each one up.
struct SortLists {
  std::vector<std::int32_t> itemObjects;
  std::vector<float> sortedByValue;
  std::vector<GameObject*> cards;
};

// The inventory's first sort has always worked as an exchange sort over every ordered pair that moves a
// card in the container at each swap. Players see its tie order, so these functions reproduce its result
// exactly (both lists and the container order) without its quadratic cost.
//
// display[p] is the id of the card shown at position p; it must hold the same ids as lists.itemObjects.
// Afterwards it begins with the list's cards up to the first of the last value's, in list order; the
// cards of the last value follow in the order they stood. Values must not be NaN. Ranking the values
// is O(n log n); placing a card walks as many open slots as the rotations its group had since its
// previous card, at most half the group, which in an inventory of a few hundred prices is a word
// or two of 64 slots.
void sortByValue(SortLists& lists, std::vector<std::int32_t>& display, SortDirection direction);

// Shows the n cards in date order again. The lists keep the order of the last value sort.
void sortByDate(std::vector<std::int32_t>& display, std::size_t n);

}  // namespace casesim
