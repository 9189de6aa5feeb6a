#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

namespace casesim {

class Engine;
class GameObject;
struct DrawList;

// What a screen reader is told about one thing on the screen.
struct AccessibleNode {
  // Progress: a bar that shows how far something has come (min, max, value).
  enum class Role : std::uint8_t { Text, Heading, Button, Progress, Value, List, ListItem };
  Role role = Role::Text;
  std::uint32_t id = 0;  // stable while its scene object lives
  std::string name;
  std::string label;  // Value: what the value is ("Cash"); List: what it lists; Progress: the value said
  bool disabled = false;
  bool focused = false;
  bool selected = false;  // Button: the choice in force among its kind (the chosen case, the sort)
  bool current = false;   // Button: leads to the scene on screen
  Rect rect;
  float min = 0.0f, max = 0.0f, value = 0.0f;  // Progress
  int position = 0, setSize = 0;               // ListItem, 1-based; List: setSize
  int level = 0;                               // Heading
  std::uint32_t list = 0;                      // ListItem: the id of its list
};

// The frame's screen as a screen reader reads it, made from the draw list and the scene's UI
// elements: the scene's heading, then what is reachable (a dialog hides what lies under it),
// each section of the screen in its place from the top, its parts in paint order.
std::vector<AccessibleNode> accessibleNodes(const Engine& engine, const DrawList& list);

// Changes whenever the nodes may: a hash of what the nodes are made of (the reachable items'
// objects, rects, texts, slider values and colours, and the focus), far cheaper than the nodes.
std::uint64_t accessibleSignature(const Engine& engine, const DrawList& list);

// One line a node, fields joined by tabs (id, role, name, label, disabled, focused, x, y, w, h,
// min, max, value, position, setSize, level, list, selected, current), for the page to compare
// line by line.
void encodeNodes(const std::vector<AccessibleNode>& nodes, std::string& out);

// What a sighted player notices as it happens, said in words: a reveal, a sale, a rank up, a
// purchase refused for lack of money, a note beside a control.
class Announcer {
 public:
  // After each frame.
  void observe(const Engine& engine);
  // The lines since the last take, oldest first.
  std::vector<std::string> take();

 private:
  void observeReveal(const Engine& engine);
  // Says a reveal's line once, however many frames show it.
  void tell(std::string line);
  void observePresses(const Engine& engine);
  void observeRank(const Engine& engine);
  void observeNote(const Engine& engine);

  std::vector<std::string> said_;
  std::string revealed_;
  const GameObject* rankScene_ = nullptr;
  int rank_ = -1;
  std::string tapLevel_, autoLevel_;
  std::uint64_t noteScene_ = 0;
  std::uint64_t notesShown_ = 0;
};

}  // namespace casesim
