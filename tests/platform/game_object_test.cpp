/*
 * Checks the object tree of a scene: sibling order, active state, canvas positions, spawned copies
 * and children that are made on first look. HierarchyRig offers an empty scene for building small
 * trees, and CardRig a template whose references point both inside and outside itself. Tests on
 * order name children by single letters, so one string shows the whole row, and refused operations
 * are followed by a check that nothing moved. The spawn tests follow a copy from its awake inside
 * spawn to the unloading of its scene, reading the calls from the log that the probes share.
 */
#include "platform/game_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/engine_rig.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::addProbe;
using testing::CallLog;
using testing::callsOf;
using testing::Probe;
using testing::TestGame;

// One empty scene to build hierarchies in.
struct HierarchyRig {
  // build is static because it runs while the rig is still being constructed. The load in the
  // constructor is what makes scene() usable, as it dereferences the current scene.
  TestGame game{build()};
  HierarchyRig() { game.load(0); }
  static BuildList build() {
    BuildList b;
    b.scenes = {[](Scene&) {}};
    return b;
  }
  Scene& scene() { return *game.engine->scene(); }
  // A parent with children named by the letters of `names`.
  GameObject& row(const std::string& names) {
    // Each letter becomes one child, appended in order: "ABCD" gives A the index 0 and D the index
    // 3.
    GameObject& parent = scene().createObject("Row");
    for (char n : names) parent.addChild(std::string(1, n));
    return parent;
  }
};

// With one-letter names the result reads as the order of the row, so a failed comparison shows at
// once where each child ended up.
std::string childNames(const GameObject& parent) {
  std::string out;
  for (std::size_t i = 0; i < parent.childCount(); ++i) out += parent.child(i)->name;
  return out;
}

// Looks at the link from both ends: the parent's list by index, and each child's own idea of its
// index and parent.
TEST(GameObject, SiblingIndexIsThePlaceAmongTheParentsChildren) {
  HierarchyRig rig;
  GameObject& row = rig.row("ABCD");
  for (std::size_t i = 0; i < row.childCount(); ++i) {
    EXPECT_EQ(row.child(i)->siblingIndex(), i);
    EXPECT_EQ(row.child(i)->parent(), &row);
  }
}

// The target index counts places after the move, and expected is the resulting row of ABCDE.
struct MoveCase {
  std::size_t from;
  std::size_t to;
  const char* expected;
};

class GameObjectSetSiblingIndex : public ::testing::TestWithParam<MoveCase> {};

// The child is taken out first and then put in at the target. From 1 to 3, B leaves ACDE and goes
// in at index 3, giving ACDBE; C and D shift left by one and E stays.
TEST_P(GameObjectSetSiblingIndex, MovesOneChildAndShiftsTheOnesBetween) {
  const MoveCase& c = GetParam();
  HierarchyRig rig;
  GameObject& row = rig.row("ABCDE");
  GameObject* moved = row.child(c.from);
  moved->setSiblingIndex(c.to);
  EXPECT_EQ(childNames(row), c.expected);
  // An index past the end means the last place: 99 in a row of five ends up at 4.
  EXPECT_EQ(moved->siblingIndex(), std::min(c.to, row.childCount() - 1));
}

