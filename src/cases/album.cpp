/*
 * Works out which skins a case can drop and how many of them the player has won. Both functions
 * take the chances from caseOdds and the win counts from the store, which they only read, and tie
 * the two together by packed item number.
 */
#include "cases/album.h"

#include <algorithm>
#include <cmath>

#include "cases/odds.h"
#include "cases/skin_wins.h"
#include "items/item_number.h"
#include "platform/number_format.h"

namespace casesim::album {

// Rounds down, so 186 of 187 (99.46) reads 99 % and 100 % needs every skin. A total of zero gives
// 0 % instead of a division by zero.
std::string Completion::text() const {
  const double share = total > 0 ? 100.0 * won / total : 0.0;
  return formatInt(won) + " / " + formatInt(total) + " (" + formatInt(static_cast<std::int32_t>(std::floor(share))) +
         " %)";
}

CaseAlbum caseAlbum(const Content& content, const PreferenceStore& store, std::int32_t caseIndex) {
  const CaseOdds odds = caseOdds(content, caseIndex);
  CaseAlbum album;
  for (int k = 0; k < kKindCount; ++k) {
    const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(k)];
    for (std::size_t s = 0; s < kind.count(); ++s) {
      const double chance = odds.skinChance(k, s);
      // Written as a negation so that a NaN chance is skipped too.
      if (!(chance > 0.0)) continue;
      const std::int32_t item = pack(k, static_cast<std::int32_t>(s));
      album.skins.push_back({item, kind.tiers[s], kind.names[s], kind.sprites[s], chance, wins::count(store, item)});
    }
  }
  // Stable, so equal chances keep the kind and skin order of the loops above.
  std::stable_sort(album.skins.begin(), album.skins.end(),
                   [](const Skin& a, const Skin& b) { return a.chance < b.chance; });
  album.completion.total = static_cast<std::int32_t>(album.skins.size());
  album.completion.won = static_cast<std::int32_t>(
      std::count_if(album.skins.begin(), album.skins.end(), [](const Skin& s) { return s.wins > 0; }));
  return album;
}

Completion overall(const Content& content, const PreferenceStore& store) {
  // Indexed by item number, so a skin that three cases drop counts once. Numbers that no case
  // drops stay false and are left out of the total.
  std::vector<bool> droppable;
  for (std::size_t c = 0; c < content.cases.names.size(); ++c) {
    const CaseOdds odds = caseOdds(content, static_cast<int>(c));
    for (int k = 0; k < kKindCount; ++k)
      for (std::size_t s = 0; s < content.catalogue.kinds[static_cast<std::size_t>(k)].count(); ++s) {
        const auto item = static_cast<std::size_t>(pack(k, static_cast<std::int32_t>(s)));
        if (droppable.size() <= item) droppable.resize(item + 1, false);
        if (odds.skinChance(k, s) > 0.0) droppable[item] = true;
      }
  }
  Completion done;
  for (std::size_t item = 0; item < droppable.size(); ++item) {
    if (!droppable[item]) continue;
    ++done.total;
    if (wins::count(store, static_cast<std::int32_t>(item)) > 0) ++done.won;
  }
  return done;
}

}  // namespace casesim::album
