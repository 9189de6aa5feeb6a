#include "items/item_number.h"

#include <algorithm>

namespace casesim {

std::int32_t pack(std::int32_t kind, std::int32_t index) { return kind * kItemNumbersPerKind + index; }

ItemAddress unpack(std::int32_t number) {
  // The first kind whose band's upper end lies above the number, knives when none does.
  const std::int32_t kind = number < 0 ? 0 : std::min(number / kItemNumbersPerKind, kKnivesKindNumber);
  return {kind, number - kind * kItemNumbersPerKind};
}

}  // namespace casesim
