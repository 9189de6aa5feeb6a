#include "protocol/accessibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "cases/active_case.h"
#include "cases/case_opener.h"
#include "cases/reveal_grid.h"
#include "cases/weapon_roll.h"
#include "economy/clicker_manager.h"
#include "economy/rank_manager.h"
#include "items/inventory_filter.h"
#include "items/inventory_manager.h"
#include "items/item_card.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/ui.h"
#include "scenes/press_note.h"
#include "variants/pc_case_opener.h"
#include "variants/pc_weapon_roll.h"
#include "variants/twitch_case_opener.h"
#include "variants/twitch_weapon_roll.h"

namespace casesim {

namespace {

using Role = AccessibleNode::Role;

// Cannot clash with an id from idOf: game objects are aligned to more than one byte, so the low
// bits of their addresses are even.
constexpr std::uint32_t kSceneHeadingId = 1;
// Left, centre, right, by TextAlign.
constexpr std::array<int, 9> kAlignColumn = {0, 1, 2, 0, 1, 2, 0, 1, 2};
// By build index. sceneHeading uses them only when the game has exactly as many scenes as there
// are names, so the length matters as much as the order.
constexpr std::array<const char*, 5> kPhoneSceneNames = {"Earn", "Cases", "Store", "Inventory", "Statistics"};

// A label that shows a value, said with what the value is; the captions around it are left out.
struct ValueLabel {
  std::string_view object;
  std::string_view label;
  std::string_view prefix;
  // Names of objects whose text addText drops; an empty entry is an unused slot.
  std::array<std::string_view, 2> captions;
};
constexpr std::array<ValueLabel, 3> kValues = {{
    {"MoneyChipAmount", "Cash", "$", {"MoneyChipPrefix", "MoneyChipUnit"}},
    {"KestrinChipAmount", "KP", "", {"KestrinChipUnit", ""}},
    {"Wallet", "Wallet", "", {"WalletCaption", ""}},
}};

// Buttons whose face says too little, or nothing, in words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kButtonNames = {{
    {"TapButton", "Coin"},
    {"SellClose", "Close"},
    {"SortSortByValue", "Sort by price, highest first"},
    {"SortSortByValueReverse", "Sort by price, lowest first"},
    {"SortSortByDate", "Sort oldest first"},
}};
constexpr std::string_view kCardPressLabel = "Show details";
// The navigation bar's operations, by the build index of the scene each opens.
constexpr std::array<std::string_view, 5> kSceneOperations = {"Open_ClickerScene", "Open_CaseScene", "Open_StoreScene",
                                                              "Open_InventoryScene", "Open_InfoScene"};
// A slider missing here is called by its object's name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kSliderNames = {{
    {"RankSlider", "Rank progress"},
    {"OfferSlider", "Offer"},
}};
// Matched against the grid and then its ancestors, nearest first, so a page's name covers a grid
// nested deep inside it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kListNames = {{
    {"InventoryPage", "Inventory"},
    {"CollectionPage", "Collection"},
}};

// Operations that spend money; a refused press of one is a purchase the player cannot afford.
constexpr std::array<std::string_view, 5> kPurchases = {"MoneyUpdate", "MoneyAutoUpdate", "BuyKestrinPoint", "OpenCase",
                                                        "FastOpenCase"};

// Gives an empty view for an unknown key, so callers test for empty and no key may map to an empty
// name. The view points at the table's own text.
template <std::size_t N>
std::string_view lookUp(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                        std::string_view key) {
  for (const auto& [k, v] : table)
    if (k == key) return v;
  return {};
}

bool endsWith(std::string_view name, std::string_view tail) {
  // The size test has to come first: for "Buy" and "Title", 3 - 5 would wrap around and substr
  // would throw.
  return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
}

// Depends on the address alone, so an object keeps its id from frame to frame while it lives, and
// a card's `list` matches the id of its grid's node without a lookup.
std::uint32_t idOf(const void* object) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object)); }

std::string wholeNumber(float v) { return std::to_string(std::lround(v)); }

