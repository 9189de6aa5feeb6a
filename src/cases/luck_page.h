#pragma once

#include <vector>

#include "platform/component.h"

namespace casesim {

struct Content;
class GameObject;
class Image;
class Scene;
class Text;

// The statistics scene's Luck page: the player's own openings against the exact odds of the
// cases they opened, from the opening history (cases/opening_history.h), worded by luck_text.
class LuckPage : public Component {
 public:
  GameObject* panel = nullptr;  // hidden until Open
  Text* openingsTxt = nullptr;
  Text* verdictTxt = nullptr;
  Text* rareTxt = nullptr;
  std::vector<Text*> tierNameTxts;  // [tier - 1]
  std::vector<Text*> tierTxts;
  std::vector<GameObject*> observedBars;  // widths show the counts against the largest of any tier
  std::vector<GameObject*> expectedBars;
  Text* valueTxt = nullptr;
  Text* kpTxt = nullptr;
  Image* bestImage = nullptr;
  Text* bestTxt = nullptr;
  GameObject* historyList = nullptr;  // one row per kept opening, newest first
  GameObject* historyRow = nullptr;   // the row template
  const Content* content = nullptr;

  // Fills the page from the store and shows it.
  void Open();
  void Close();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

// The page over the whole 1080x1920 canvas in `parent` (a phone scene's overlay); hidden until
// its Open runs.
LuckPage& buildLuckPage(Scene& scene, GameObject& parent, const Content& content);

}  // namespace casesim
