/*
 * Fills a fixed set of cards from the skins of one multi-opening and swaps the single card for the
 * panel that holds them. show sorts a copy of the wins by price, finds the total and the rarest in
 * one pass, then writes the cards, the headings and a spoken summary from that sorted list.
 * Chances come from the CaseOdds passed in, so it must belong to the case that was opened.
 */
#include "cases/reveal_grid.h"

#include <algorithm>

#include "cases/odds.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// Children of a card, by index.
enum CardChild : std::size_t { Edge, Picture, Name, Price, Odds, Rarest };

// The card's children must stand in the order of CardChild and carry the component asked for,
// because both pointers are dereferenced unchecked.
template <class T>
T& childAs(GameObject& card, CardChild child) {
  return *card.child(child)->getComponent<T>();
}

// An item number that the odds do not cover gives 0, for which oneInText returns an empty text, so
// the card shows no odds.
double chanceOf(const CaseOdds& odds, std::int32_t itemNumber) {
  const ItemAddress at = unpack(itemNumber);
  if (at.kind < 0 || at.kind >= kKindCount || at.index < 0) return 0.0;
  const auto& skins = odds.skins[static_cast<std::size_t>(at.kind)];
  return static_cast<std::size_t>(at.index) < skins.size()
             ? odds.skinChance(at.kind, static_cast<std::size_t>(at.index))
             : 0.0;
}

std::string money(float value, const NumberCulture& culture) {
  std::string text = "$";
  appendNumber(text, value, "0.00", culture);
  return text;
}

}  // namespace

void RevealGrid::show(std::span<const reveal::WonSkin> won, const CaseOdds& odds) {
  std::vector<reveal::WonSkin> best(won.begin(), won.end());
  // A stable sort keeps skins of equal price in the order they were won.
  std::stable_sort(best.begin(), best.end(),
                   [](const reveal::WonSkin& a, const reveal::WonSkin& b) { return a.price > b.price; });
  std::size_t rarest = 0;
  float total = 0.0f;
  for (std::size_t i = 0; i < best.size(); ++i) {
    total += best[i].price;
    // `rarest` is an index into the sorted list, and the strict comparison leaves it on the dearer
    // skin when chances tie. Prices 12, 40 and 5 sort to 40, 12, 5 with a total of 57; if their
    // chances in that order are 0.01, 0.2 and 0.01, it stays at 0.
    if (chanceOf(odds, best[i].itemNumber) < chanceOf(odds, best[rarest].itemNumber)) rarest = i;
  }
  const NumberCulture& culture = engine().culture();
  for (std::size_t i = 0; i < cards.size(); ++i) {
    GameObject& card = *cards[i];
    // Every card is switched on or off, so cards left from a larger opening disappear.
    card.setActive(i < best.size());
    if (i >= best.size()) continue;
    const reveal::WonSkin& skin = best[i];
    const ItemAddress at = unpack(skin.itemNumber);
    // Tiers count from 1 and colours from 0; a tier without a colour gets a grey edge.
    const bool known = skin.tier >= 1 && skin.tier <= static_cast<std::int32_t>(tierColors.size());
    childAs<Image>(card, CardChild::Edge).color =
        known ? tierColors[static_cast<std::size_t>(skin.tier - 1)] : Color{0.5f, 0.5f, 0.5f, 1};
    childAs<Image>(card, CardChild::Picture).sprite = std::string(ItemManagerScript->sprite(at));
    childAs<Text>(card, CardChild::Name).text = std::string(ItemManagerScript->name(at));
    childAs<Text>(card, CardChild::Price).text = money(skin.price, culture);
    childAs<Text>(card, CardChild::Odds).text = oneInText(chanceOf(odds, skin.itemNumber));
    card.child(CardChild::Rarest)->setActive(i == rarest);
  }
  titleTxt->text = "YOU UNBOXED " + formatInt(static_cast<std::int32_t>(best.size()));
  totalTxt->text = "Total " + money(total, culture);
  announcement.clear();
  // front() needs at least one skin. With none won, the announcement stays empty.
  if (!best.empty()) {
    const reveal::WonSkin& top = best.front();
    const reveal::WonSkin& rare = best[rarest];
    announcement = formatInt(static_cast<std::int32_t>(best.size())) + " skins, total " + money(total, culture) +
                   "; best " + std::string(ItemManagerScript->name(unpack(top.itemNumber))) + ", " +
                   money(top.price, culture) + "; rarest " +
                   std::string(ItemManagerScript->name(unpack(rare.itemNumber))) + ", tier " + formatInt(rare.tier) +
                   ", " + oneInText(chanceOf(odds, rare.itemNumber));
  }
  singleCard->setActive(false);
  panel->setActive(true);
}

const ClassInfo& RevealGrid::classInfo() const {
  static const ClassInfo info{"RevealGrid", {}};
  return info;
}

void RevealGrid::visitFields(FieldVisitor& v) {
  field(v, "panel", panel);
  field(v, "singleCard", singleCard);
  field(v, "cards", cards);
  field(v, "titleTxt", titleTxt);
  field(v, "totalTxt", totalTxt);
  field(v, "announcement", announcement);
}

}  // namespace casesim
