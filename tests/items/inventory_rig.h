/*
 * Builds the scenes that the inventory tests load. inventoryRig returns the build list, whose
 * builders create an item manager filled from the catalogue and an InventoryManager beside it; the
 * inventory scene adds cards, labels, buttons, the sale panel and a probe. The components are
 * joined by plain pointers within one scene, so they are valid only as long as that scene.
 */
#pragma once

#include <string>
#include <vector>

#include "content/content.h"
#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/item_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

// A small catalogue and the inventory component wired as the scene builders wire it, in a build
// whose scene 3 is an inventory scene and scene 1 a case scene that only records wins.
namespace casesim::testing {

// Positions in the scenes list of inventoryRig; moving an entry there means changing these too.
inline constexpr int kCaseRigScene = 1;
inline constexpr int kInventoryRigScene = 3;
inline constexpr int kOtherRigScene = 0;

// A grey that matches none of the tier colours, so a plate left untouched can be told from a
// coloured one.
inline const Color kTemplatePlate{0.5f, 0.5f, 0.5f, 1.0f};

// Kind and index both go into the text, so a card showing the wrong skin cannot match. The
// different separator in rigName also reveals a sprite and a name that were swapped.
inline std::string rigSprite(int kind, int index) {
  return std::string(kKindStems[kind]) + "." + std::to_string(index);
}
inline std::string rigName(int kind, int index) {
  return std::string(kKindStems[kind]) + " | " + std::to_string(index);
}

// Tarn: two skins, the second off the tier scale; corvel: six, the last of tier 3; knives: four,
// the last of tier 2; every other kind one skin of tier 2.
inline Catalogue rigCatalogue() {
  Catalogue c;
  for (int k = 0; k < kKindCount; ++k) {
    CatalogueKind kind;
    kind.stem = kKindStems[k];
    // The list length sets the number of skins in the kind. Tests rely on these sizes: number 2
    // and number 11050 have no entry because kinds 0 and 11 end at index 1 and 5.
    std::vector<std::int32_t> tiers = {2};
    if (k == 0) tiers = {1, 0};
    if (k == 11) tiers = {1, 1, 2, 2, 3, 3};
    if (k == kKnivesKind) tiers = {5, 4, 3, 2};
    // Sprites, names, tiers and prices are parallel lists: the same index means the same skin, so
    // each pass adds one entry to each.
    for (std::size_t i = 0; i < tiers.size(); ++i) {
      kind.sprites.push_back(rigSprite(k, static_cast<int>(i)));
      kind.names.push_back(rigName(k, static_cast<int>(i)));
      kind.tiers.push_back(tiers[i]);
      kind.prices.push_back(1.0f + static_cast<float>(i));
    }
    c.kinds.push_back(kind);
  }
  return c;
}

// Stands in for the sorting component: records what the list looked like when it was told.
class CollectProbe : public Component {
 public:
  InventoryManager* inventory = nullptr;
  int calls = 0;
  std::size_t cardsSeen = 0;
  std::string valueSeen;
  bool offerSeen = false;