// A label's lines read as one line.
std::string spoken(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

void appendWords(std::string& to, std::string_view words) {
  if (words.empty()) return;
  if (!to.empty()) to += ' ';
  to += spoken(words);
}

// The scene's components the tree and the announcer read, found in one pass when a scene
// loads: looking each up every frame would walk a 100,000-card inventory several times a frame.
struct SceneParts {
  std::uint64_t scene = 0;
  const CaseOpener* opener = nullptr;
  const WeaponRoll* roll = nullptr;
  const variants::VariantOpener* variantOpener = nullptr;
  const variants::VariantRoll* variantRoll = nullptr;
  const ClickerManager* clicker = nullptr;
  const InventoryManager* inventory = nullptr;
  const RankManager* rank = nullptr;
  const PressNote* notes = nullptr;
  const InventoryFilter* filter = nullptr;
};

// T is the class looked for and Base the slot's type, so two variants can share one slot. The name
// is compared first, which leaves the cast for exact matches; a subclass with a name of its own is
// not taken. A filled slot is kept, so the first match in component order wins.
template <class T, class Base = T>
void keepFirst(const Component* c, std::string_view name, std::string_view type, const Base*& slot) {
  if (!slot && name == type) slot = dynamic_cast<const T*>(c);
}

const SceneParts& partsOf(const Engine& engine) {
  static SceneParts parts;
  if (parts.scene == engine.sceneSerial()) return parts;
  parts = {engine.sceneSerial()};
  if (!engine.scene()) return parts;
  for (const Component* c : engine.scene()->components()) {
    if (c->destroyed()) continue;
    const std::string_view name = c->classInfo().name;
    keepFirst<CaseOpener>(c, name, "CaseOpener", parts.opener);
    keepFirst<WeaponRoll>(c, name, "WeaponRoll", parts.roll);
    keepFirst<PC_CaseOpener, variants::VariantOpener>(c, name, "PC_CaseOpener", parts.variantOpener);
    keepFirst<Twitch_CaseOpener, variants::VariantOpener>(c, name, "Twitch_CaseOpener", parts.variantOpener);
    keepFirst<PC_WeaponRoll, variants::VariantRoll>(c, name, "PC_WeaponRoll", parts.variantRoll);
    keepFirst<Twitch_WeaponRoll, variants::VariantRoll>(c, name, "Twitch_WeaponRoll", parts.variantRoll);
    keepFirst<ClickerManager>(c, name, "ClickerManager", parts.clicker);
    keepFirst<InventoryManager>(c, name, "InventoryManager", parts.inventory);
    keepFirst<RankManager>(c, name, "RankManager", parts.rank);
    keepFirst<PressNote>(c, name, "PressNote", parts.notes);
    keepFirst<InventoryFilter>(c, name, "InventoryFilter", parts.filter);
  }
  return parts;
}

std::string sceneHeading(const Engine& engine) {
  // Tested before the build index, so a variant's scene is named by its opener whatever its index.
  if (partsOf(engine).variantOpener) return "Case opener";
  const int index = engine.activeSceneBuildIndex();
  // With five scenes, index 3 gives "Inventory"; another scene count or a negative index gives
  // "Game".
  if (engine.sceneCount() == static_cast<int>(kPhoneSceneNames.size()) && index >= 0)
    return kPhoneSceneNames[static_cast<std::size_t>(index)];
  return "Game";
}

const ValueLabel* valueLabelOf(std::string_view name) {
  for (const ValueLabel& v : kValues)
    if (v.object == name) return &v;
  return nullptr;
}

bool isCaption(std::string_view name) {
  for (const ValueLabel& v : kValues)
    for (std::string_view caption : v.captions)
      if (!caption.empty() && caption == name) return true;
  return false;
}

// The card of a grid that `o` belongs to, or null.
const GameObject* cardOf(const GameObject* o) {
  // Climbs until the parent is a grid, so a label deep inside a card leads to the grid's direct
  // child. The grid itself is no card, unless it lies in another grid.
  for (; o && o->parent(); o = o->parent())
    if (o->parent()->getComponent<GridLayout>()) return o;
  return nullptr;
}

// The tier of a card, from the symbol the inventory gave it: 1..5, or 0 when it shows none.
// `card` holds the parts as drawn: the card's own, or the stand-in drawn in its place.
int cardTier(const InventoryManager* inventory, const GameObject& card) {
  if (!inventory || card.childCount() <= card::kTierSymbol) return 0;
  const Image* symbol = card.child(card::kTierSymbol)->getComponent<Image>();
  if (!symbol) return 0;
  const auto& symbols = inventory->tierSymbols;
  const auto at = std::find(symbols.begin(), symbols.end(), symbol->sprite);
  // The order of tierSymbols is the order of the tiers: a sprite found at index 2 is tier 3.
  return at == symbols.end() ? 0 : static_cast<int>(at - symbols.begin()) + 1;
}

// Joins name, tier and price and leaves out what is missing: the label "Viper", the third symbol
// and "$4.20" give "Viper, tier 3, $4.20".
std::string cardName(const InventoryManager* inventory, const GameObject& card) {
  const auto text = [&](std::size_t child) -> std::string {
    if (card.childCount() <= child) return {};
    const Text* t = card.child(child)->getComponent<Text>();
    return t ? spoken(t->text) : std::string();
  };
  std::string name = text(card::kNameLabel);
  if (const int tier = cardTier(inventory, card); tier > 0) name += ", tier " + std::to_string(tier);
  if (const std::string price = text(card::kPriceLabel); !price.empty()) name += ", " + price;
  return name;
}

// The title of the card a button sits on, when it is the card's one button: the two upgrade
// buttons are told apart by their cards.
std::string cardTitle(const GameObject& button) {
  const GameObject* card = button.parent();
  // The card must lie at least two levels below the root. A button placed straight on a section of
  // the screen therefore gets no title.
  if (!card || !card->parent() || !card->parent()->parent()) return {};
  std::string title;
  for (std::size_t i = 0; i < card->childCount(); ++i) {
    const GameObject& sibling = *card->child(i);
    // With a second button among the siblings the title would not tell them apart, so any title
    // already found is dropped too.
    if (&sibling != &button && sibling.getComponent<Button>()) return {};
    if (const Text* t = sibling.getComponent<Text>(); t && endsWith(sibling.name, "Title") && sibling.activeSelf())
      title = spoken(t->text);
  }
  return title;
}

// What a button's face says, left to right, after the title of its card.
std::string buttonName(const Button& button) {
  const GameObject& object = button.gameObject();
  if (const std::string_view fixed = lookUp(kButtonNames, object.name); !fixed.empty()) return std::string(fixed);
  struct Words {
    int column;
    std::string_view text;
  };
  std::vector<Words> words;
  std::vector<const GameObject*> pending{&object};
  while (!pending.empty()) {
    const GameObject* o = pending.back();
    pending.pop_back();
    // An inactive object takes its whole subtree with it, while a shadow or a disabled label loses
    // only its own words.
    if (!o->activeSelf()) continue;
    if (const Text* t = o->getComponent<Text>(); t && t->enabled && !endsWith(o->name, "Shadow"))
      words.push_back({kAlignColumn[static_cast<std::size_t>(t->align)], t->text});
    // Pushed last to first, so the stack gives the children back in child order. The stable sort
    // below keeps that order within a column.
    for (std::size_t i = o->childCount(); i-- > 0;) pending.push_back(o->child(i));
  }
  // "$50" aligned right (column 2) and "Buy" aligned left (column 0) read "Buy $50", whichever
  // comes first among the children.
  std::stable_sort(words.begin(), words.end(), [](const Words& a, const Words& b) { return a.column < b.column; });
  std::string name = cardTitle(object);
  for (const Words& w : words) appendWords(name, w.text);
  return name.empty() ? "Button" : name;
}

bool isPurchase(const Button& button) {
  return std::any_of(button.onClick.begin(), button.onClick.end(), [](const ButtonBinding& b) {
    return std::find(kPurchases.begin(), kPurchases.end(), b.operation) != kPurchases.end();
  });
}

bool bindsTo(const Button& button, std::string_view operation) {
  return std::any_of(button.onClick.begin(), button.onClick.end(),
                     [&](const ButtonBinding& b) { return b.operation == operation; });
}

// The section of the screen (a child of the canvas root) that `o` lies in.
const GameObject* sectionOf(const GameObject* o) {
  while (o && o->parent() && o->parent()->parent()) o = o->parent();
  // An object just under the root is its own section; the root, having no parent, returns itself.
  return o;
}

// The block of its section that `o` belongs to: its outermost holder narrower than the section
// (a card, a bar, a list), or `o` itself.
const GameObject& blockOf(const GameObject& o) {
  const GameObject* section = sectionOf(&o);
  const Rect whole = section->canvasRect();
  const GameObject* block = &o;
  for (const GameObject* p = &o; p && p != section; p = p->parent()) {
    const Rect r = p->canvasRect();
    if (r.w < whole.w - 1) block = p;
  }
  return *block;
}

class TreeBuilder {
 public:
  TreeBuilder(const Engine& engine, std::vector<AccessibleNode>& nodes) : engine_(engine), nodes_(nodes) {}

  void add(const DrawItem& item) {
    if (item.kind == DrawItem::Kind::Focus || !item.object) return;
    const GameObject* o = item.object;
    if (const GameObject* card = cardOf(o)) return addCard(*card, item.clip);
    const Button* button = buttonOf(o);
    // A list's own button is said with each card it stands for.
    if (button && standsForCards(*button)) return;
    if (button) return addToButton(*button);
    if (item.kind == DrawItem::Kind::Slider) return addSlider(item);
    if (item.kind == DrawItem::Kind::Text) addText(item);
  }

  // Section by section from the top, in each block by block from the top (what lies side by side
  // is read block after block), and in a block in paint order.
  void finish() {
    std::stable_sort(nodes_.begin(), nodes_.end(),
                     [&](const AccessibleNode& a, const AccessibleNode& b) { return placeOf(a) < placeOf(b); });
  }

 private:
  const Button* buttonOf(const GameObject* o) const {
    for (; o; o = o->parent())
      if (const auto* b = o->getComponent<Button>()) {
        // A dialog's scrim closes it but is no control of its own.
        const Rect r = o->canvasRect();
        const Vec2 canvas = engine_.canvas();
        // A button that covers the whole canvas ends the search, so a dialog's texts below it in
        // the tree become nodes of their own instead of all being folded into one button.
        if (r.x <= 0 && r.y <= 0 && r.x + r.w >= canvas.x && r.y + r.h >= canvas.y) return nullptr;
        return b;
      }
    return nullptr;
  }

  AccessibleNode* find(const void* key) {
    const auto at = index_.find(key);
    return at == index_.end() ? nullptr : &nodes_[at->second];
  }
  AccessibleNode& make(const void* key, Role role, const GameObject& section) {
    index_.emplace(key, nodes_.size());
    sections_.emplace(idOf(key), Place{sectionOf(&section)->canvasRect().y, blockOf(section).canvasRect().y});
    AccessibleNode& node = nodes_.emplace_back();
    node.role = role;
    node.id = idOf(key);
    return node;
  }
  // Where a node is read: its section's top, then its block's.
  using Place = std::pair<float, float>;
  Place placeOf(const AccessibleNode& node) const {
    const auto at = sections_.find(node.id);
    return at == sections_.end() ? Place{-1.0f, -1.0f} : at->second;
  }

  // Only the cards in view are drawn, so the card is looked for among those first: a list of
  // 100,000 is not searched for each card of each frame.
  // Positions and sizes count the cells, so a filtered list reads "3 of 12" among what it shows.
  static std::size_t placeInGrid(const GameObject& grid, const GameObject& card, const Rect& clip) {
    const GridLayout* layout = grid.getComponent<GridLayout>();
    const std::size_t count = shownCount(grid);
    const auto childAt = [&](std::size_t cell) { return grid.child(layout ? layout->shownChild(cell) : cell); };
    std::size_t first = 0, last = count;
    if (layout && clip.w > 0) {
      const float top = grid.canvasRect().y;
      std::tie(first, last) = layout->visibleRange(clip.y - top, clip.y + clip.h - top, count);
    }
    for (std::size_t i = first; i < last; ++i)
      if (childAt(i) == &card) return i;
    for (std::size_t i = 0; i < count; ++i)
      if (childAt(i) == &card) return i;
    return 0;
  }

  static std::size_t shownCount(const GameObject& grid) {
    const GridLayout* layout = grid.getComponent<GridLayout>();
    return layout ? layout->shownCount() : grid.childCount();
  }

  void addCard(const GameObject& card, const Rect& clip) {
    if (find(&card)) return;
    const GameObject& grid = *card.parent();
    if (!find(&grid)) {
      AccessibleNode& list = make(&grid, Role::List, grid);
      const GameObject* page = &grid;
      while (page && lookUp(kListNames, page->name).empty()) page = page->parent();
      list.label = page ? std::string(lookUp(kListNames, page->name)) : "List";
      list.rect = grid.parent() ? grid.parent()->canvasRect() : grid.canvasRect();
      list.setSize = static_cast<int>(shownCount(grid));
    }
    AccessibleNode& node = make(&card, Role::ListItem, card);
    // Where it is drawn, inside its viewport, so touch exploration finds it there.
    node.rect = card.canvasRect().within(clip);
    // Read from what is drawn, so the tree never makes the parts of the cards it names.
    const GameObject& shown = engine_.scene()->standIns().childrenOf(card);
    node.name = cardName(partsOf(engine_).inventory, shown);
    node.list = idOf(&grid);
    node.setSize = static_cast<int>(shownCount(grid));
    node.position = static_cast<int>(placeInGrid(grid, card, clip)) + 1;
    // A card a press opens says what the press does.
    const Button* press = grid.parent() ? grid.parent()->getComponent<Button>() : nullptr;
    if (press && standsForCards(*press)) {
      node.label = kCardPressLabel;
      node.focused = engine_.focus().focused() == &card;
    }
  }

  void addToButton(const Button& button) {
    const GameObject& object = button.gameObject();
    if (find(&object)) return;
    AccessibleNode& node = make(&object, Role::Button, object);
    node.rect = object.canvasRect();
    node.disabled = !button.interactable || !button.enabled;
    node.focused = engine_.focus().focused() == &object;
    node.name = buttonName(button);
    describeChoice(button, node);
  }

  // A case of the strip is the chosen one, or locked until a rank; the sort in force is chosen
  // too; a navigation button leads to the scene on screen.
  void describeChoice(const Button& button, AccessibleNode& node) const {
    const int scene = engine_.activeSceneBuildIndex();
    if (engine_.sceneCount() == static_cast<int>(kSceneOperations.size()) && scene >= 0)
      node.current = bindsTo(button, kSceneOperations[static_cast<std::size_t>(scene)]);
    if (const InventoryFilter* filter = partsOf(engine_).filter)
      for (const GameObject* mark : filter->sortMarks)
        if (mark && mark->activeSelf() && mark->parent() == &button.gameObject()) node.selected = true;
    const CaseOpener* opener = partsOf(engine_).opener;
    if (!opener) return;
    const auto& choices = opener->caseSelectButtons;
    const auto at = std::find(choices.begin(), choices.end(), &button);
    if (at == choices.end()) return;
    const auto c = static_cast<std::size_t>(at - choices.begin());
    node.selected = static_cast<std::size_t>(storedActiveCase(engine_.store(), opener->caseCosts.size())) == c;
    if (c < opener->caseRankRequires.size() && opener->RankManagerScript &&
        opener->RankManagerScript->rankNumber < opener->caseRankRequires[c])
      node.name += ", locked: reach rank " + std::to_string(opener->caseRankRequires[c]);
  }

  void addSlider(const DrawItem& item) {
    AccessibleNode& node = make(item.object, Role::Progress, *item.object);
    const std::string_view name = lookUp(kSliderNames, item.object->name);
    node.name = name.empty() ? item.object->name : std::string(name);
    node.rect = item.rect;
    node.min = item.sliderMin;
    node.max = item.sliderMax;
    node.value = item.sliderValue;
    node.label = wholeNumber(item.sliderValue - item.sliderMin) + " of " + wholeNumber(item.sliderMax - item.sliderMin);
  }

  void addText(const DrawItem& item) {
    const std::string& name = item.object->name;
    // A shadow would say its label's words twice, and a caption is already covered by its value's
    // label or prefix.
    if (endsWith(name, "Shadow") || isCaption(name) || find(item.object)) return;
    const ValueLabel* value = valueLabelOf(name);
    const Role role = value ? Role::Value : endsWith(name, "Title") ? Role::Heading : Role::Text;
    AccessibleNode& node = make(item.object, role, *item.object);
    node.rect = item.rect;
    // For "MoneyChipAmount" showing "250" the name is "$250" and the label "Cash".
    node.name = value ? std::string(value->prefix) + spoken(item.text) : spoken(item.text);
    if (value) node.label = value->label;
    if (role == Role::Heading) node.level = 2;
  }

  const Engine& engine_;
  std::vector<AccessibleNode>& nodes_;
  std::unordered_map<const void*, std::size_t> index_;
  std::unordered_map<std::uint32_t, Place> sections_;
};

void appendFloat(std::string& out, float v) {
  char buf[32];
  // Nine significant digits bring any float back exactly, and even a text like -1.17549435e-38
  // fits the buffer with room to spare.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  out += buf;
}

// Tabs and line breaks delimit the encoding, so none may stand in a text.
void appendField(std::string& out, std::string_view text) {
  for (char c : text) out += (c == '\t' || c == '\n') ? ' ' : c;
}

}  // namespace

