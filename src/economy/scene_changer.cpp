/*
 * Maps each navigation operation to one engine scene load, and lists those operations in the class
 * info so that they can be found from outside the class.
 */
#include "economy/scene_changer.h"

#include "platform/engine.h"

namespace casesim {

void SceneChanger::Open_ClickerScene() { engine().loadScene(kClickerScene); }
void SceneChanger::Open_CaseScene() { engine().loadScene(kCaseScene); }
void SceneChanger::Open_StoreScene() { engine().loadScene(kStoreScene); }
void SceneChanger::Open_InventoryScene() { engine().loadScene(kInventoryScene); }
void SceneChanger::Open_InfoScene() { engine().loadScene(kInfoScene); }

const ClassInfo& SceneChanger::classInfo() const {
  // A new scene method needs its own entry here. Both statics are built on the first call and
  // shared by all instances.
  static const Operation ops[] = {
      CASESIM_OPERATION(SceneChanger, Open_ClickerScene), CASESIM_OPERATION(SceneChanger, Open_CaseScene),
      CASESIM_OPERATION(SceneChanger, Open_StoreScene),   CASESIM_OPERATION(SceneChanger, Open_InventoryScene),
      CASESIM_OPERATION(SceneChanger, Open_InfoScene),
  };
  static const ClassInfo info{"SceneChanger", ops};
  return info;
}

}  // namespace casesim
