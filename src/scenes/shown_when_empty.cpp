/*
 * Each update compares whether the list has no children with the active state of `shown`, and
 * switches it only when they differ.
 */
#include "scenes/shown_when_empty.h"

#include "platform/game_object.h"

namespace casesim {

void ShownWhenEmpty::update() {
  const bool empty = list->childCount() == 0;
  if (shown->activeSelf() != empty) shown->setActive(empty);
}

const ClassInfo& ShownWhenEmpty::classInfo() const {
  static const ClassInfo info{"ShownWhenEmpty", {}};
  return info;
}

void ShownWhenEmpty::visitFields(FieldVisitor& v) {
  field(v, "list", list);
  field(v, "shown", shown);
}

}  // namespace casesim
