#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace casesim {

class CaseOpener;
class GameObject;
class Material;
class MeshRenderer;
class Text;
class WeaponRoll;

// The roll shown as a reel: every kind the roll has drawn stands as a tile on a strip, the newest
// under the marker in the middle; the tiles no flip has filled yet show the case's own kinds. At
// each flip the strip moves on by one tile, eased over the pace
// of the roll, so it slows as the flips do; with reduced motion the tiles step. While the roll
// runs the reel takes the case block's whole width, and the case's name and odds stand where the
// opening buttons were. It only shows: the roll and its draws are WeaponRoll's.
class RollReel : public Component {
 public:
  static constexpr std::size_t kCentre = 3;  // tiles[kCentre] stands under the marker

  GameObject* reel = nullptr;        // the window, hidden until the first flip
  GameObject* strip = nullptr;       // holds the tiles; slides inside the window
  std::vector<MeshRenderer*> tiles;  // left to right
  GameObject* marker = nullptr;      // the frame over the centre tile
  GameObject* caseNote = nullptr;    // the case's name and odds, where the buttons were
  Text* caseNoteTxt = nullptr;
  std::vector<std::string> caseNotes;  // by case index
  float tileWidth = 200.0f;
  float narrowX = 0.0f, narrowWidth = 500.0f;  // the window over the gun screen, then grown to
  float wideX = 0.0f, wideWidth = 1000.0f;     // the full width of the case block
  WeaponRoll* WeaponRollScript = nullptr;
  CaseOpener* CaseOpenerScript = nullptr;

  void update() override;

  // The tile under the marker; null before the first flip.
  const MeshRenderer* centreTile() const;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void takeFlips(std::int32_t caseIndex);
  void learnKinds(std::int32_t caseIndex);
  Material* repeated(std::int64_t at) const;
  void place(float dt);

  std::vector<Material*> drawn_;  // every flip's picture, oldest first
  std::vector<Material*> kinds_;  // the opened case's pictures, one per rate of its kind table
  std::int32_t kindsOf_ = -1;     // the case kinds_ was learnt from
  std::int32_t flipsSeen_ = 0;
  float sinceFlip_ = 0.0f;
  float grown_ = 0.0f;  // seconds since the reel first showed
};

}  // namespace casesim
