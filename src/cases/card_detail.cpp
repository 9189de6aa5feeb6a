/*
 * Fills a detail panel from what the pressed card itself displays, reading its sprites and labels
 * back instead of asking for an item. OpenCard finds the card and hands it to show, which copies
 * the picture, name and price, derives the tier from the symbol sprite and searches the stored
 * opening history for the case. Since a card yields only text, caseOfCard has to match entries by
 * name and printed price. The panel is switched on last, and Close merely hides it, so the old
 * content stays until the next show.
 */
#include "cases/card_detail.h"

#include <algorithm>
#include <array>

#include "economy/keys.h"
#include "items/item_card.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// The card of `grid` drawn under `at`, among the cells its viewport shows.
const GameObject* cardAt(const GameObject& grid, Vec2 at) {
  const GridLayout* layout = grid.getComponent<GridLayout>();
  if (!layout || !grid.parent()) return nullptr;
  const Rect view = grid.parent()->canvasRect();
  // A card cut by the viewport's edge still reaches past it, so a point outside the view is
  // refused before any card is tested.
  if (!view.contains(at.x, at.y)) return nullptr;
  const float top = grid.canvasRect().y;
  // The range is asked for in offsets from the grid's top: a grid scrolled to y -300 under a view
  // at y 100 and 800 high gives 400 to 1200.
  const auto [first, last] = layout->visibleRange(view.y - top, view.y + view.h - top, layout->shownCount());
  for (std::size_t cell = first; cell < last; ++cell) {
    const GameObject* card = grid.child(layout->shownChild(cell));
    if (card && card->canvasRect().contains(at.x, at.y)) return card;
  }
  return nullptr;
}

}  // namespace

std::optional<std::int32_t> caseOfCard(std::span<const history::Entry> kept, const ItemManager& items,
                                       const NumberCulture& culture, std::string_view name, std::string_view price) {
  std::optional<std::int32_t> found;
  std::string printed;
  for (const history::Entry& entry : kept) {
    const ItemAddress address = unpack(entry.itemNumber);
    if (!items.hasEntry(address) || items.name(address) != name) continue;
    printed = "$";
    appendNumber(printed, entry.value, "0.00", culture);
    // Prices are compared as text, so the format here must stay the one the cards are printed
    // with, or no entry matches.
    if (printed != price) continue;
    // Repeated matches from one case agree, while a second case makes the origin ambiguous: cases
    // 3, 3 give 3, but 3, 7 give none.
    if (found && *found != entry.caseIndex) return std::nullopt;
    found = entry.caseIndex;
  }
  return found;
}

const GameObject* CardDetail::pressedCard() const {
  const GameObject* focused = engine().focus().focused();
  if (focused && focused->parent() == cards) return focused;
  return cardAt(*cards, engine().pointerPosition());
}

std::int32_t CardDetail::tierOf(const GameObject& card, std::string& scratch) const {
  if (!card.childSprite(card::kTierSymbol, scratch)) return 0;
  const auto at = std::find(tierSymbols.begin(), tierSymbols.end(), scratch);
  // The position in tierSymbols plus one is the tier, so the third symbol gives 3; 0 stands for a
  // missing or unlisted symbol.
  return at == tierSymbols.end() ? 0 : static_cast<std::int32_t>(at - tierSymbols.begin()) + 1;
}

void CardDetail::OpenCard() {
  if (const GameObject* card = pressedCard()) show(*card);
}

void CardDetail::Close() { panel->setActive(false); }

void CardDetail::show(const GameObject& card) {
  std::string scratch;
  pictureImage->sprite = card.childSprite(card::kItemImage, scratch) ? scratch : std::string();
  std::string name, price;
  card.childLabel(card::kNameLabel, name);
  card.childLabel(card::kPriceLabel, price);
  nameText->text = name;
  valueText->text = price;
  // This call overwrites scratch, which is fine only because the picture's name was copied out
  // above.
  const std::int32_t tier = tierOf(card, scratch);
  tierText->text = tier > 0 ? "Tier " + std::to_string(tier) : std::string();
  tierSymbolImage->sprite = tier > 0 ? tierSymbols[static_cast<std::size_t>(tier - 1)] : std::string();
  tierSymbolImage->gameObject().setActive(tier > 0);
  if (const auto colour = tierCardColor(tier)) tierPlate->color = *colour;
  const std::vector<history::Entry> kept = history::readLatest(engine().store(), keys::kHistoryKept);
  const auto from = caseOfCard(kept, *ItemManagerScript, engine().culture(), name, price);
  // The case index comes from stored history, so it is checked against the titles before it is
  // used; an unknown origin leaves the line blank.
  const bool known = from && *from >= 0 && static_cast<std::size_t>(*from) < caseTitles.size();
  originText->text = known ? "From the " + caseTitles[static_cast<std::size_t>(*from)] : std::string();
  panel->setActive(true);
}

const ClassInfo& CardDetail::classInfo() const {
  static constexpr std::array kOperations = {
      CASESIM_OPERATION_NEEDING(CardDetail, OpenCard, "panel cards ItemManagerScript"),
      CASESIM_OPERATION_NEEDING(CardDetail, Close, "panel")};
  static const ClassInfo info{"CardDetail", kOperations};
  return info;
}

void CardDetail::visitFields(FieldVisitor& v) {
  field(v, "panel", panel);
  field(v, "cards", cards);
  field(v, "pictureImage", pictureImage);
  field(v, "nameText", nameText);
  field(v, "tierPlate", tierPlate);
  field(v, "tierSymbolImage", tierSymbolImage);
  field(v, "tierText", tierText);
  field(v, "valueText", valueText);
  field(v, "originText", originText);
  field(v, "ItemManagerScript", ItemManagerScript);
  field(v, "tierSymbols", tierSymbols);
  field(v, "caseTitles", caseTitles);
}

}  // namespace casesim