std::vector<AccessibleNode> accessibleNodes(const Engine& engine, const DrawList& list) {
  std::vector<AccessibleNode> nodes;
  AccessibleNode& heading = nodes.emplace_back();
  heading.role = Role::Heading;
  heading.id = kSceneHeadingId;
  heading.name = sceneHeading(engine);
  heading.level = 1;
  TreeBuilder builder(engine, nodes);
  // Starts where accessibleSignature does, so both look at the same items. The heading is filled
  // in before this loop, as adding nodes may move it.
  for (std::size_t i = reachableFrom(list); i < list.items.size(); ++i) builder.add(list.items[i]);
  builder.finish();
  return nodes;
}

namespace {

// FNV-1a.
class Hash {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  // A pointer counts by what it points at, its address.
  template <class T>
  void add(const T& v) {
    if constexpr (std::is_pointer_v<T>) {
      const auto address = reinterpret_cast<std::uintptr_t>(v);
      bytes(&address, sizeof address);
    } else {
      // Takes the raw bytes, so a type passed here must have no padding, which could differ
      // between equal values.
      bytes(&v, sizeof v);
    }
  }
  std::uint64_t value = 14695981039346656037ull;
};

}  // namespace

std::uint64_t accessibleSignature(const Engine& engine, const DrawList& list) {
  Hash h;
  h.add(engine.scene());
  h.add(engine.focus().focused());
  for (std::size_t i = reachableFrom(list); i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind == DrawItem::Kind::Mesh) continue;
    h.add(item.object);
    h.add(item.rect);
    h.add(item.color);
    h.add(item.sliderValue);
    h.bytes(item.text.data(), item.text.size());
  }
  return h.value;
}

