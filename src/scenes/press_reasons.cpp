/*
 * Ties the buttons for opening, upgrading, buying a pack and selling to a PressNote that tells the
 * player what a press did not or did do. The watch functions only register lambdas; the note runs
 * them in its update once the engine reports a press, so each text comes from the state at that
 * moment. An empty string means that nothing is shown. The lambdas keep references to the managers
 * and to the level, so these must live as long as the note can call them.
 */
#include "scenes/press_reasons.h"

#include <cmath>
#include <string>
#include <utility>

#include "cases/active_case.h"
#include "cases/case_opener.h"
#include "economy/clicker_manager.h"
#include "economy/keys.h"
#include "economy/money_manager.h"
#include "economy/rank_manager.h"
#include "economy/store_manager.h"
#include "economy/stored_values.h"
#include "items/inventory_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"
#include "scenes/press_note.h"

namespace casesim::press_reasons {

namespace {

std::string moneyShort(const Engine& engine, float price, float held) {
  return "Not enough money: $" + formatNumber(price - held, "0.00", engine.culture()) + " more needed";
}

// Why `count` of the chosen case cannot be opened, or nothing while an opening runs (the buttons
// are only locked for it).
std::string openingRefusal(const CaseOpener& opener, std::int32_t count) {
  if (opener.isCaseOpened) return {};
  const auto a = static_cast<std::size_t>(storedActiveCase(opener.engine().store(), opener.caseCosts.size()));
  // Both tables are indexed by the case, so an index beyond either one gives no text.
  if (a >= opener.caseCosts.size() || a >= opener.caseRankRequires.size()) return {};
  const std::int32_t rank = opener.caseRankRequires[a];
  // Rank comes before money: a player short of both is told only the rank. Without a rank manager
  // this test is skipped.
  if (opener.RankManagerScript && opener.RankManagerScript->rankNumber < rank)
    return "Reach rank " + formatInt(rank) + " to open this case";
  // Priced as the opening charges it.
  const float price = static_cast<float>(opener.caseCosts[a]) * static_cast<float>(count);
  const float missing = price - opener.MoneyManagerScript->kestrinPoint;
  // Rounded up so that a part of a point never reads as 0 more needed. Five cases at 250 cost
  // 1250; with 1000.5 held, 249.5 is missing and the note says 250.
  if (missing > 0) return "Not enough KP: " + formatInt(static_cast<std::int32_t>(std::ceil(missing))) + " more needed";
  return {};
}

}  // namespace

void watchOpening(PressNote& notes, const CaseOpener& opener) {
  const std::pair<const GameObject*, std::int32_t> buttons[] = {{opener.unlockButton, 1},
                                                                {opener.fastUnlockButton, 1},
                                                                {opener.adsUnlockButton, 1},
                                                                {opener.fiveUnlockButton, 5},
                                                                {opener.tenUnlockButton, 10}};
  for (const auto& [object, count] : buttons) {
    const Button* button = object ? object->getComponent<Button>() : nullptr;
    if (!button) continue;
    // The count is copied, as the table it comes from is gone by the time the note calls this.
    notes.watch(*button, [&opener, times = count](bool refused) {
      return refused ? openingRefusal(opener, times) : std::string();
    });
  }
}

// The level serves as witness: PressNote compares it with the text it kept on the frame before and
// stays silent if it changed. Without that, a purchase from level 3 to 4 that leaves 1 in the
// wallet would be answered with a request for 4 more, since the price is by then 5.
void watchUpgrade(PressNote& notes, const Button& buy, const ClickerManager& clicker, const float& level) {
  notes.watch(
      buy,
      [&clicker, &level](bool) {
        const float price = level + 1.0f;
        return clicker.moneyValue < price ? moneyShort(clicker.engine(), price, clicker.moneyValue) : std::string();
      },
      [&level] { return std::to_string(level); });
}

void watchPack(PressNote& notes, const Button& buy, const StoreManager& pack) {
  notes.watch(buy, [&pack](bool refused) {
    const Engine& engine = pack.engine();
    const float held = stored::finiteFloat(engine.store(), keys::moneyValue);
    // A refusal with enough money held, the exact price included, has some other cause and gets no
    // text.
    return refused && held < pack.kpCost ? moneyShort(engine, pack.kpCost, held) : std::string();
  });
}

void watchSale(PressNote& notes, const Button& confirm, const InventoryManager& inventory, const GameObject& opener) {
  // Used by this scene's own start for a line left by the scene before; the watch below leaves the
  // line for the next one.
  notes.leftLineNear = &opener;
  notes.watchAcrossReload(confirm, [&inventory](bool refused) {
    if (refused || !inventory.offerText) return std::string();
    return "Sold for " + inventory.offerText->text;
  });
}

}  // namespace casesim::press_reasons
