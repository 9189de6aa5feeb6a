#pragma once

#include "economy/save_file.h"

namespace casesim {

struct Content;

// What an imported save is checked against: the phone cases' prices, the weapon kinds and the
// catalogue's skins of `content`, and how many openings one pending record may cover.
saves::SaveRules saveRules(const Content& content);

}  // namespace casesim
