#pragma once

#include "platform/component.h"

namespace casesim {

// The navigation bar: each operation loads one phone scene by its build index, afresh even when
// it is the scene already shown.
class SceneChanger : public Component {
 public:
  static constexpr int kClickerScene = 0;
  static constexpr int kCaseScene = 1;
  static constexpr int kStoreScene = 2;
  static constexpr int kInventoryScene = 3;
  static constexpr int kInfoScene = 4;

  void Open_ClickerScene();
  void Open_CaseScene();
  void Open_StoreScene();
  void Open_InventoryScene();
  void Open_InfoScene();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
};

}  // namespace casesim