INSTANTIATE_TEST_SUITE_P(GameObject, GameObjectSetSiblingIndex,
                         ::testing::Values(MoveCase{1, 3, "ACDBE"}, MoveCase{3, 1, "ADBCE"}, MoveCase{0, 4, "BCDEA"},
                                           MoveCase{4, 0, "EABCD"}, MoveCase{2, 2, "ABCDE"}, MoveCase{0, 99, "BCDEA"}),
                         [](const auto& info) {
                           return "From" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

TEST(GameObject, ReorderChildrenPutsThemInTheGivenOrder) {
  HierarchyRig rig;
  GameObject& row = rig.scene().createObject("Row");
  std::vector<GameObject*> order;
  for (int i = 0; i < 200; ++i) order.push_back(&row.addChild("c" + std::to_string(i)));
  // A fixed seed makes a failure repeatable. Each round shuffles the order left by the round
  // before, so the reorder starts from an already mixed row.
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    row.reorderChildren(order);
    ASSERT_EQ(row.childCount(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(row.child(i), order[i]);
      // Besides the list itself, each child must report its new place; an index remembered from
      // before the reorder would fail here.
      EXPECT_EQ(order[i]->siblingIndex(), i);
    }
  }
}

// The message is compared word for word, so it tells which of the three checks refused the order:
// count, membership or repetition.
struct BadOrderCase {
  const char* name;
  std::vector<int> order;  // indexes of the children ABCD; -1 names an object that is not a child
  const char* message;
};

class GameObjectReorderChildren : public ::testing::TestWithParam<BadOrderCase> {};

TEST_P(GameObjectReorderChildren, RejectsAnOrderThatIsNotAPermutationAndChangesNothing) {
  const BadOrderCase& c = GetParam();
  HierarchyRig rig;
  GameObject& row = rig.row("ABCD");
  // A grandchild is the hardest stranger to spot: it belongs to the same tree, but its parent is A
  // and not the row.
  GameObject& stranger = row.child(0)->addChild("grandchild");
  std::vector<GameObject*> order;
  for (int i : c.order) order.push_back(i < 0 ? &stranger : row.child(static_cast<std::size_t>(i)));
  try {
    row.reorderChildren(order);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  // In StrangerLast and TwiceAtTheEnd the bad entry comes after three good ones, so an
  // implementation that moved children while checking would leave a changed row here. The
  // grandchild must also still sit under A.
  EXPECT_EQ(childNames(row), "ABCD");
  EXPECT_EQ(row.child(0)->childCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    GameObject, GameObjectReorderChildren,
    ::testing::Values(BadOrderCase{"TooFew", {3, 2, 1}, "reorderChildren: wrong number of children"},
                      BadOrderCase{"TooMany", {3, 2, 1, 0, 0}, "reorderChildren: wrong number of children"},
                      BadOrderCase{"Stranger", {3, 2, -1, 0}, "reorderChildren: not a child"},
                      BadOrderCase{"StrangerLast", {3, 2, 1, -1}, "reorderChildren: not a child"},
                      BadOrderCase{"Twice", {3, 1, 1, 0}, "reorderChildren: a child given twice"},
                      BadOrderCase{"TwiceAtTheEnd", {0, 1, 2, 0}, "reorderChildren: a child given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ActiveCase {
  bool grandparent, parent, self;
};

class GameObjectActiveInHierarchy : public ::testing::TestWithParam<ActiveCase> {};

// activeSelf reports the object's own flag whatever its ancestors are, while activeInHierarchy is
// that flag combined with those of the parent and the grandparent.
TEST_P(GameObjectActiveInHierarchy, NeedsTheObjectAndEveryAncestorActive) {
  const ActiveCase& c = GetParam();
  HierarchyRig rig;
  GameObject& grandparent = rig.scene().createObject("G");
  GameObject& parent = grandparent.addChild("P");
  GameObject& self = parent.addChild("S");
  grandparent.setActive(c.grandparent);
  parent.setActive(c.parent);
  self.setActive(c.self);
  EXPECT_EQ(self.activeSelf(), c.self);
  EXPECT_EQ(self.activeInHierarchy(), c.grandparent && c.parent && c.self);
  EXPECT_EQ(parent.activeInHierarchy(), c.grandparent && c.parent);
}

INSTANTIATE_TEST_SUITE_P(GameObject, GameObjectActiveInHierarchy,
                         ::testing::Values(ActiveCase{true, true, true}, ActiveCase{true, true, false},
                                           ActiveCase{true, false, true}, ActiveCase{false, true, true},
                                           ActiveCase{false, false, false}),
                         [](const auto& info) {
                           auto flag = [](bool on) { return on ? "On" : "Off"; };
                           return std::string(flag(info.param.grandparent)) + flag(info.param.parent) +
                                  flag(info.param.self);
                         });

TEST(GameObject, CanvasPositionAddsParentsAndGridCells) {
  HierarchyRig rig;
  GameObject& panel = rig.scene().createObject("Panel");
  panel.position = {100, 200, 0};
  GameObject& grid = panel.addChild("Grid");
  grid.position = {10, 20, 0};
  auto& layout = grid.addComponent<GridLayout>();
  layout.columns = 2;
  // The cell size follows from these children: 300 by 400, plus a gap of 20, makes a step of 320
  // across and 420 down.
  for (int i = 0; i < 5; ++i) grid.addChild("cell").size = {300, 400};
  GameObject& label = grid.child(3)->addChild("Label");
  label.position = {5, 6, 0};
  label.size = {50, 60};
  // Child 3 sits in row 1, column 1.
  const Vec2 cell = layout.cellPosition(3);
  // The first cell begins at 20, 20, so row 1, column 1 lies at 340, 440. With the panel and the
  // grid adding 110, 220, the child is at 450, 660 and its label, offset by 5, 6, at 455, 666.
  EXPECT_EQ(cell, (Vec2{20 + 320, 20 + 420}));
  EXPECT_EQ(grid.child(3)->canvasPosition(), (Vec2{110 + cell.x, 220 + cell.y}));
  EXPECT_EQ(label.canvasRect(), (Rect{115 + cell.x, 226 + cell.y, 50, 60}));
}

// A grid's hidden flags and tags sit beside it, one per child index; every move of the children
// takes them along, so each child keeps its own in any order, and a child added later has neither.
TEST(GameObject, EveryMoveOfTheChildrenTakesTheirGridFlagsAndTagsAlong) {
  // A randomised check that uses each child's name as the truth. Tag and hidden flag are computed
  // from the letter, so after any series of moves the expected values can be worked out again
  // without tracking where a child went.
  HierarchyRig rig;
  GameObject& row = rig.row("ABCDEFGHIJKL");
  auto& grid = row.addComponent<GridLayout>();
  // A gives 0, B gives 10, up to L with 110. Lower-case names belong to children added during the
  // run, which must read as untagged.
  const auto tagOf = [](const GameObject& c) {
    return c.name[0] >= 'a' ? GridLayout::kUntagged : 10 * (c.name[0] - 'A');
  };
  // Character codes divisible by 3 pick out B, E, H and K, so hidden children are spread through
  // the row and not grouped at one end.
  const auto hides = [](const GameObject& c) { return c.name[0] >= 'A' && c.name[0] <= 'L' && c.name[0] % 3 == 0; };
  std::vector<std::uint8_t> hidden;
  for (std::size_t i = 0; i < row.childCount(); ++i) {
    grid.tagChild(i, tagOf(*row.child(i)));
    hidden.push_back(hides(*row.child(i)) ? 1 : 0);
  }
  grid.showFiltered(hidden);
  std::mt19937 draw(11);
  char added = 'a';
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = row.childCount();
    std::vector<std::uint32_t> from(n);
    std::iota(from.begin(), from.end(), 0u);
    std::shuffle(from.begin(), from.end(), draw);
    // order and from describe the same arrangement in two forms: order[i] is the child now at
    // index from[i]. This lets case 3 pass a matching prefix of pointers together with the
    // indexes.
    std::vector<GameObject*> order;
    for (std::uint32_t i : from) order.push_back(row.child(i));
    // One of the ways to change the row is drawn each round. The last adds children named a to h;
    // once those eight exist it does nothing, and the round merely repeats the checks.
    switch (draw() % 5) {
      case 0:
        row.child(draw() % n)->setSiblingIndex(draw() % n);
        break;
      case 1:
        row.reorderChildren(order);
        break;
      case 2:
        row.permuteChildren(from);
        break;
      case 3:
        // The number of known children ranges from none to all n, covering both ends of the
        // optional prefix.
        row.permuteChildren(from, std::span<GameObject* const>(order).first(draw() % (n + 1)));
        break;
      default:
        if (added <= 'h') row.addChild(std::string(1, added++));
    }
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < row.childCount(); ++i) {
      const GameObject& c = *row.child(i);
      ASSERT_EQ(grid.childTag(i), tagOf(c)) << c.name << " round " << round;
      ASSERT_EQ(grid.hidden(i), hides(c)) << c.name << " round " << round;
      ASSERT_EQ(c.hidden(), hides(c)) << c.name << " round " << round;
      // shown holds the indexes of the visible children before i, so its size is the cell expected
      // for i. A hidden child gets the same number: with A shown and B hidden, both B and C report
      // cell 1.
      ASSERT_EQ(grid.cellOf(i), shown.size()) << c.name << " round " << round;
      if (!hides(c)) shown.push_back(i);
    }
    ASSERT_EQ(grid.shownCount(), shown.size());
    // shownChild is the way back from cell to child index and has to agree with the list gathered
    // above.
    for (std::size_t cell = 0; cell < shown.size(); ++cell) ASSERT_EQ(grid.shownChild(cell), shown[cell]);
  }
  // Showing everything again gives child i cell i and reads no flag; the tags stay.
  grid.showAll();
  EXPECT_EQ(grid.shownCount(), row.childCount());
  for (std::size_t i = 0; i < row.childCount(); ++i) {
    EXPECT_FALSE(row.child(i)->hidden());
    EXPECT_EQ(grid.cellOf(i), i);
    EXPECT_EQ(grid.childTag(i), tagOf(*row.child(i)));
  }
}

// ---- spawned copies ----

// A card template: a probe and a button on the card, a plate child with a probe and a grandchild
// label; references into the card, and one to an object outside it.
struct CardRig {
  // log comes before game so that it outlives it. The pointers below are set by the scene builder,
  // which runs in the constructor body; loading any earlier would let their nullptr initialisers
  // wipe them again.
  CallLog log;
  TestGame game{build()};
  GameObject* card = nullptr;
  GameObject* outside = nullptr;
  GameObject* list = nullptr;
  Probe* outsideProbe = nullptr;

  CardRig() { game.load(0); }

  BuildList build() {
    BuildList b;
    b.scenes = {[this](Scene& s) {
                  outsideProbe = &addProbe(s, log, "outside");
                  outside = &outsideProbe->gameObject();
                  list = &s.createObject("List");
                  card = &s.createTemplate("Card");
                  card->position = {1, 2, 3};
                  card->rotation = {0, 0, 45};
                  card->size = {300, 400};
                  Probe& cardProbe = card->addComponent<Probe>();
                  cardProbe.log = &log;
                  cardProbe.tag = "card";
                  auto& button = card->addComponent<Button>();
                  GameObject& plate = card->addChild("Plate");
                  // With an inactive plate, copies contain a probe that awakes and is destroyed
                  // but gets no frame calls, which the counts in the tests rely on.
                  plate.setActive(false);
                  Probe& plateProbe = plate.addComponent<Probe>();
                  plateProbe.log = &log;
                  plateProbe.tag = "plate";
                  GameObject& label = plate.addChild("Label");
                  label.addComponent<Text>().text = "label";
                  // Two references stay within the card and the two after them lead out of it. A
                  // copy has to redirect the first pair to its own plate and label and keep the
                  // second pair as it is. The button's two bindings repeat the same split.
                  cardProbe.peer = &plateProbe;
                  cardProbe.target = &label;
                  plateProbe.peer = outsideProbe;
                  plateProbe.target = outside;
                  button.bind(cardProbe, "Fire");
                  button.bind(*outsideProbe, "Ping");
                },
                [](Scene&) {}};
    return b;
  }
};

// Goes through the copy level by level: own fields, inactive state, components, and then the
// references. Comparing with the objects of the copy, and not just for non-null, is what catches a
// reference still aimed at the template.
TEST(GameObjectSpawn, CopiesTheTreeAndPointsInnerReferencesIntoTheCopy) {
  CardRig rig;
  GameObject& copy = rig.game.engine->scene()->spawn(*rig.card, rig.list);

  EXPECT_EQ(copy.parent(), rig.list);
  // A spawned object is appended as the last child of the parent it is given.
  EXPECT_EQ(rig.list->child(rig.list->childCount() - 1), &copy);
  EXPECT_EQ(copy.name, "Card");
  EXPECT_EQ(copy.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(copy.rotation, (Vec3{0, 0, 45}));
  EXPECT_EQ(copy.size, (Vec2{300, 400}));
  ASSERT_EQ(copy.childCount(), 1u);
  GameObject& plate = *copy.child(0);
  EXPECT_FALSE(plate.activeSelf());
  ASSERT_EQ(plate.childCount(), 1u);
  GameObject& label = *plate.child(0);
  ASSERT_NE(label.getComponent<Text>(), nullptr);
  EXPECT_EQ(label.getComponent<Text>()->text, "label");

  Probe* cardProbe = copy.getComponent<Probe>();
  Probe* plateProbe = plate.getComponent<Probe>();
  ASSERT_NE(cardProbe, nullptr);
  ASSERT_NE(plateProbe, nullptr);
  EXPECT_EQ(cardProbe->peer, plateProbe);
  EXPECT_EQ(cardProbe->target, &label);
  EXPECT_EQ(plateProbe->peer, rig.outsideProbe);
  EXPECT_EQ(plateProbe->target, rig.outside);
  const Button* button = copy.getComponent<Button>();
  ASSERT_EQ(button->onClick.size(), 2u);
  // Bindings follow the same rule as probe references: the inner target becomes the copy's own
  // probe, the outer one stays shared.
  EXPECT_EQ(button->onClick[0].target, cardProbe);
  EXPECT_EQ(button->onClick[1].target, rig.outsideProbe);

  // The template keeps its own references.
  Probe* templateProbe = rig.card->getComponent<Probe>();
  EXPECT_EQ(templateProbe->peer, rig.card->child(0)->getComponent<Probe>());
  EXPECT_EQ(templateProbe->target, rig.card->child(0)->child(0));
}

// Counts calls over many frames to show that copies persist, that each is called once per frame,
// and that the template adds nothing to the totals.
TEST(GameObjectSpawn, CopiesLiveUntilTheSceneGoesAndTemplatesGetNoCalls) {
  CardRig rig;
  Scene& scene = *rig.game.engine->scene();
  for (int i = 0; i < 3; ++i) {
    scene.spawn(*rig.card, rig.list);
    rig.game.frames(20);
  }
  rig.log.clear();
  rig.game.frames(50);
  // Three card probes update every frame; the plates sit under an inactive object.
  EXPECT_EQ(callsOf(rig.log, "update").size(), (3 + 1) * 50u);
  // The total above is 200 updates: 50 from each of the three cards and 50 from the outside probe.
  // This line confirms that 150 of them are the cards'.
  EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "card.update"), 3 * 50);
  EXPECT_EQ(rig.list->childCount(), 3u);

  rig.log.clear();
  rig.game.load(1);
  // Three and not four: the template gets no onDestroy. The plates do get theirs, although they
  // were inactive and never updated.
  EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "card.onDestroy"), 3);
  EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "plate.onDestroy"), 3);
  EXPECT_EQ(rig.game.engine->find<Probe>(), nullptr);
}