  // Runs during the load and copies the state at that moment, because later changes to the list
  // would hide a call made too early.
  void GetInventoryItems() {
    ++calls;
    cardsSeen = inventory->parentTransform->childCount();
    valueSeen = inventory->valueText->text;
    offerSeen = inventory->engine().store().hasKey(keys::offer);
  }
  bool receivesFrameCalls() const override { return false; }
  // Lists GetInventoryItems as an operation so that it can be found by name; the tables are static
  // because the returned reference must stay valid.
  const ClassInfo& classInfo() const override {
    static const Operation ops[] = {CASESIM_OPERATION(CollectProbe, GetInventoryItems)};
    static const ClassInfo info{"CollectProbe", ops};
    return info;
  }
};

// The children follow the order in which viewOf reads them, and the third, Shadow, is its second
// image. Keep them in step with the card constants.
inline GameObject& rigCardTemplate(Scene& scene) {
  GameObject& card = scene.createTemplate("Card");
  card.addChild("TierPlate").addComponent<Image>().color = kTemplatePlate;
  card.addChild("Item").addComponent<Image>();
  card.addChild("Shadow").addComponent<Image>();
  card.addChild("Price").addComponent<Text>();
  card.addChild("Name").addComponent<Text>();
  return card;
}

inline ItemManager& addItemManager(Scene& scene, const Catalogue& catalogue) {
  auto& items = scene.createObject("Catalogue").addComponent<ItemManager>();
  items.fill(catalogue);
  return items;
}

// The click target is bound by operation name, so a misspelt name is not caught by the compiler.
inline GameObject& addButton(Scene& scene, const std::string& name, GameObject& parent, Component& target,
                             const std::string& operation) {
  GameObject& o = scene.createObject(name, &parent);
  o.addComponent<Image>();
  o.addComponent<Button>().bind(target, operation);
  return o;
}

inline void buildRigInventoryScene(Scene& scene, const Catalogue& catalogue) {
  ItemManager& items = addItemManager(scene, catalogue);
  RankManager& rank = addRankManager(scene);
  GameObject& page = scene.createObject("InventoryPage");
  auto& inv = page.addComponent<InventoryManager>();
  inv.ItemManagerScript = &items;
  inv.RankManagerScript = &rank;
  inv.itemGO = &rigCardTemplate(scene);
  GameObject& view = scene.createObject("List", &page);
  view.size = {1000, 1200};
  auto& scroll = view.addComponent<ScrollView>();
  GameObject& grid = scene.createObject("Grid", &view);
  grid.addComponent<GridLayout>();
  scroll.content = &grid;
  inv.parentTransform = &grid;
  inv.valueText = &addElement<Text>(scene, "Value", page);
  inv.inventoryScreenGO = &page;
  inv.collectionScreenGO = &scene.createObject("CollectionPage");
  // The inventory page is open and the collection page and sale panel are closed at the start,
  // which is the state the page and panel tests switch from.
  inv.collectionScreenGO->setActive(false);
  inv.sellUIButton = &addButton(scene, "SellButton", page, inv, "OpenSellUI");
  GameObject& panel = scene.createObject("SellPanel", &page);
  panel.setActive(false);
  inv.sellUI = &panel;
  inv.offerText = &addElement<Text>(scene, "Offer", panel);
  inv.offerNumberText = &addElement<Text>(scene, "DrawsLeft", panel);
  inv.offerMinText = &addElement<Text>(scene, "Min", panel);
  inv.offerMaxText = &addElement<Text>(scene, "Max", panel);
  inv.valueSlider = &addElement<Slider>(scene, "Slider", panel);
  inv.offerButton = &addButton(scene, "NewOffer", panel, inv, "GetNewOffer");
  inv.clickSound = &addElement<AudioSource>(scene, "Click", page);
  inv.clickSound->clip = "click";
  // The probe and the inventory point at each other: the inventory calls the probe, and the probe
  // reads the list and labels back through its pointer.
  auto& probe = scene.createObject("Sorter").addComponent<CollectProbe>();
  probe.inventory = &inv;
  inv.InventorySortManagerScript = &probe;
}

// The case scene's pair: the catalogue's hand-over slot and an inventory that only stores.
inline void buildRigCaseScene(Scene& scene, const Catalogue& catalogue) {
  ItemManager& items = addItemManager(scene, catalogue);
  auto& inv = scene.createObject("Inventory").addComponent<InventoryManager>();
  inv.ItemManagerScript = &items;
}

// Scenes 0, 2 and 4 are empty and serve to keep the numbering or as a place to leave to. The
// builders hold the catalogue by reference and run at each load, so it must outlive the build
// list.
inline BuildList inventoryRig(const Catalogue& catalogue) {
  BuildList build;
  build.scenes = {
      [](Scene&) {}, [&catalogue](Scene& s) { buildRigCaseScene(s, catalogue); },
      [](Scene&) {}, [&catalogue](Scene& s) { buildRigInventoryScene(s, catalogue); },
      [](Scene&) {},
  };
  return build;
}

}  // namespace casesim::testing
