/*
 * Keeps one unfinished opening in four store keys, with the case key alone saying whether there is
 * one. begin writes all four, pinKind adds the rolled kind, and finish or abandon sets the case
 * back to kNone. The other three keys keep their old values after that, which is harmless because
 * read stops at the case key and begin overwrites them.
 */
#include "cases/pending_opening.h"

#include <algorithm>
#include <cmath>

#include "content/content.h"
#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/preference_store.h"

namespace casesim::pending {

std::optional<Opening> read(const PreferenceStore& store) {
  const std::optional<std::int32_t> caseIndex = store.findInt(keys::pendingCase);
  if (!caseIndex || *caseIndex == kNone) return std::nullopt;
  // A tampered price is refunded as nothing rather than as a poisoned or negative sum.
  const float price = store.getFloat(keys::pendingPrice);
  // A missing kind reads as kNone, the same as a roll that has not ended.
  const std::int32_t kind = store.findInt(keys::pendingKind).value_or(kNone);
  // A tampered count plays at least one opening and never more than one press can buy.
  const std::int32_t count = std::clamp(store.findInt(keys::pendingCount).value_or(1), 1, kMostAtOnce);
  return Opening{*caseIndex, std::isfinite(price) && price > 0.0f ? price : 0.0f, kind, count};
}

void begin(PreferenceStore& store, std::int32_t caseIndex, float price, std::int32_t count) {
  store.setInt(keys::pendingCase, caseIndex);
  store.setFloat(keys::pendingPrice, price);
  // Clears the kind pinned by the previous opening, which a replay of this one would otherwise end
  // on.
  store.setInt(keys::pendingKind, kNone);
  store.setInt(keys::pendingCount, count);
}

void pinKind(PreferenceStore& store, std::int32_t kind) { store.setInt(keys::pendingKind, kind); }

void finish(PreferenceStore& store) {
  if (read(store)) store.setInt(keys::pendingCase, kNone);
}

std::optional<std::string> unplayable(const Opening& opening, std::size_t caseCount) {
  if (opening.caseIndex < 0 || static_cast<std::size_t>(opening.caseIndex) >= caseCount)
    return "the game has no case " + formatInt(opening.caseIndex);
  // kNone is negative itself, so it has to be let through before the range test: an opening whose
  // roll never ended is still playable.
  if (opening.kind != kNone && (opening.kind < 0 || opening.kind >= kKindCount))
    return "the game has no weapon kind " + formatInt(opening.kind);
  return std::nullopt;
}

void abandon(PreferenceStore& store, DebugLog& log, const Opening& opening, const std::string& why) {
  // The price covers the whole count, so it goes back once and is not multiplied. An opening by
  // advertisement has price 0 and leaves the balance unwritten.
  if (opening.price > 0.0f)
    store.setFloat(keys::kestrinPoint, stored::add(stored::finiteFloat(store, keys::kestrinPoint), opening.price));
  // Without this, the next read would find the same opening and it could be refunded again.
  store.setInt(keys::pendingCase, kNone);
  log.write("An unfinished opening could not be finished (" + why + "); " + formatNumber(opening.price, "0", {}) +
            " KP refunded.");
}

}  // namespace casesim::pending