void encodeNodes(const std::vector<AccessibleNode>& nodes, std::string& out) {
  out.clear();
  for (const AccessibleNode& n : nodes) {
    out += std::to_string(n.id);
    out += '\t';
    out += std::to_string(static_cast<int>(n.role));
    out += '\t';
    appendField(out, n.name);
    out += '\t';
    appendField(out, n.label);
    out += n.disabled ? "\t1" : "\t0";
    out += n.focused ? "\t1" : "\t0";
    // Whole canvas units place an element well enough, and print far faster than floats.
    for (float v : {n.rect.x, n.rect.y, n.rect.w, n.rect.h}) {
      out += '\t';
      out += std::to_string(std::lround(v));
    }
    for (float v : {n.min, n.max, n.value}) {
      out += '\t';
      if (n.role == Role::Progress)
        appendFloat(out, v);
      else
        out += '0';
    }
    for (long v : {long{n.position}, long{n.setSize}, long{n.level}, static_cast<long>(n.list)}) {
      out += '\t';
      out += std::to_string(v);
    }
    out += n.selected ? "\t1" : "\t0";
    out += n.current ? "\t1" : "\t0";
    out += '\n';
  }
}

void Announcer::observe(const Engine& engine) {
  observeReveal(engine);
  observePresses(engine);
  observeRank(engine);
  observeNote(engine);
}

