/*
 * Registers one operation whose body is empty, so running it changes nothing, and hands
 * transferObject to the visitor that walks the component's fields.
 */
#include "items/collection_manager.h"

#include <array>

#include "platform/game_object.h"

namespace casesim {

void CollectionManager::TransferToCollection() {}

const ClassInfo& CollectionManager::classInfo() const {
  static constexpr std::array kOperations = {CASESIM_OPERATION(CollectionManager, TransferToCollection)};
  static const ClassInfo info{"CollectionManager", kOperations};
  return info;
}

void CollectionManager::visitFields(FieldVisitor& v) { field(v, "transferObject", transferObject); }

}  // namespace casesim
