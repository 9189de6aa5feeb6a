#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/map_store.h"
#include "record_codec.h"
#include "save_blocks.h"

namespace casesim::web {

// The web build's store: every key in memory, and at the end of each frame that changed
// something the blocks that changed (save_blocks.h) go to the page whole, in one piece, which
// writes them to IndexedDB in one transaction and keeps retrying what it could not write yet.
class BrowserStore final : public MapStore {
 public:
  // Takes one frame's changes, encoded as record_codec.h says; true once the page holds them.
  using Sink = std::function<bool(std::span<const std::uint8_t>)>;

  explicit BrowserStore(Sink sink) : sink_(std::move(sink)) {}

  // Fills the store from the records the page read from its storage. Damaged bytes load
  // nothing and return false.
  bool loadSaved(std::span<const std::uint8_t> records);
  // The same from a frame of blocks in any encoding (save_blocks.h), as the page reads its save.
  bool loadBlocks(std::span<const std::uint8_t> frame);
  // True when the save loaded holds item blocks in an older encoding: it is worth writing anew.
  bool outdated() const { return outdated_; }

  // A session whose save could not be read must not write over it: its changes stay pending in
  // memory and reach nobody.
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool readOnly() const { return readOnly_; }

 protected:
  bool persist(const FrameChanges& changes) override;

 private:
  // Writes the frame of `blocks` to writer_; false when a key cannot be encoded.
  bool writeFrame(bool deletedAll, const std::set<std::uint32_t>& blocks);
  void writeItemBlock(std::uint32_t block);

  Sink sink_;
  BlockIndex index_;
  RecordWriter writer_;  // kept between frames, so a commit reuses its buffer
  ItemBlock items_;
  // A block's two runs of record keys, as the store answers them; kept between frames.
  std::vector<std::optional<PrefValue>> numbers_;
  std::vector<std::optional<PrefValue>> values_;
  bool outdated_ = false;
  bool readOnly_ = false;
};

}  // namespace casesim::web