TEST(GameObjectSpawn, TemplatesAreNeverUpdatedOrAwoken) {
  CardRig rig;
  rig.game.frames(10);
  // The outside probe is an ordinary scene object and logs in each frame; with its entries
  // removed, anything left would have come from the template.
  rig.log.erase(
      std::remove_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.rfind("outside.", 0) == 0; }),
      rig.log.end());
  EXPECT_EQ(rig.log, CallLog{});
  // The one live component is the outside probe. The template's own four, two probes, a button and
  // a text, are not in the scene's list.
  EXPECT_EQ(rig.game.engine->scene()->components().size(), 1u);
}

TEST(GameObjectSpawn, WholeCopyIsLiveBeforeItsFirstAwake) {
  CardRig rig;
  // Activates the plate in the template before spawning, so that its copy takes part in the start
  // below.
  rig.card->child(0)->setActive(true);
  bool peerWasLive = false;
  // The hook travels with the copy and runs ahead of the card's awake. p.peer is by then the
  // copied plate's probe, so finding it in the live list shows that references are remapped and
  // all parts registered before any awake runs.
  rig.card->getComponent<Probe>()->onAwake = [&peerWasLive](Probe& p) {
    const auto& live = p.gameObject().scene().components();
    peerWasLive = std::find(live.begin(), live.end(), p.peer) != live.end();
  };
  rig.log.clear();
  rig.game.engine->scene()->spawn(*rig.card, rig.list);
  EXPECT_TRUE(peerWasLive);
  // The parent awakes before its child, and both do so inside spawn; their starts wait for the
  // next frame.
  EXPECT_EQ(rig.log, (CallLog{"card.awake", "plate.awake"}));
  rig.log.clear();
  rig.game.frame();
  EXPECT_EQ(callsOf(rig.log, "start"), (CallLog{"card.start", "plate.start"}));
}

