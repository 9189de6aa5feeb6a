/*
 * Checks that deferred cards, drawn through a small pool of refilled copies, look and behave like
 * cards built up front. CardList sets up a scroll view over a three-column grid, and Rows fills a
 * card from its key in both modes, so two lists with the same count should give equal draw lists.
 * The tests scroll, drag, resize or tap, then compare what was drawn and count how many cards were
 * really built. Reading a deferred card's children builds it, so the checks ask childrenDeferred()
 * unless building is the point.
 */
#include "platform/stand_in_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_rig.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "support/draw_items.h"

namespace casesim {
namespace {

using testing::Probe;
using testing::TestGame;

constexpr Rect kListRect{0, 100, 600, 800};
constexpr Vec2 kCell{180, 240};

// Rows that write different parts depending on the row, so a copy refilled for another row
// shows any part the last row left behind.
class Rows final : public DeferredChildren {
 public:
  const GameObject* templ = nullptr;
  const GameObject& prototype() const override { return *templ; }
  // Writes some parts under a condition and has no else branch that puts the template's value
  // back. Key 5 hides the name and sets "Glows"; key 6 does neither, so a copy going from 5 to 6
  // looks right only if those parts were reset before this call. The child indices follow the
  // order in which build() adds the parts: plate, picture, price, name.
  void fill(GameObject& card, std::uint32_t key) const override {
    if (key % 2 == 0) card.child(0)->getComponent<Image>()->color = {0.2f, 0.6f, 0.1f, 1};
    card.child(1)->getComponent<Image>()->sprite = "picture" + std::to_string(key);
    card.child(2)->getComponent<Text>()->text = "$" + std::to_string(key) + ".25";
    // Some names are too long for the label and come out shrunk and cut short.
    card.child(3)->getComponent<Text>()->text = key % 3 == 0 ? "A name far too long for the card it is on" : "Short";
    if (key % 5 == 0) card.child(3)->setActive(false);
    if (key % 4 == 1) card.child(0)->child(0)->getComponent<Animator>()->setBool("Glows", true);
  }
  bool labelText(std::uint32_t, std::size_t, std::string&) const override { return false; }
};

GameObject& addPart(GameObject& parent, std::string name, Rect rect) {
  GameObject& part = parent.addChild(std::move(name));
  part.position = {rect.x, rect.y, 0};
  part.size = {rect.w, rect.h};
  return part;
}

// A scroll view over a grid of cards: deferred ones, or the same cards built and filled at once.
// `withButton` gives every card a button bound to a probe.
struct CardList {
  enum class Cards { Deferred, Built };
  // Declared before the game, so it is destroyed after it: deferred cards are spawned with a
  // reference to this object.
  Rows rows;
  TestGame game;
  GameObject* grid = nullptr;
  ScrollView* view = nullptr;
  Probe* probe = nullptr;

  // The scene is loaded in the body because grid, view and probe are declared after game. Their
  // null initialisers run once game is constructed and would wipe pointers set any earlier. The
  // scene function also captures this, so the object has to stay where it was made.
  CardList(int count, Cards cards, bool withButton = false) : game(build(count, cards, withButton)) { game.load(0); }