// Hands over the queued lines and leaves the queue empty, so each is delivered once.
std::vector<std::string> Announcer::take() { return std::exchange(said_, {}); }

// The reveal is told once its skin's name shows, with the tier and the value the card shows.
void Announcer::observeReveal(const Engine& engine) {
  const GameObject* screen = nullptr;
  const Text* name = nullptr;
  std::string value;
  std::string rarity;
  int tier = 0;
  const SceneParts& parts = partsOf(engine);
  if (const CaseOpener* opener = parts.opener; opener && opener->weaponScreen) {
    const WeaponRoll* roll = parts.roll;
    screen = opener->weaponScreen;
    if (roll) {
      name = roll->weaponName;
      tier = roll->weaponTier;
      if (roll->weaponPriceTxt) value = spoken(roll->weaponPriceTxt->text);
      if (roll->weaponOddsTxt) rarity = roll->weaponOddsTxt->text;
    }
  } else if (const variants::VariantOpener* variant = parts.variantOpener; variant && variant->weaponScreen) {
    screen = variant->weaponScreen;
    if (const variants::VariantRoll* roll = parts.variantRoll) {
      name = roll->weaponName;
      tier = roll->weaponTier;
    }
  }
  const RevealGrid* grid = parts.roll ? parts.roll->RevealGridScript : nullptr;
  if (grid && grid->panel->activeInHierarchy()) {
    tell("You unboxed " + spoken(grid->announcement));
    return;
  }
  if (!screen || !name || !screen->activeInHierarchy() || !name->gameObject().activeInHierarchy() ||
      name->text.empty()) {
    revealed_.clear();
    return;
  }
  std::string line = "You unboxed " + spoken(name->text);
  if (tier > 0) line += ", tier " + std::to_string(tier);
  if (!value.empty()) line += ", " + value;
  if (!rarity.empty()) line += ", " + rarity;
  tell(line);
}

