#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/content.h"

namespace casesim {

class PreferenceStore;

// What the album shows: per case every skin it can drop, with its tier, its chance in one opening
// of that case and how often it was won (cases/skin_wins.h).
namespace album {

struct Skin {
  std::int32_t itemNumber = 0;
  std::int32_t tier = 0;
  std::string name;
  std::string sprite;
  double chance = 0.0;  // in one opening of the case
  std::int32_t wins = 0;
};

struct Completion {
  std::int32_t won = 0;    // skins won at least once
  std::int32_t total = 0;  // skins there are to win

  std::string text() const;  // "12 / 187 (6 %)"
};

struct CaseAlbum {
  std::vector<Skin> skins;  // the rarest first; equal chances by item number
  Completion completion;
};

// The album of case `caseIndex` (0..8) as the store counts it.
CaseAlbum caseAlbum(const Content& content, const PreferenceStore& store, std::int32_t caseIndex);
// Over every skin any case can drop, each counted once.
Completion overall(const Content& content, const PreferenceStore& store);

}  // namespace album
}  // namespace casesim