// The offending component sits two levels down, so much of the tree could be copied before it is
// reached. The message names the template, the component's class and the object that holds it.
TEST(GameObjectSpawn, TemplateWithAComponentThatCannotBeCopiedIsAClearError) {
  CardRig rig;
  rig.card->child(0)->child(0)->addComponent<testing::Unclonable>();
  Scene& scene = *rig.game.engine->scene();
  const std::size_t liveBefore = scene.components().size();
  try {
    scene.spawn(*rig.card, rig.list);
    ADD_FAILURE() << "spawned";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "cannot spawn a copy of 'Card': its Unclonable on 'Label' cannot be copied");
  }
  // A failed spawn leaves no trace: no half-made child in the list and no extra live component.
  EXPECT_EQ(rig.list->childCount(), 0u);
  EXPECT_EQ(scene.components().size(), liveBefore);
}

// Spawning is not limited to templates, and the parent may be left out. The copy shares the tag
// "outside", so the two can be told apart by the number of entries alone.
TEST(GameObjectSpawn, CopyOfASceneObjectIsACopyToo) {
  CardRig rig;
  Scene& scene = *rig.game.engine->scene();
  GameObject& copy = scene.spawn(*rig.outside);
  Probe* probe = copy.getComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe, rig.outsideProbe);
  rig.log.clear();
  rig.game.frame();
  // One start against two updates: the original started when the rig loaded, so the single start
  // is the copy's.
  EXPECT_EQ(callsOf(rig.log, "start"), CallLog{"outside.start"});
  EXPECT_EQ(callsOf(rig.log, "update"), (CallLog{"outside.update", "outside.update"}));
}

