/*
 * Keeps opening records in numbered store slots that are reused in a circle, beside totals that go
 * on growing. An entry's number is the count before it was added, and its slot is that number
 * modulo keys::kHistoryKept; writers and readers both go through slotOf, so they agree on where an
 * entry lies. The paid and free histories share writeCommon and latestNumbers but have their own
 * count and key prefix. The store holds all the state, and values read from it are clamped where a
 * negative would spoil a sum or an index.
 */
#include "cases/opening_history.h"

#include <algorithm>
#include <string>

#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/preference_store.h"

namespace casesim::history {

namespace {

using namespace keys::history;

// Needs n >= 0, since the remainder of a negative number is negative and would name a slot outside
// the ring. countOf and latestNumbers keep to that.
std::int32_t slotOf(std::int32_t n) { return n % keys::kHistoryKept; }

// A stored count read back: a tampered negative one counts as none.
std::int32_t countOf(const PreferenceStore& store, std::string_view key) { return std::max(store.getInt(key), 0); }

void incrementKey(PreferenceStore& store, std::string_view key) {
  store.setInt(key, stored::increment(countOf(store, key)));
}

// A negative stored sum restarts from zero: -5 with an amount of 2 becomes 2, not -3.
void addToKey(PreferenceStore& store, std::string_view key, float amount) {
  store.setFloat(key, stored::add(std::max(stored::finiteFloat(store, key), 0.0f), amount));
}

// Writes what both histories keep of an opening into the slot after the newest, under the
// family `prefix`, and counts it in `countKey`; the slot is given back for the rest.
std::int32_t writeCommon(PreferenceStore& store, std::string_view countKey, std::string_view prefix,
                         std::int32_t caseIndex, std::int32_t itemNumber, std::int32_t tier, std::string& key) {
  // Read once, before any write, because both the slot and the new count follow from it. A count
  // of 7 fills slot 7 (in a ring larger than that) and leaves 8, so the next read starts from
  // entry 7.
  const std::int32_t n = countOf(store, countKey);
  const std::int32_t s = slotOf(n);
  store.setInt(keys::familyKey(prefix, s, kCase, key), caseIndex);
  store.setInt(keys::familyKey(prefix, s, kItem, key), itemNumber);
  store.setInt(keys::familyKey(prefix, s, kTier, key), tier);
  store.setInt(countKey, stored::increment(n));
  return s;
}

// The n of the newest kept entries, newest first.
std::vector<std::int32_t> latestNumbers(std::int32_t count, std::int32_t limit) {
  std::vector<std::int32_t> numbers;
  // The smallest of the three bounds wins, and a negative limit gives an empty list. Because kept
  // never exceeds count, count - i stays at zero or above. With a ring of 500, a count of 502 and
  // a limit of 3, the numbers are 501, 500 and 499, in slots 1, 0 and 499.
  const std::int32_t kept = std::min({count, keys::kHistoryKept, std::max(limit, 0)});
  numbers.reserve(static_cast<std::size_t>(kept));
  for (std::int32_t i = 1; i <= kept; ++i) numbers.push_back(count - i);
  return numbers;
}

}  // namespace

void append(PreferenceStore& store, const Entry& entry) {
  std::string key;
  const std::int32_t s =
      writeCommon(store, keys::historyCount, kPrefix, entry.caseIndex, entry.itemNumber, entry.tier, key);
  store.setFloat(keys::familyKey(kPrefix, s, kValue, key), entry.value);
  store.setFloat(keys::familyKey(kPrefix, s, kKp, key), entry.kp);

  // An entry with a case or tier out of range still takes a ring slot and counts in the value and
  // KP sums; only its own per-case or per-tier counter is skipped, so no key is written that
  // readTotals would not read.
  if (entry.caseIndex >= 0 && entry.caseIndex < kMaxCaseCount)
    incrementKey(store, keys::familyKey(kOpenedPrefix, entry.caseIndex, {}, key));
  if (entry.tier >= 1 && entry.tier <= kTierCount)
    incrementKey(store, keys::familyKey(kTierPrefix, entry.tier, {}, key));
  addToKey(store, keys::historyValueWon, entry.value);
  addToKey(store, keys::historyKpSpent, entry.kp);
  // The missing key lets the first opening become the best drop even at value 0. The strict
  // comparison keeps the earlier drop when a later one ties with it.
  if (!store.hasKey(keys::historyBestItem) || entry.value > stored::finiteFloat(store, keys::historyBestValue)) {
    store.setInt(keys::historyBestItem, entry.itemNumber);
    store.setFloat(keys::historyBestValue, entry.value);
  }
}

Totals readTotals(const PreferenceStore& store) {
  Totals totals;
  totals.count = countOf(store, keys::historyCount);
  std::string key;
  for (std::int32_t c = 0; c < kMaxCaseCount; ++c)
    totals.openings.openingsByCase[static_cast<std::size_t>(c)] =
        countOf(store, keys::familyKey(kOpenedPrefix, c, {}, key));
  // Tier keys count from 1 and the array from 0, so the counter of tier 3 lands in tiersWon[2].
  for (std::int32_t t = 1; t <= kTierCount; ++t)
    totals.openings.tiersWon[static_cast<std::size_t>(t - 1)] =
        countOf(store, keys::familyKey(kTierPrefix, t, {}, key));
  totals.openings.valueWon = std::max(stored::finiteFloat(store, keys::historyValueWon), 0.0f);
  totals.openings.kpSpent = std::max(stored::finiteFloat(store, keys::historyKpSpent), 0.0f);
  // The item key alone decides whether there is a best drop; append writes it together with the
  // value.
  if (const std::optional<std::int32_t> best = store.findInt(keys::historyBestItem))
    totals.best = BestDrop{*best, std::max(stored::finiteFloat(store, keys::historyBestValue), 0.0f)};
  return totals;
}

// Case, item and tier come back as stored, so a caller must check their range before using them as
// an index. Only the value and KP are raised to zero.
std::vector<Entry> readLatest(const PreferenceStore& store, std::int32_t limit) {
  std::vector<Entry> entries;
  std::string key;
  for (const std::int32_t n : latestNumbers(countOf(store, keys::historyCount), limit)) {
    const std::int32_t s = slotOf(n);
    Entry e;
    e.caseIndex = store.getInt(keys::familyKey(kPrefix, s, kCase, key));
    e.itemNumber = store.getInt(keys::familyKey(kPrefix, s, kItem, key));
    e.tier = store.getInt(keys::familyKey(kPrefix, s, kTier, key));
    e.value = std::max(stored::finiteFloat(store, keys::familyKey(kPrefix, s, kValue, key)), 0.0f);
    e.kp = std::max(stored::finiteFloat(store, keys::familyKey(kPrefix, s, kKp, key)), 0.0f);
    entries.push_back(e);
  }
  return entries;
}

// Adds to no running totals: the free history has just its ring and its count.
void appendFree(PreferenceStore& store, const FreeEntry& entry) {
  std::string key;
  writeCommon(store, keys::freeHistoryCount, kFreePrefix, entry.caseIndex, entry.itemNumber, entry.tier, key);
}

std::int32_t freeCount(const PreferenceStore& store) { return countOf(store, keys::freeHistoryCount); }

std::vector<FreeEntry> readLatestFree(const PreferenceStore& store, std::int32_t limit) {
  std::vector<FreeEntry> entries;
  std::string key;
  for (const std::int32_t n : latestNumbers(freeCount(store), limit)) {
    const std::int32_t s = slotOf(n);
    // A braced list is evaluated left to right, so each value is read before `key` is handed to
    // the next familyKey call.
    entries.push_back({store.getInt(keys::familyKey(kFreePrefix, s, kCase, key)),
                       store.getInt(keys::familyKey(kFreePrefix, s, kItem, key)),
                       store.getInt(keys::familyKey(kFreePrefix, s, kTier, key))});
  }
  return entries;
}

}  // namespace casesim::history
