/*
 * Keeps one win counter per item number in the preference store. Adding a win first seeds the
 * counters from older records, which a marker key limits to one time; reading never seeds.
 */
#include "cases/skin_wins.h"

#include <algorithm>
#include <map>
#include <string>

#include "cases/opening_history.h"
#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/preference_store.h"

namespace casesim::wins {

namespace {

bool countable(std::int32_t itemNumber) { return itemNumber >= 0 && itemNumber <= keys::kLastItemNumber; }

// Inventory records per item number; a count above what the store can hold ends at its size.
std::map<std::int32_t, std::int32_t> inventoryWins(const PreferenceStore& store) {
  std::map<std::int32_t, std::int32_t> wins;
  const auto records =
      static_cast<std::int32_t>(std::min<std::size_t>(std::max(store.getInt(keys::itemCount), 0), store.size()));
  std::string key;
  for (std::int32_t n = 1; n <= records; ++n)
    if (const std::optional<std::int32_t> item = store.findInt(keys::itemKey(n, key)); item && countable(*item))
      ++wins[*item];
  return wins;
}

}  // namespace

void countFromBefore(PreferenceStore& store) {
  if (store.hasKey(keys::skinWonCounted)) return;
  std::map<std::int32_t, std::int32_t> wins = inventoryWins(store);
  std::map<std::int32_t, std::int32_t> kept;
  for (const history::Entry& e : history::readLatest(store, keys::kHistoryKept))
    if (countable(e.itemNumber)) ++kept[e.itemNumber];
  // One win can stand in both sources, so they are not summed: 3 records and 5 history entries
  // give 5.
  for (const auto& [item, n] : kept) wins[item] = std::max(wins[item], n);
  std::string key;
  for (const auto& [item, n] : wins) store.setInt(keys::familyKey(keys::kSkinWonPrefix, item, {}, key), n);
  // Written last, so a seeding cut short before it runs again, overwriting counters instead of
  // adding to them.
  store.setInt(keys::skinWonCounted, 1);
}

void add(PreferenceStore& store, std::int32_t itemNumber) {
  // Must run before the caller stores this win's inventory record and history entry, as
  // WeaponRoll::record does; otherwise seeding would include the win and the increment count it
  // twice.
  countFromBefore(store);
  if (!countable(itemNumber)) return;
  std::string key;
  keys::familyKey(keys::kSkinWonPrefix, itemNumber, {}, key);
  store.setInt(key, stored::increment(std::max(store.getInt(key), 0)));
}

std::int32_t count(const PreferenceStore& store, std::int32_t itemNumber) {
  if (!countable(itemNumber)) return 0;
  std::string key;
  return std::max(store.getInt(keys::familyKey(keys::kSkinWonPrefix, itemNumber, {}, key)), 0);
}

}  // namespace casesim::wins