// Copies a template's children on demand and writes the row's number into its one label.
class NumberedRows final : public DeferredChildren {
 public:
  // Keeps a reference, so the template must outlive this object. In turn, this object must still
  // exist when the children are first looked at, because fill runs then and not at the spawn.
  explicit NumberedRows(const GameObject& prototype) : prototype_(prototype) {}
  const GameObject& prototype() const override { return prototype_; }
  void fill(GameObject& object, std::uint32_t key) const override {
    // Relies on the template having a second child with a Text; both are used without a check.
    object.child(1)->getComponent<Text>()->text = "row " + std::to_string(key);
  }
  // Answers for a label before its object exists, so it must produce the same text that fill
  // writes. For an index without a label it returns false and leaves out untouched.
  bool labelText(std::uint32_t key, std::size_t index, std::string& out) const override {
    if (index != 1) return false;
    out = "row " + std::to_string(key);
    return true;
  }

 private:
  const GameObject& prototype_;
};

// A card template of a plate picture and a label, as the rows above expect.
GameObject& plateAndLabelCard(HierarchyRig& rig) {
  GameObject& card = rig.scene().createTemplate("Card");
  card.addChild("Plate").addComponent<Image>().sprite = "plate";
  card.addChild("Label").addComponent<Text>().text = "template";
  return card;
}

