#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

class GameObject;
class ItemManager;

// Lists every skin of one weapon kind straight from the catalogue, one card per skin, coloured
// and priced by tier alone. Nothing is bought and nothing is stored: the buy screen it opens on
// the secondary pointer button has no operation behind it.
class MarketLoader : public Component {
 public:
  static constexpr std::int32_t kTarnKind = 0;
  static constexpr std::int32_t kCorvelKind = 11;
  static constexpr int kSecondaryPointerButton = 1;

  ItemManager* ItemManagerScript = nullptr;
  GameObject* itemSpawnLocation = nullptr;
  GameObject* itemPrefab = nullptr;
  // Entry t - 1 belongs to tier t, taken as stored (float channels).
  std::vector<Color> tierColors;
  std::vector<std::int32_t> tierPrices;
  GameObject* buyScreen = nullptr;

  void update() override;

  // Each call appends a full list of its kind after whatever the container already shows.
  void LoadTarns();
  void LoadCorvels();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void listKind(std::int32_t kind);

  std::string priceBuffer_;
};

}  // namespace casesim
