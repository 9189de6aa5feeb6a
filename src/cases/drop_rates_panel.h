#pragma once

#include <vector>

#include "platform/component.h"

namespace casesim {

struct Content;
class GameObject;
class Image;
class Scene;
class Text;

// The case scene's "Drop rates" panel: what the chosen case gives, worked out from the content
// rather than written by hand, so the numbers a player reads are the ones the draw uses.
class DropRatesPanel : public Component {
 public:
  GameObject* panel = nullptr;  // hidden until Open
  Text* caseNameTxt = nullptr;
  std::vector<Text*> kindChanceTxts;  // [weapon kind]: label and chance
  std::vector<Text*> tierChanceTxts;  // [tier - 1]: tier name and chance
  std::vector<Image*> tierSymbolImages;
  Text* valueBandTxt = nullptr;
  Text* expectedValueTxt = nullptr;
  Text* evRatioTxt = nullptr;
  const Content* content = nullptr;

  // Fills the panel for the case in "activeCase" (a value outside 0..8 reads as the first case)
  // and shows it.
  void Open();
  void Close();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

// The panel laid out over the whole 1080x1920 canvas in `parent`, which should cover it (a phone
// scene's overlay); hidden until its Open runs.
DropRatesPanel& buildDropRatesPanel(Scene& scene, GameObject& parent, const Content& content);

}  // namespace casesim
