#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cases/opening_history.h"
#include "platform/component.h"
#include "platform/number_format.h"

namespace casesim {

class GameObject;
class Image;
class ItemManager;
class Text;

// A card of the inventory told in full on a panel of its own: its picture, name, tier and value,
// and the case it came from while the opening history still holds that opening. The list takes
// the presses of all its cards with one button, so a million cards carry nothing for it: the card
// is the one the keyboard's focus is on, or else the one under the finger.
class CardDetail : public Component {
 public:
  GameObject* panel = nullptr;
  GameObject* cards = nullptr;  // the list's grid
  Image* pictureImage = nullptr;
  Text* nameText = nullptr;
  Image* tierPlate = nullptr;
  Image* tierSymbolImage = nullptr;
  Text* tierText = nullptr;
  Text* valueText = nullptr;
  Text* originText = nullptr;
  ItemManager* ItemManagerScript = nullptr;
  std::vector<std::string> tierSymbols;  // tier 1 first, as the cards show them
  std::vector<std::string> caseTitles;   // by case index

  void OpenCard();
  void Close();
  // Shows `card`, a card of the list.
  void show(const GameObject& card);

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  const GameObject* pressedCard() const;
  std::int32_t tierOf(const GameObject& card, std::string& scratch) const;
};

// The case a card's skin came from: the one of the kept history entries whose skin has the card's
// name and whose value prints as the card's price. None when no kept entry matches, or when the
// matching ones name different cases.
std::optional<std::int32_t> caseOfCard(std::span<const history::Entry> kept, const ItemManager& items,
                                       const NumberCulture& culture, std::string_view name, std::string_view price);

}  // namespace casesim