// Checks which questions can be answered without making the children, what triggers making them,
// and that the result looks like a normal spawn.
TEST(GameObject, DeferredChildrenAreMadeOnFirstLookAndReadAsSpawnedOnes) {
  HierarchyRig rig;
  GameObject& card = plateAndLabelCard(rig);
  NumberedRows rows(card);
  GameObject& list = rig.scene().createObject("List");
  GameObject& copy = rig.scene().spawnDeferred(card, &list, rows, 7);

  // The count comes without making anything: childrenDeferred is still true after this and after
  // both label reads.
  EXPECT_EQ(copy.childCount(), 2u);
  std::string label;
  EXPECT_TRUE(copy.childLabel(1, label));
  EXPECT_EQ(label, "row 7");
  EXPECT_FALSE(copy.childLabel(0, label));
  EXPECT_TRUE(copy.childrenDeferred());

  // Asking for one child makes all of them, with fill already applied: the label at index 1
  // carries its row number although index 0 was requested.
  EXPECT_EQ(copy.child(0)->name, "Plate");
  EXPECT_FALSE(copy.childrenDeferred());
  EXPECT_EQ(copy.child(0)->getComponent<Image>()->sprite, "plate");
  EXPECT_EQ(copy.child(1)->getComponent<Text>()->text, "row 7");
  EXPECT_EQ(copy.child(1)->parent(), &copy);
  // The made parts are live in the scene like any spawned object's.
  const auto& live = rig.scene().components();
  EXPECT_NE(std::find(live.begin(), live.end(), copy.child(1)->getComponent<Text>()), live.end());
  EXPECT_TRUE(copy.childLabel(1, label));
  EXPECT_EQ(label, "row 7");
}

