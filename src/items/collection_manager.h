#pragma once

#include "platform/component.h"

namespace casesim {

class GameObject;

// The collection page's component. It holds the object a transfer would move, but no transfer
// exists yet: it does nothing at scene start, nothing per frame, and TransferToCollection does
// nothing either.
class CollectionManager : public Component {
 public:
  GameObject* transferObject = nullptr;

  void TransferToCollection();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
