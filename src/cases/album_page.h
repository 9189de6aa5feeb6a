#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"

namespace casesim {

struct Content;
class GameObject;
class Scene;
class Text;

// The album: for one case at a time every skin it can drop, the ones won in colour with how often,
// the missing ones dark, and how much of that case and of the whole game is complete.
class AlbumPage : public Component {
 public:
  GameObject* panel = nullptr;  // hidden until Open
  Text* overallTxt = nullptr;
  Text* caseTxt = nullptr;
  GameObject* tileList = nullptr;  // one tile per skin of the shown case, the rarest first
  GameObject* tileTemplate = nullptr;
  std::int32_t shownCase = 0;
  const Content* content = nullptr;

  // Opens on the chosen case.
  void Open();
  void Close();
  void NextCase();
  void PreviousCase();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void fill();
  std::int32_t caseCount() const;
};

// The page over the whole 1080x1920 canvas in `parent` (a phone scene's overlay); hidden until
// its Open runs.
AlbumPage& buildAlbumPage(Scene& scene, GameObject& parent, const Content& content);

}  // namespace casesim