// A bare template takes a shorter road than one with components of its own; both copy alike.
TEST(GameObject, ADeferredCopyCarriesTheTemplatesOwnFieldsAndComponents) {
  for (const bool withImage : {false, true}) {
    HierarchyRig rig;
    GameObject& card = rig.scene().createTemplate("Card");
    card.position = {1, 2, 3};
    card.rotation = {0, 0, 45};
    card.size = {60, 80};
    // An inactive template gives an inactive copy, so the flag has to be carried over and not
    // reset to active.
    card.setActive(false);
    if (withImage) card.addComponent<Image>().sprite = "back";
    card.addChild("Plate");
    card.addChild("Label").addComponent<Text>().text = "template";
    NumberedRows rows(card);
    GameObject& list = rig.scene().createObject("List");
    // With a child already in the list the copy must come out at index 1; in an empty list a
    // sibling index that was never set could pass as 0.
    list.addChild("Header");
    GameObject& copy = rig.scene().spawnDeferred(card, &list, rows, 3);

    EXPECT_EQ(copy.name, "Card");
    EXPECT_EQ(copy.position.z, 3.0f);
    EXPECT_EQ(copy.rotation.z, 45.0f);
    EXPECT_EQ(copy.size.y, 80.0f);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.parent(), &list);
    EXPECT_EQ(copy.siblingIndex(), 1u);
    EXPECT_EQ(list.childCount(), 2u);
    // The copy's own components exist at once, as separate instances that are live in the scene,
    // while its children are still deferred. The look at child 1 below is what makes those.
    ASSERT_EQ(copy.components().size(), withImage ? 1u : 0u);
    if (withImage) {
      const auto* image = copy.getComponent<Image>();
      ASSERT_NE(image, card.getComponent<Image>());
      EXPECT_EQ(image->sprite, "back");
      const auto& live = rig.scene().components();
      EXPECT_NE(std::find(live.begin(), live.end(), image), live.end());
    }
    EXPECT_EQ(copy.child(1)->getComponent<Text>()->text, "row 3");
  }
}

// The first pass of the loop reads numbers through labelText and the second, after child(0) has
// made the card, through the Text component. Both passes must give equal answers, including the
// empty ones.
TEST(GameObject, ALabelReadsAsTheSameNumberBeforeAndAfterItsCardIsMade) {
  HierarchyRig rig;
  GameObject& card = plateAndLabelCard(rig);
  NumberedRows rows(card);
  GameObject& copy = rig.scene().spawnDeferred(card, &rig.scene().createObject("List"), rows, 42);
  const NumberCulture culture;
  // The length of the text to skip, here 4: reading "row 42" from there leaves "42".
  const std::size_t pastRow = std::string_view("row ").size();

  for (const bool made : {false, true}) {
    if (made) copy.child(0);
    ASSERT_EQ(copy.childrenDeferred(), !made);
    EXPECT_EQ(copy.childLabelNumber(1, pastRow, culture), 42.0f);
    EXPECT_EQ(copy.childLabelNumber(1, 0, culture), std::nullopt) << "\"row 42\" is no number";
    EXPECT_EQ(copy.childLabelNumber(1, 7, culture), std::nullopt) << "a prefix longer than the label";
    EXPECT_EQ(copy.childLabelNumber(0, 0, culture), std::nullopt) << "no label";
    EXPECT_EQ(copy.childLabelNumber(2, 0, culture), std::nullopt) << "no such child";
  }
  // Writing to the made label shows that the number is no longer derived from the key. With a
  // comma as the decimal sign, "5,5" reads as 5.5.
  copy.child(1)->getComponent<Text>()->text = "row 5,5";
  EXPECT_EQ(copy.childLabelNumber(1, pastRow, NumberCulture{','}), 5.5f) << "a made label is read as it now stands";
}