  BuildList build(int count, Cards cards, bool withButton) {
    BuildList b;
    b.canvas = {600, 1000};
    b.scenes = {[this, count, cards, withButton](Scene& scene) {
      probe = &scene.createObject("Probe").addComponent<Probe>();
      GameObject& templ = scene.createTemplate("Card");
      templ.size = kCell;
      GameObject& plate = addPart(templ, "Plate", {0, 0, kCell.x, kCell.y});
      plate.addComponent<Image>().color = {0.5f, 0.5f, 0.5f, 1};
      GameObject& shine = addPart(plate, "Shine", {10, 10, 40, 40});
      shine.addComponent<Image>().sprite = "shine";
      shine.addComponent<Animator>();
      addPart(templ, "Picture", {10, 20, 160, 120}).addComponent<Image>();
      Text& price = addPart(templ, "Price", {10, 150, 160, 40}).addComponent<Text>();
      price.fontSize = 30;
      Text& name = addPart(templ, "Name", {10, 190, 160, 40}).addComponent<Text>();
      name.fontSize = 28;
      name.shrinkToFit = true;
      // The button becomes child 4, after the four parts each card has, and the tap test reaches
      // it by that index.
      if (withButton) {
        GameObject& buy = addPart(templ, "Buy", {120, 0, 60, 60});
        buy.addComponent<Image>();
        buy.addComponent<Button>().bind(*probe, "Fire");
      }
      // Must be set before the loop below, since prototype() dereferences it.
      rows.templ = &templ;

      GameObject& list = scene.createObject("List");
      list.position = {kListRect.x, kListRect.y, 0};
      list.size = {kListRect.w, kListRect.h};
      list.addComponent<Image>();
      view = &list.addComponent<ScrollView>();
      grid = &addPart(list, "Grid", {0, 0, kListRect.w, kListRect.h});
      auto& layout = grid->addComponent<GridLayout>();
      layout.columns = 3;
      layout.cellSize = kCell;
      layout.spacing = {10, 10};
      layout.padding = {5, 5};
      view->content = grid;
      // Both modes use the same keys in the same order, so child i of the grid shows key i either
      // way.
      for (int key = 0; key < count; ++key) {
        const auto k = static_cast<std::uint32_t>(key);
        if (cards == Cards::Deferred) {
          scene.spawnDeferred(templ, grid, rows, k);
        } else {
          rows.fill(scene.spawn(templ, grid), k);
        }
      }
    }};
    return b;
  }

