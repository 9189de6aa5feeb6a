#pragma once

#include "platform/map_store.h"

namespace casesim::testing {

// A store whose commits fail while `failing` is set; what it failed to persist stays pending.
class FailingStore final : public MapStore {
 public:
  bool failing = false;
  int persisted = 0;

 protected:
  bool persist(const FrameChanges& changes) override {
    if (failing) return false;
    persisted += static_cast<int>(changes.written.size());
    return true;
  }
};

}  // namespace casesim::testing