TEST(GameObject, PermutingChildrenTakesEachFromItsOldPlaceAndRefusesAnythingElse) {
  HierarchyRig rig;
  GameObject& parent = rig.row("abcd");
  // Entry i names the old index of the child that goes to place i. Applied to abcd, 2, 0, 3, 1
  // takes c, a, d, b.
  const std::vector<std::uint32_t> order = {2, 0, 3, 1};
  parent.permuteChildren(order);
  std::string names;
  for (std::size_t i = 0; i < parent.childCount(); ++i) names += parent.child(i)->name;
  EXPECT_EQ(names, "cadb");
  // Both bad orders have the right length, so they test the repeated index and the index past the
  // end, 4 in a row of four. Neither may disturb the row left by the valid call.
  const std::vector<std::uint32_t> twice = {0, 0, 1, 2};
  const std::vector<std::uint32_t> outside = {0, 1, 2, 4};
  EXPECT_THROW(parent.permuteChildren(twice), std::invalid_argument);
  EXPECT_THROW(parent.permuteChildren(outside), std::invalid_argument);
  names.clear();
  for (std::size_t i = 0; i < parent.childCount(); ++i) names += parent.child(i)->name;
  EXPECT_EQ(names, "cadb");
}

// The optional second argument supplies the pointers of the leading children so they need not be
// looked up. It is still checked against the row before anything moves.
TEST(GameObject, PermutingWithKnownChildrenTakesThemAsGivenAndRefusesOnesFromElsewhere) {
  HierarchyRig rig;
  GameObject& parent = rig.row("abcde");
  const auto names = [&] {
    std::string text;
    for (std::size_t i = 0; i < parent.childCount(); ++i) text += parent.child(i)->name;
    return text;
  };
  GameObject* const a = parent.child(0);
  GameObject* const c = parent.child(2);
  GameObject* const d = parent.child(3);
  // Takes d, a, e, b, c from abcde. known covers the first two places, so known[0] is the child at
  // old index 3 and known[1] the one at old index 0.
  const std::vector<std::uint32_t> from = {3, 0, 4, 1, 2};
  const std::vector<GameObject*> known = {d, a};
  parent.permuteChildren(from, known);
  EXPECT_EQ(names(), "daebc");

  // From here on child 0 is d: a known child that is not the one at its position is refused.
  const std::vector<std::uint32_t> back = {1, 3, 4, 0, 2};
  // back would turn daebc into abcde, and its first entry refers to index 1, which is a. Offering
  // c there is a mismatch, even though c is a child of the same parent.
  const std::vector<GameObject*> swapped = {c, a};
  // Six pointers for five children: more known children than places is refused too.
  const std::vector<GameObject*> tooMany = {a, d, c, a, a, a};
  const std::vector<std::uint32_t> twice = {1, 1, 4, 0, 2};
  const std::vector<std::uint32_t> outside = {1, 3, 4, 0, 5};
  // Used with the order that names index 1 twice, each pointer does match its position, so the
  // repetition itself has to be noticed.
  const std::vector<GameObject*> twiceKnown = {a, a};
  EXPECT_THROW(parent.permuteChildren(back, swapped), std::invalid_argument);
  EXPECT_THROW(parent.permuteChildren(back, tooMany), std::invalid_argument);
  EXPECT_THROW(parent.permuteChildren(twice, twiceKnown), std::invalid_argument) << "a child given twice";
  EXPECT_THROW(parent.permuteChildren(outside, twiceKnown), std::invalid_argument);
  EXPECT_EQ(names(), "daebc") << "a refused order moves nothing";
  // A single known child is enough; the other four are found through their indexes. The row
  // returns to abcde, which also shows that the refused calls left it usable.
  parent.permuteChildren(back, std::vector<GameObject*>{a});
  EXPECT_EQ(names(), "abcde");
}

}  // namespace
}  // namespace casesim
