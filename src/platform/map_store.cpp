/*
 * Holds a key-value store in memory and tracks which keys have changed until a commit persists
 * them. A numbered key goes into a cell of its family's arrays when the number is within reach;
 * other keys become entries, found through a hash index. Reads and writes first turn a key into a
 * Spot, then work on that Spot, and a write that changes something queues it for the next commit.
 * Bulk loading has its own path: rows are appended without look-ups, and finishLoading() must run
 * before they can be read.
 */
#include "platform/map_store.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

namespace casesim {
namespace {

// memcpy rather than std::bit_cast, which the web build's standard library lacks.
std::uint32_t bitsOf(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float floatOf(std::uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t bitsOf(const PrefValue& value) {
  // An int's cast to unsigned and back in valueOf() keeps every bit, so negative values survive
  // the trip through a family's array.
  return value.type == PrefValue::Type::Int ? static_cast<std::uint32_t>(value.i) : bitsOf(value.f);
}

PrefValue valueOf(PrefValue::Type type, std::uint32_t bits) {
  return type == PrefValue::Type::Int ? PrefValue::ofInt(static_cast<std::int32_t>(bits))
                                      : PrefValue::ofFloat(floatOf(bits));
}

// Bitwise, so that rewriting a NaN or the same float every frame is not mistaken for a change.
bool sameValue(const PrefValue& a, const PrefValue& b) { return a.type == b.type && bitsOf(a) == bitsOf(b); }

std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// The shifts clear the low half, leaving it free for the position. Where size_t has 32 bits the
// tag is 0 for every key, and look-ups rely on the full comparison with the entry alone.
std::uint64_t tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash) >> 32 << 32; }
std::size_t positionIn(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xffffffffu) - 1; }
// Storing position + 1 keeps an occupied slot from ever being 0, the mark of an empty one:
// position 0 with tag 0 gives 1. Positions must therefore stay below 2^32 - 1.
std::uint64_t slotFor(std::size_t hash, std::size_t position) { return tagOf(hash) | (position + 1); }

// A cell whose state is 0 is absent, which is why growing the arrays with zeros adds no keys.
constexpr std::uint8_t kPresent = 1;
constexpr std::uint8_t kFloat = 2;
constexpr std::uint8_t kChanged = 4;
// Nine digits always fit in 32 bits.
constexpr std::size_t kMaxDigits = 9;
// The largest number of kMaxDigits digits; the two must change together, or keys built from a
// number and keys parsed from text would be held in different places.
constexpr std::int64_t kMaxNumber = 999'999'999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct NumberedKey {
  std::string_view prefix;
  std::uint32_t n;
  std::string_view suffix;
};

// <prefix><n><suffix> as the header describes it; anything else is an ordinary key.
std::optional<NumberedKey> parseNumbered(std::string_view key) {
  std::size_t first = 0;
  while (first < key.size() && !isDigit(key[first])) ++first;
  // There must be a digit, and a letter right before it: "item12" passes, while "12", "item" and
  // "item_12" stay ordinary keys.
  if (first == 0 || first == key.size() || !isLetter(key[first - 1])) return std::nullopt;
  std::size_t end = first;
  // A long run of digits wraps around here, which is well defined for unsigned numbers; the length
  // check below then discards the result.
  std::uint32_t n = 0;
  while (end < key.size() && isDigit(key[end])) n = n * 10 + static_cast<std::uint32_t>(key[end++] - '0');
  const std::size_t digits = end - first;
  // "item0" is accepted but "item007" is not: its text could not be rebuilt from the number 7, and
  // it would collide with "item7".
  if (digits > kMaxDigits || (digits > 1 && key[first] == '0')) return std::nullopt;
  const std::string_view suffix = key.substr(end);
  // Only one run of digits is allowed, so "a1b2" is an ordinary key and each numbered key splits
  // in just one way.
  if (std::any_of(suffix.begin(), suffix.end(), isDigit)) return std::nullopt;
  return NumberedKey{key.substr(0, first), n, suffix};
}

// Whether prefix + n + suffix is a numbered key for every n.
bool isNumberedShape(std::string_view prefix, std::string_view suffix) {
  return !prefix.empty() && isLetter(prefix.back()) && std::none_of(prefix.begin(), prefix.end(), isDigit) &&
         std::none_of(suffix.begin(), suffix.end(), isDigit);
}

// prefix + n + suffix, appended to `out`.
void appendKeyText(std::string& out, std::string_view prefix, std::int64_t n, std::string_view suffix) {
  // The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(prefix).append(digits, end).append(suffix);
}

// Must agree with what to_chars writes, since writtenKeys() cuts its buffer by this length: 0
// gives 1, 305 gives 3.
std::size_t digitCount(std::uint32_t n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// The bounds check comes first, so any n may be asked about; valueAt() has no such check and needs
// a cell that is held.
bool MapStore::Family::holds(std::uint32_t n) const { return n < state.size() && (state[n] & kPresent) != 0; }

PrefValue MapStore::Family::valueAt(std::uint32_t n) const {
  return valueOf((state[n] & kFloat) != 0 ? PrefValue::Type::Float : PrefValue::Type::Int, bits[n]);
}

bool MapStore::Family::reaches(std::uint32_t n, std::size_t extra) const {
  // An empty family takes numbers up to 4095; with 100 keys present the limit rises to 4295. This
  // ties the arrays' size to the number of keys, not to the largest number seen.
  return n < 2 * (present + extra) + kFamilyMargin;
}

bool MapStore::Family::put(std::uint32_t n, PrefValue value) {
  if (n >= state.size()) {
    state.resize(std::size_t{n} + 1, 0);
    bits.resize(std::size_t{n} + 1, 0);
  }
  const bool added = (state[n] & kPresent) == 0;
  // The changed mark survives an overwrite; if it were lost, markChanged() would queue the same
  // key a second time before the commit.
  const std::uint8_t changed = state[n] & kChanged;
  state[n] = static_cast<std::uint8_t>(kPresent | changed | (value.type == PrefValue::Type::Float ? kFloat : 0));
  bits[n] = bitsOf(value);
  if (added) ++present;
  return added;
}

void MapStore::Family::appendKey(std::uint32_t n, std::string& out) const { appendKeyText(out, prefix, n, suffix); }

MapStore::Entry* MapStore::lookup(std::string_view key, std::size_t hash) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  const std::uint64_t tag = tagOf(hash);
  // The mask works because the index size is a power of two, and the probe ends because at least
  // half the slots are kept empty.
  for (std::size_t i = hash & mask; index_[i] != 0; i = (i + 1) & mask) {
    if ((index_[i] & ~std::uint64_t{0xffffffffu}) != tag) continue;
    const Entry& e = entries_[positionIn(index_[i])];
    // Equal tags do not prove equal keys, so the full hash and then the text decide.
    if (e.hash == hash && e.first == key) return const_cast<Entry*>(&e);
  }
  return nullptr;
}

bool MapStore::rebuildIndex(std::size_t capacity) {
  // A power of two at least twice the capacity: 100 entries get 256 slots, and an empty store
  // still gets 16.
  std::size_t size = 16;
  while (size < capacity * 2) size *= 2;
  index_.assign(size, 0);
  const std::size_t mask = size - 1;
  constexpr std::size_t kAhead = 16;
  for (std::size_t pos = 0; pos < entries_.size(); ++pos) {
    // The slots wanted a few entries on are fetched while this one is placed.
    if (pos + kAhead < entries_.size()) __builtin_prefetch(&index_[entries_[pos + kAhead].hash & mask]);
    const Entry& e = entries_[pos];
    const std::uint64_t slot = slotFor(e.hash, pos);
    std::size_t i = e.hash & mask;
    for (; index_[i] != 0; i = (i + 1) & mask) {
      // The xor leaves the upper half zero only when both tags match, so differing keys are passed
      // without reading their entries.
      if ((index_[i] ^ slot) >> 32 != 0) continue;
      const Entry& other = entries_[positionIn(index_[i])];
      if (other.hash == e.hash && other.first == e.first) return false;
    }
    index_[i] = slot;
  }
  return true;
}

MapStore::Entry& MapStore::insert(std::string key, std::size_t hash, Slot slot) {
  // Grows before the entry is added, keeping the index at most half full. The first insert makes
  // 32 slots; the 17th finds 34 > 32 and rebuilds with 128. The result can be ignored because
  // callers insert only keys not held yet.
  if ((entries_.size() + 1) * 2 > index_.size()) rebuildIndex(std::max<std::size_t>(16, (entries_.size() + 1) * 2));
  entries_.push_back(Entry{std::move(key), slot, hash});
  const std::size_t mask = index_.size() - 1;
  std::size_t i = hash & mask;
  while (index_[i] != 0) i = (i + 1) & mask;
  index_[i] = slotFor(hash, entries_.size() - 1);
  return entries_.back();
}

std::uint32_t MapStore::familyOf(std::string_view prefix, std::string_view suffix, std::uint32_t hint) const {
  const auto matches = [&](const Family& f) { return f.prefix == prefix && f.suffix == suffix; };
  // The default hint is larger than any family index, so it fails the range check and the search
  // runs.
  if (hint < families_.size() && matches(families_[hint])) return hint;
  const auto found = std::find_if(families_.begin(), families_.end(), matches);
  return found == families_.end() ? kNoFamily : static_cast<std::uint32_t>(found - families_.begin());
}

std::uint32_t MapStore::familyFor(std::string_view prefix, std::string_view suffix, std::uint32_t hint) {
  const std::uint32_t found = familyOf(prefix, suffix, hint);
  // Once kMaxFamilies exist, a new prefix and suffix get kNoFamily and their keys are held as
  // entries.
  if (found != kNoFamily || families_.size() >= kMaxFamilies) return found;
  Family& family = families_.emplace_back();
  family.prefix = prefix;
  family.suffix = suffix;
  return static_cast<std::uint32_t>(families_.size() - 1);
}

MapStore::Spot MapStore::spotOf(std::string_view key) const {
  if (const std::optional<NumberedKey> numbered = parseNumbered(key)) {
    const std::uint32_t f = familyOf(numbered->prefix, numbered->suffix);
    if (f != kNoFamily) {
      if (families_[f].holds(numbered->n)) return {f, numbered->n, nullptr};
      // With no key of the family among the entries, the array's answer is final, and a miss costs
      // neither hashing nor probing.
      if (families_[f].asEntries == 0) return {};
    }
  }
  return {kNoFamily, 0, lookup(key, hashOf(key))};
}

PrefValue MapStore::heldAt(const Spot& spot) const {
  return spot.entry != nullptr ? spot.entry->second.value : families_[spot.family].valueAt(spot.n);
}

// The caller must have found the key absent: a second add would leave two entries with one key, or
// count an array key twice.
MapStore::Spot MapStore::add(std::string_view key, PrefValue value) {
  if (const std::optional<NumberedKey> numbered = parseNumbered(key)) {
    const std::uint32_t f = familyFor(numbered->prefix, numbered->suffix);
    if (f != kNoFamily && families_[f].reaches(numbered->n)) {
      families_[f].put(numbered->n, value);
      ++familyKeys_;
      return {f, numbered->n, nullptr};
    }
    // From now on spotOf() must also search the entries for this family. For example, 5000 as the
    // first number of a family is out of reach and lands there.
    if (f != kNoFamily) ++families_[f].asEntries;
  }
  return {kNoFamily, 0, &insert(std::string(key), hashOf(key), Slot{value, false})};
}

void MapStore::set(const Spot& spot, PrefValue value) {
  if (spot.entry != nullptr)
    spot.entry->second.value = value;
  else
    families_[spot.family].put(spot.n, value);
}

void MapStore::markChanged(const Spot& spot) {
  if (spot.entry != nullptr) {
    // A key already marked is already queued, so each key appears once in changed_ however often
    // it is written.
    if (std::exchange(spot.entry->second.changed, true)) return;
  } else {
    std::uint8_t& state = families_[spot.family].state[spot.n];
    if ((state & kChanged) != 0) return;
    state |= kChanged;
  }
  // A queued Spot stays valid while keys are added: entries do not move, and a family is named by
  // its index, not by an address that growth could change.
  changed_.push_back(spot);
}

void MapStore::clearChanged(const Spot& spot) {
  if (spot.entry != nullptr)
    spot.entry->second.changed = false;
  else
    families_[spot.family].state[spot.n] &= static_cast<std::uint8_t>(~kChanged);
}

void MapStore::append(std::string_view key, PrefValue value) {
  if (const std::optional<NumberedKey> numbered = parseNumbered(key)) {
    if (stage(numbered->prefix, numbered->n, numbered->suffix, value)) return;
  }
  // The entry is not in the index yet, so look-ups cannot be relied on to find it until
  // finishLoading() has rebuilt the index.
  entries_.push_back(Entry{std::string(key), Slot{value, false}, hashOf(key)});
}

void MapStore::appendNumbered(std::string_view prefix, std::uint32_t n, std::string_view suffix, PrefValue value) {
  // A number or shape that parseNumbered() would reject takes the text path, so the same key is
  // held the same way whichever function appended it.
  if (n <= kMaxNumber && isNumberedShape(prefix, suffix) && stage(prefix, n, suffix, value)) return;
  std::string key;
  appendKeyText(key, prefix, n, suffix);
  append(key, value);
}

// A numbered row for finishLoading() to place; false when its family cannot be kept as an array.
bool MapStore::stage(std::string_view prefix, std::uint32_t n, std::string_view suffix, PrefValue value) {
  // A table gives its rows in key order, so a row is mostly of the family of the one before.
  const std::uint32_t f = familyFor(prefix, suffix, staged_.empty() ? kNoFamily : staged_.back().family);
  if (f == kNoFamily) return false;
  ++families_[f].loading;
  // The family index fits in eight bits because there are at most kMaxFamilies, 64, of them.
  staged_.push_back(StagedRow{n, bitsOf(value), static_cast<std::uint8_t>(f), value.type});
  return true;
}

// A staged row goes into its family's array when the family, with every row staged for it, still
// reaches that far; otherwise it is appended as an entry.
void MapStore::placeStaged() {
  std::string key;
  for (const StagedRow& row : staged_) {
    Family& family = families_[row.family];
    // The count still includes this row. With 1000 rows staged for a new family the limit starts
    // at 2 * 1000 + 4096 = 6096, whatever order the rows come in. It never rises during placing,
    // so a repeated number that missed the array once misses it again.
    const std::size_t pending = family.loading--;
    const PrefValue value = valueOf(row.type, row.bits);
    const bool held = family.holds(row.n);
    key.clear();
    // The text is built only when an entry from before this load might hold the key; otherwise the
    // row is placed without making a string.
    if (!held && family.asEntries > 0) family.appendKey(row.n, key);
    if (Entry* entry = key.empty() ? nullptr : lookup(key, hashOf(key))) {
      entry->second.value = value;
    } else if (held || family.reaches(row.n, pending)) {
      if (family.put(row.n, value)) ++familyKeys_;
    } else {
      if (key.empty()) family.appendKey(row.n, key);
      ++family.asEntries;
      // Not indexed here, so a repeat within this load becomes a second entry, which
      // rebuildIndex() then detects.
      entries_.push_back(Entry{key, Slot{value, false}, hashOf(key)});
    }
  }
  staged_.clear();
  staged_.shrink_to_fit();
}

void MapStore::finishLoading() {
  placeStaged();
  // The usual case ends here: all keys are distinct and the index is complete.
  if (rebuildIndex(entries_.size())) return;
  std::deque<Entry> rows = std::move(entries_);
  entries_.clear();
  index_.clear();
  // Loading the rows one by one in arrival order lets the last value of a repeated key win. The
  // entries are new objects, so no Spot taken earlier may be used afterwards.
  for (const Entry& e : rows) load(e.first, e.second.value);
}

void MapStore::load(std::string_view key, PrefValue value) {
  const Spot spot = spotOf(key);
  if (spot.found())
    set(spot, value);
  else
    add(key, value);
}

// A run of records is read straight from its family's array; only numbers the array does not
// answer for (kept as entries, or of no family) are looked up by their key.
void MapStore::findNumbered(std::string_view prefix, std::int32_t first, std::string_view suffix,
                            std::span<std::optional<PrefValue>> out) const {
  const std::uint32_t f = isNumberedShape(prefix, suffix) ? familyOf(prefix, suffix) : kNoFamily;
  std::string key;
  for (std::size_t k = 0; k < out.size(); ++k) {
    // Computed in 64 bits so that a run starting near the largest int does not overflow; negative
    // numbers simply fail the range test and are looked up as text.
    const std::int64_t n = std::int64_t{first} + static_cast<std::int64_t>(k);
    if (f != kNoFamily && n >= 0 && n <= kMaxNumber) {
      const Family& family = families_[f];
      const auto at = static_cast<std::uint32_t>(n);
      if (family.holds(at)) {
        out[k] = family.valueAt(at);
        continue;
      }
      if (family.asEntries == 0) {
        out[k] = std::nullopt;
        continue;
      }
    }
    key.clear();
    appendKeyText(key, prefix, n, suffix);
    out[k] = find(key);
  }
}

bool MapStore::read(std::string_view key, PrefValue& out) const {
  const Spot spot = spotOf(key);
  if (!spot.found()) return false;
  // `out` is written only when the key is found; an absent key leaves it as it was.
  out = heldAt(spot);
  return true;
}

std::optional<std::int32_t> MapStore::findInt(std::string_view key) const {
  PrefValue value;
  // No conversion takes place: a key holding a float is as good as absent here, and getInt() then
  // gives 0 although hasKey() is true.
  if (!read(key, value) || value.type != PrefValue::Type::Int) {
    return std::nullopt;
  }
  return value.i;
}

std::optional<float> MapStore::findFloat(std::string_view key) const {
  PrefValue value;
  if (!read(key, value) || value.type != PrefValue::Type::Float) {
    return std::nullopt;
  }
  return value.f;
}

std::optional<PrefValue> MapStore::find(std::string_view key) const {
  PrefValue value;
  return read(key, value) ? std::optional<PrefValue>(value) : std::nullopt;
}

std::int32_t MapStore::getInt(std::string_view key) const { return findInt(key).value_or(0); }

float MapStore::getFloat(std::string_view key) const { return findFloat(key).value_or(0.0f); }

bool MapStore::hasKey(std::string_view key) const { return spotOf(key).found(); }

void MapStore::setInt(std::string_view key, std::int32_t value) { write(key, PrefValue::ofInt(value)); }

void MapStore::setFloat(std::string_view key, float value) { write(key, PrefValue::ofFloat(value)); }

void MapStore::write(std::string_view key, PrefValue value) {
  Spot spot = spotOf(key);
  if (!spot.found()) {
    // A new key counts as a change even when its value is 0, since its mere presence has to be
    // persisted.
    spot = add(key, value);
  } else if (sameValue(heldAt(spot), value)) {
    // Components write their working copies back every frame; an unchanged value costs nothing.
    return;
  } else {
    set(spot, value);
  }
  markChanged(spot);
}

// Spots into the entries and families mean nothing after this, which is why deleteAll() also
// empties changed_.
void MapStore::forgetLoaded() {
  entries_.clear();
  index_.clear();
  families_.clear();
  familyKeys_ = 0;
  staged_.clear();
}

void MapStore::deleteAll() {
  forgetLoaded();
  changed_.clear();
  // Makes the next commit persist the deletion even if nothing is written after it.
  deletedAll_ = true;
}

// Entries come first in arrival order, then each family by ascending number. The visitor must not
// add keys, and must copy a key it wants to keep: the text of array keys is overwritten by the
// next one.
void MapStore::forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const {
  for (const Entry& e : entries_) {
    visit(e.first, e.second.value);
  }
  std::string key;
  for (const Family& family : families_) {
    for (std::uint32_t n = 0; n < family.state.size(); ++n) {
      if (!family.holds(n)) continue;
      key.clear();
      family.appendKey(n, key);
      visit(key, family.valueAt(n));
    }
  }
}

std::size_t MapStore::size() const { return entries_.size() + familyKeys_; }

// Keys held in arrays have no text of their own: theirs is written into one buffer first, and
// viewed once it no longer grows.
const std::vector<MapStore::WrittenKey>& MapStore::writtenKeys() {
  writtenText_.clear();
  for (const Spot& spot : changed_) {
    // Both passes walk changed_ in the same order, so the second can find each text by adding up
    // lengths.
    if (spot.entry == nullptr) families_[spot.family].appendKey(spot.n, writtenText_);
  }
  written_.clear();
  std::size_t offset = 0;
  for (const Spot& spot : changed_) {
    std::string_view key;
    if (spot.entry != nullptr) {
      key = spot.entry->first;
    } else {
      const Family& family = families_[spot.family];
      // For prefix "item", number 305 and an empty suffix this is 4 + 0 + 3 = 7 characters.
      const std::size_t length = family.prefix.size() + family.suffix.size() + digitCount(spot.n);
      key = std::string_view(writtenText_).substr(offset, length);
      offset += length;
    }
    written_.push_back(WrittenKey{key, heldAt(spot)});
  }
  return written_;
}

bool MapStore::commit() {
  if (!hasPendingChanges()) {
    return true;
  }
  if (!persist(FrameChanges{deletedAll_, writtenKeys()})) {
    // Nothing has been cleared yet, so the marks, the queue and the delete-all flag all stay for
    // the next attempt.
    return false;
  }
  // The marks must go before the queue is emptied; a mark left behind would keep later writes of
  // that key from being queued.
  for (const Spot& spot : changed_) clearChanged(spot);
  changed_.clear();
  deletedAll_ = false;
  releaseLargeBuffers();
  return true;
}

// A commit of a whole save (a first fill, an import) leaves buffers far larger than a frame needs.
void MapStore::releaseLargeBuffers() {
  constexpr std::size_t kFrameKeys = 4096;
  // The capacity of changed_ stands for all three buffers, since they grow with the same commit.
  // It must already be empty here, as the swap discards its contents.
  if (changed_.capacity() <= kFrameKeys) return;
  // Clearing a vector keeps its memory; swapping with a temporary gives it back.
  std::vector<Spot>().swap(changed_);
  std::vector<WrittenKey>().swap(written_);
  std::string().swap(writtenText_);
}

}  // namespace casesim