  // Asks each card whether its children are still deferred instead of touching them, so that
  // counting does not itself build a card.
  std::size_t builtCards() const {
    std::size_t built = 0;
    for (std::size_t i = 0; i < grid->childCount(); ++i) built += !grid->child(i)->childrenDeferred();
    return built;
  }
  // The grid's y goes from 0 towards negative values as the list scrolls. With a content height of
  // 50,000 the end lies at 800 - 50,000 = -49,200, and the half unit absorbs float rounding.
  bool atEnd() const { return grid->position.y <= kListRect.h - view->contentExtent().y + 0.5f; }
  StandInPool& standIns() { return game.engine->scene()->standIns(); }
};

TEST(StandInPool, DeferredCardsDrawExactlyAsBuiltOnesWhileTheListScrollsEndToEnd) {
  CardList deferred(600, CardList::Cards::Deferred), built(600, CardList::Cards::Built);
  int frames = 0;
  for (; !deferred.atEnd(); ++frames) {
    ASSERT_EQ(testing::drawnItems(*deferred.game.engine), testing::drawnItems(*built.game.engine))
        << "at frame " << frames;
    // Rows repeat every 250 units (240 plus 10 spacing), so a step of 330 moves the rows 80
    // further against the view's edge each time. The comparison therefore meets cards cut off at
    // many different heights.
    deferred.view->scrollBy({0, -330});
    built.view->scrollBy({0, -330});
  }
  EXPECT_GT(frames, 50) << "the list is long enough for copies to be refilled";
  // And back up again, over copies refilled for rows further down.
  for (int i = 0; i < 20; ++i) {
    deferred.view->scrollBy({0, 410});
    built.view->scrollBy({0, 410});
    ASSERT_EQ(testing::drawnItems(*deferred.game.engine), testing::drawnItems(*built.game.engine))
        << "back up, step " << i;
  }
  EXPECT_EQ(deferred.builtCards(), 0u);
}

TEST(StandInPool, ScrollingTwentyThousandCardsBuildsNoneAndKeepsAFewCopies) {
  CardList list(20'000, CardList::Cards::Deferred);
  std::size_t mostCardsDrawn = 0;
  while (!list.atEnd()) {
    list.view->scrollBy({0, -kListRect.h});
    // Gathers the card above each drawn part. Shine hangs below the plate, so its grandparent is
    // the card and not the grid, and it is skipped; the plate, picture, price and name lead to the
    // same card, hence the sort and unique before counting.
    std::vector<const GameObject*> cards;
    for (const DrawItem& item : list.game.engine->drawList().items)
      if (item.object && item.object->parent() && item.object->parent()->parent() == list.grid)
        cards.push_back(item.object->parent());
    std::sort(cards.begin(), cards.end());
    mostCardsDrawn = std::max<std::size_t>(mostCardsDrawn, std::unique(cards.begin(), cards.end()) - cards.begin());
  }
  EXPECT_EQ(list.builtCards(), 0u);
  EXPECT_GT(mostCardsDrawn, 6u);
  // Five rows at most can touch a view 800 high when rows are 250 apart, which makes 15 cards. If
  // no others are drawn, twice that is 30 and the floor of 32 decides.
  EXPECT_LE(list.standIns().size(), std::max<std::size_t>(32, 2 * mostCardsDrawn));
}

TEST(StandInPool, ACardBuiltAfterBeingDrawnFromACopyDrawsTheSame) {
  CardList list(60, CardList::Cards::Deferred);
  list.view->scrollBy({0, -500});
  const std::vector<std::string> before = testing::drawnItems(*list.game.engine);
  // Asking for child(0) is what builds a deferred card. The list is drawn before and after at the
  // same scroll position, so the two results must match.
  for (std::size_t i = 0; i < list.grid->childCount(); ++i) list.grid->child(i)->child(0);
  EXPECT_EQ(list.builtCards(), 60u);
  EXPECT_EQ(testing::drawnItems(*list.game.engine), before);
  // The built parts are the card's own, and no copy stands in among them.
  const GameObject& card = *list.grid->child(3);
  for (std::size_t i = 0; i < card.childCount(); ++i) EXPECT_EQ(card.child(i)->parent(), &card);
  EXPECT_EQ(card.child(2)->getComponent<Text>()->text, "$3.25");
}

TEST(StandInPool, APartDrawnFromACopyLeadsUpToItsCard) {
  CardList list(30, CardList::Cards::Deferred);
  const GameObject& card = *list.grid->child(4);
  for (const DrawItem& item : list.game.engine->drawList().items) {
    // Sprite names carry the key, so this picks out the picture of card 4. Its object may belong
    // to a copy, yet its parent, active state and position must read as if it sat in the card
    // itself.
    if (item.sprite != "picture4") continue;
    EXPECT_EQ(item.object->parent(), &card);
    EXPECT_TRUE(item.object->activeInHierarchy());
    EXPECT_EQ(item.object->canvasRect().y, item.rect.y);
  }
  EXPECT_TRUE(card.childrenDeferred());
}

TEST(StandInPool, ADragThatStartsOnACardScrollsTheListAndBuildsNothing) {
  CardList list(90, CardList::Cards::Deferred);
  Engine& engine = *list.game.engine;
  // Canvas point (100, 200), inside the picture of the first card, so the press lands on a drawn
  // part and not on bare list.
  const Vec2 onPicture{kListRect.x + 100, kListRect.y + 100};
  engine.pointerDown(onPicture);
  list.game.frame();
  for (int i = 1; i <= 10; ++i) {
    engine.pointerMove({onPicture.x, onPicture.y - 30.0f * static_cast<float>(i)});
    list.game.frame();
  }
  engine.pointerUp({onPicture.x, onPicture.y - 300});
  list.game.frame();
  // Ten moves of 30 add up to 300. The 30 rows are about 7,500 high, so the end of the list does
  // not cut the drag short, and the release at the last point adds nothing.
  EXPECT_FLOAT_EQ(list.grid->position.y, -300.0f);
  EXPECT_EQ(list.builtCards(), 0u);
}

TEST(StandInPool, ANewCanvasLaysTheListOutWithoutBuildingItsCards) {
  CardList list(90, CardList::Cards::Deferred);
  list.game.engine->setCanvas({600, 1300});
  list.game.frame();
  list.game.engine->drawList();
  EXPECT_EQ(list.builtCards(), 0u);
}

// A copy of a button would run its bindings from the copy; such cards are built when drawn, as
// they always were, so a tap presses the card's own button.
TEST(StandInPool, CardsWithAButtonAreBuiltWhenDrawnAndATapPressesTheirOwn) {
  CardList list(9, CardList::Cards::Deferred, true);
  // Nine cards make three rows, about 745 high, which fit the 800-high view together. One draw is
  // therefore enough to build all of them.
  list.game.engine->drawList();
  EXPECT_EQ(list.builtCards(), 9u);
  EXPECT_EQ(list.standIns().size(), 0u);
  const Rect buy = list.grid->child(1)->child(4)->canvasRect();
  list.game.engine->pointerDown({buy.x + 5, buy.y + 5});
  list.game.engine->pointerUp({buy.x + 5, buy.y + 5});
  list.game.frame();
  EXPECT_EQ(list.probe->fires, 1);
}

}  // namespace
}  // namespace casesim
