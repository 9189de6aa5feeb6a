#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/item_number.h"
#include "platform/component.h"

namespace casesim {

class AudioSource;
class InventoryCardRows;
class GameObject;
class GridLayout;
class ItemManager;
class RankManager;
class Slider;
class Text;

// Keeps the won skins as numbered records in the store. In a case scene it only appends wins;
// in the inventory scene it lists the records as cards, shows their total value and runs the
// sale of the whole inventory for a drawn offer.
class InventoryManager : public Component {
 public:
  static constexpr int kInventorySceneBuildIndex = 3;
  static constexpr std::int32_t kOfferDraws = 3;

  std::int32_t itemCount = 0;
  ItemManager* ItemManagerScript = nullptr;
  GameObject* itemGO = nullptr;
  GameObject* parentTransform = nullptr;
  float inventoryValue = 0.0f;
  Text* valueText = nullptr;
  GameObject* sellUI = nullptr;
  GameObject* sellUIButton = nullptr;
  GameObject* offerButton = nullptr;
  float offer = 0.0f;
  std::int32_t offerNumber = 0;
  Text* offerText = nullptr;
  Text* offerNumberText = nullptr;
  Text* offerMinText = nullptr;
  Text* offerMaxText = nullptr;
  Slider* valueSlider = nullptr;
  AudioSource* clickSound = nullptr;
  RankManager* RankManagerScript = nullptr;
  // An InventorySortManager; told through its operation table, so this room needs no header of it.
  Component* InventorySortManagerScript = nullptr;
  GameObject* inventoryScreenGO = nullptr;
  GameObject* collectionScreenGO = nullptr;
  // Our addition: the symbol of each tier for cards that show one beside the plate.
  std::vector<std::string> tierSymbols;

  InventoryManager();
  ~InventoryManager() override;

  void start() override;
  void update() override;

  void SaveInventory();
  void LoadInventory();
  void OpenInventory();
  void OpenCollection();
  void OpenSellUI();
  void CloseSellUI();
  void GetNewOffer();
  void SellInventory();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  bool inInventoryScene() const;
  std::int32_t recordsInUse(std::int32_t count);
  void showValue();
  void setUpOffer();
  void drawOffer(float lowerFactor);
  // One record worth a card: a catalogue entry and the value it was won at.
  struct ListedItem {
    ItemAddress address;
    float value;
  };
  std::vector<ListedItem> readRecords();
  InventoryCardRows& cardRows();
  void listItem(InventoryCardRows& rows, const ListedItem& item, GridLayout* grid);
  void refreshSalePanel();

  // Reused by every record, so listing allocates nothing per item.
  std::string keyBuffer_;
  std::unique_ptr<InventoryCardRows> cardRows_;
};

}  // namespace casesim
