#pragma once

#include <span>
#include <string>
#include <vector>

#include "cases/reveal.h"
#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

struct CaseOdds;
class GameObject;
class ItemManager;
class Text;

// The reveal of a multi-opening: one card per skin won, the most valuable first, the rarest
// marked, and their total value. It takes the place of the single reveal card.
class RevealGrid : public Component {
 public:
  GameObject* panel = nullptr;       // hidden until a multi-opening's reveal
  GameObject* singleCard = nullptr;  // the one-skin card it replaces
  std::vector<GameObject*> cards;    // enough for the most openings one press buys
  Text* titleTxt = nullptr;
  Text* totalTxt = nullptr;
  ItemManager* ItemManagerScript = nullptr;
  std::vector<Color> tierColors;
  // What the live region says of it, once shown.
  std::string announcement;

  void show(std::span<const reveal::WonSkin> won, const CaseOdds& odds);

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