void Announcer::tell(std::string line) {
  if (line == revealed_) return;
  revealed_ = line;
  said_.push_back(std::move(line));
}

void Announcer::observePresses(const Engine& engine) {
  const ClickerManager* clicker = partsOf(engine).clicker;
  const auto levelOf = [](const Text* t) { return t ? t->text : std::string(); };
  const std::string tapLevel = clicker ? levelOf(clicker->moneyUpdateLvlTxt) : std::string();
  const std::string autoLevel = clicker ? levelOf(clicker->moneyUpdateAutoLvlTxt) : std::string();
  for (const Engine::Press& press : engine.presses()) {
    const Button& button = *press.button;
    // The clicker's upgrade buttons stay pressable; a press that buys no level found too little money.
    const bool upgradeFailed = (bindsTo(button, "MoneyUpdate") && tapLevel == tapLevel_) ||
                               (bindsTo(button, "MoneyAutoUpdate") && autoLevel == autoLevel_);
    const bool explained = partsOf(engine).notes && partsOf(engine).notes->explains(button);
    if (isPurchase(button) && !explained && (press.refused || upgradeFailed))
      said_.push_back("Not enough money: " + buttonName(button));
    const InventoryManager* inventory = partsOf(engine).inventory;
    if (!press.refused && bindsTo(button, "SellInventory") && inventory && inventory->offerText)
      said_.push_back("Sold your inventory for " + spoken(inventory->offerText->text));
  }
  tapLevel_ = tapLevel;
  autoLevel_ = autoLevel;
}

// A note beside a control is said as it shows, unless the page tells it in its own words.
void Announcer::observeNote(const Engine& engine) {
  const PressNote* notes = partsOf(engine).notes;
  const std::uint64_t scene = engine.sceneSerial();
  const std::uint64_t shown = notes ? notes->shown() : 0;
  if (scene == noteScene_ && shown != notesShown_ && notes->spoken() && notes->noteText)
    said_.push_back(spoken(notes->noteText->text));
  noteScene_ = scene;
  notesShown_ = shown;
}

void Announcer::observeRank(const Engine& engine) {
  const RankManager* rank = partsOf(engine).rank;
  const GameObject* scene = rank ? &rank->gameObject() : nullptr;
  // -1 stands for no rank manager; the rank_ >= 0 test below then treats the next sighting as a
  // first one.
  const int number = rank ? rank->rankNumber : -1;
  // A rise counts only on the same object as last time, so loading a scene at a high rank says
  // nothing. The spoken rank is one more than rankNumber: going from 2 to 3 says "rank 4".
  if (scene == rankScene_ && rank_ >= 0 && number > rank_)
    said_.push_back("Rank up: rank " + std::to_string(number + 1));
  rankScene_ = scene;
  rank_ = number;
}

}  // namespace casesim
