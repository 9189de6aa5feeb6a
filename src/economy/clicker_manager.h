#pragma once

#include <cstdint>

#include "platform/component.h"

namespace casesim {

class AudioSource;
class RankManager;
class Text;

// The clicker scene's controller: pays per tap and, about once a second, the passive income;
// sells both upgrades; keeps working copies of the wallet and levels that it writes back at the
// start of every frame, so while it is live its copy wins over every other writer.
class ClickerManager : public Component {
 public:
  static constexpr std::int32_t kTapsPerRankPoint = 10;

  float moneyValue = 0.0f;
  float moneyDefInc = 0.01f;
  float moneyUpgradeLvl = 0.0f;
  float moneyAutoUpgradeLvl = 0.0f;
  float moneyIncreaseValue = 0.0f;
  float moneyAutoIncreaseValue = 0.0f;
  Text* moneyStatusTxt = nullptr;
  Text* moneyUpdateLvlTxt = nullptr;
  Text* moneyUpdateAutoLvlTxt = nullptr;
  Text* moneyUpdateLvlInfoTxt = nullptr;
  Text* moneyUpdateAutoLvlInfoTxt = nullptr;
  Text* moneyUpgradeLvlCostTxt = nullptr;
  Text* moneyAutoUpgradeLvlCostTxt = nullptr;
  AudioSource* clickSound = nullptr;
  float timer = 0.0f;
  AudioSource* buySound = nullptr;
  RankManager* RankManagerScript = nullptr;
  std::int32_t clickCount = 0;

  void start() override;
  void update() override;

  void MoneyClicker();
  void MoneyUpdate();
  void MoneyAutoUpdate();
  void LoadData();
  void SaveData();
  void ResetData();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void payPassiveIncome();
  void refreshLabels();
  void buyUpgrade(float& level);
};

}  // namespace casesim
