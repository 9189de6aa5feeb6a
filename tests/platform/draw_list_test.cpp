/*
 * Builds small scenes and checks the flat list of draw items the engine makes from them: its
 * order, the rects on the canvas, the clipping by scroll views and the state copied from
 * components. The rig starts with an empty scene, a test adds objects, and each call to draw()
 * builds the list again, so changes made between two calls show up in the second.
 */
#include "platform/draw_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_rig.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "support/allocation_counter.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// An empty scene that each test fills.
struct DrawRig {
  TestGame game{build()};
  DrawRig() { game.load(0); }
  static BuildList build() {
    BuildList b;
    b.scenes = {[](Scene&) {}};
    return b;
  }
  Scene& scene() { return *game.engine->scene(); }
  const DrawList& draw() { return game.engine->drawList(); }
  GameObject& object(const std::string& name, Rect rect, GameObject* parent = nullptr) {
    GameObject& o = scene().createObject(name, parent);
    o.position = {rect.x, rect.y, 0};
    o.size = {rect.w, rect.h};
    return o;
  }
  // A vertical scroll view over a grid; the content's children are the cards.
  GameObject& scrollGrid(Rect viewport) {
    GameObject& view = object("Viewport", viewport);
    view.addComponent<Image>().sprite = "viewport";
    auto& scroll = view.addComponent<ScrollView>();
    // The content keeps a zero size: its children are placed by the grid and tested against the
    // viewport, not against this rect.
    GameObject& content = object("Content", {0, 0, 0, 0}, &view);
    content.addComponent<GridLayout>();
    scroll.content = &content;
    return content;
  }
};

// What a draw item is, in a few words: "Name:kind".
std::vector<std::string> described(const DrawList& list) {
  std::vector<std::string> out;
  for (const DrawItem& item : list.items) {
    // Indexed by the enum's value, so the order here has to match DrawItem::Kind.
    const char* kinds[] = {"image", "text", "slider", "mesh"};
    out.push_back((item.object ? item.object->name : std::string("?")) + ":" + kinds[static_cast<int>(item.kind)]);
  }
  return out;
}

TEST(DrawList, PaintsParentsBeforeChildrenAndComponentsInOrder) {
  DrawRig rig;
  GameObject& panel = rig.object("Panel", {10, 20, 500, 500});
  panel.addComponent<Image>().sprite = "panel";
  panel.addComponent<Text>().text = "title";
  GameObject& first = rig.object("First", {5, 5, 100, 100}, &panel);
  first.addComponent<Text>().text = "one";
  first.addComponent<Image>();
  rig.object("Second", {5, 200, 100, 100}, &panel).addComponent<Slider>();
  rig.object("Grandchild", {1, 2, 10, 10}, &first).addComponent<Image>();
  rig.object("After", {0, 0, 50, 50}).addComponent<Image>();

  const DrawList& list = rig.draw();
  // Depth first: First and its child come before Second. First lists its text before its image
  // because the components were added that way.
  EXPECT_EQ(described(list), (std::vector<std::string>{"Panel:image", "Panel:text", "First:text", "First:image",
                                                       "Grandchild:image", "Second:slider", "After:image"}));
  EXPECT_EQ(list.canvas, (Vec2{1080, 1920}));
  EXPECT_EQ(list.items[0].rect, (Rect{10, 20, 500, 500}));
  EXPECT_EQ(list.items[0].sprite, "panel");
  EXPECT_EQ(list.items[1].text, "title");
  // Offsets add up along the parents: x is 10 + 5 + 1 = 16 and y is 20 + 5 + 2 = 27.
  EXPECT_EQ(list.items[4].rect, (Rect{16, 27, 10, 10}));
  EXPECT_EQ(list.items[0].clip.w, 0.0f) << "nothing clips outside a scroll view";
}

// Each object but the last is left out for a reason of its own: an inactive object, an active one
// under an inactive parent, a disabled component, an empty text, a mesh without a material.
TEST(DrawList, LeavesOutWhatIsHidden) {
  DrawRig rig;
  GameObject& hidden = rig.object("Hidden", {0, 0, 100, 100});
  hidden.addComponent<Image>();
  rig.object("UnderHidden", {0, 0, 10, 10}, &hidden).addComponent<Image>();
  hidden.setActive(false);
  rig.object("DisabledImage", {0, 0, 10, 10}).addComponent<Image>().enabled = false;
  rig.object("EmptyText", {0, 0, 10, 10}).addComponent<Text>();
  rig.object("DisabledSlider", {0, 0, 10, 10}).addComponent<Slider>().enabled = false;
  rig.object("NoMaterial", {0, 0, 10, 10}).addComponent<MeshRenderer>();
  rig.object("Shown", {0, 0, 10, 10}).addComponent<Text>().text = "x";
  EXPECT_EQ(described(rig.draw()), std::vector<std::string>{"Shown:text"});
}

TEST(DrawList, CarriesSliderMeshAndButtonState) {
  DrawRig rig;
  auto& slider = rig.object("Bar", {0, 0, 200, 20}).addComponent<Slider>();
  slider.setMaxValue(4);
  slider.setValue(3);
  GameObject& model = rig.object("Model", {0, 0, 100, 100});
  model.rotation = {0, 0, 30};
  Material& material = rig.scene().createMaterial("screen", "screen.tex");
  material.mainTextureOffset = {0.25f, 0.5f};
  model.addComponent<MeshRenderer>().setMaterial(&material);
  const Animator& animator = model.addComponent<Animator>();
  GameObject& button = rig.object("Button", {0, 0, 100, 50});
  button.addComponent<Image>().color = {1, 1, 1, 1};
  button.addComponent<Button>().interactable = false;

  const DrawList& list = rig.draw();
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Slider);
  EXPECT_EQ(list.items[0].sliderMax, 4.0f);
  EXPECT_EQ(list.items[0].sliderValue, 3.0f);
  EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Mesh);
  // A mesh item carries its material's texture in the sprite field and the object's z angle as its
  // rotation.
  EXPECT_EQ(list.items[1].sprite, "screen.tex");
  EXPECT_EQ(list.items[1].textureOffset, (Vec2{0.25f, 0.5f}));
  EXPECT_EQ(list.items[1].rotation, 30.0f);
  EXPECT_EQ(list.items[1].animator, &animator);
  // A button that cannot be pressed shows dimmed.
  EXPECT_LT(list.items[2].color.a, 1.0f);
}

// Cards of an image, a label and a plate, as the inventory shows them.
void addCards(GameObject& content, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    GameObject& card = content.addChild("Card");
    card.size = {300, 400};
    card.addComponent<Image>().sprite = "card";
    GameObject& label = card.addChild("Label");
    label.size = {300, 60};
    label.addComponent<Text>().text = "card";
  }
}

// Which cards (children of `content`) the draw list holds, by child index.
std::set<std::size_t> drawnCards(const DrawList& list, const GameObject& content) {
  // A label's parent is its card and not the content, so only the card's own image counts towards
  // the set.
  std::set<std::size_t> cards;
  for (const DrawItem& item : list.items)
    if (item.object && item.object->parent() == &content) cards.insert(item.object->siblingIndex());
  return cards;
}

// Half-open: indexes(0, 9) holds 0 to 8.
std::set<std::size_t> indexes(std::size_t first, std::size_t last) {
  std::set<std::size_t> out;
  for (std::size_t i = first; i < last; ++i) out.insert(i);
  return out;
}

TEST(DrawList, GridInAScrollViewDrawsOnlyTheVisibleCards) {
  DrawRig rig;
  constexpr Rect viewport{0, 200, 1080, 1000};
  GameObject& content = rig.scrollGrid(viewport);
  addCards(content, 100000);

  // Rows are 420 apart from 20 down: rows 0, 1 and 2 meet the viewport's first 1000 units.
  const DrawList& top = rig.draw();
  // Three cards make a row, so rows 0 to 2 are cards 0 to 8. Row 3 would start at 1280, beyond the
  // 1000 units in view.
  EXPECT_EQ(drawnCards(top, content), indexes(0, 9));
  EXPECT_EQ(top.items.size(), 1 + 9 * 2u);
  for (std::size_t i = 1; i < top.items.size(); ++i) EXPECT_EQ(top.items[i].clip, viewport) << i;
  EXPECT_EQ(top.items[0].clip.w, 0.0f) << "the viewport itself is not clipped";

  // Scrolled to rows 1000 to 1002.
  content.position.y = -(1000 * 420.0f + 100);
  // The view covers content units 420100 to 421100. Row 1000 ends at 420420 and row 1002 starts at
  // 420860, so both show in part, while row 1003 starts at 421280.
  EXPECT_EQ(drawnCards(rig.draw(), content), indexes(3000, 3009));
  // Row 2000 ends exactly at the viewport's top edge, so it is left out.
  content.position.y = -(2000 * 420.0f + 420);
  const DrawList& topEdge = rig.draw();
  // The view starts at 840420, where row 2000 ends. Row 2001 starts at 840440, so the first card
  // drawn is 2001 * 3 = 6003.
  EXPECT_EQ(drawnCards(topEdge, content), indexes(6003, 6012));
  EXPECT_EQ(topEdge.items[1].rect, (Rect{20, 200 + 20, 300, 400}));
  // Row 3000 starts exactly at the viewport's bottom edge, so it is left out too.
  content.position.y = -(3000 * 420.0f + 20 - viewport.h);
  // The view covers 1259020 to 1260020, and 1260020 is where row 3000 starts. Row 2997 still
  // reaches down to 1259160, so cards 8991 to 8999 remain.
  EXPECT_EQ(drawnCards(rig.draw(), content), indexes(8991, 9000));
  // The last, short row.
  content.position.y = viewport.h - content.getComponent<GridLayout>()->contentSize(content.childCount()).y;
  // 100000 cards fill 33333 rows and leave a single card for one more. With the two full rows
  // above it, seven cards show.
  EXPECT_EQ(drawnCards(rig.draw(), content), indexes(99993, 100000));
}

TEST(DrawList, ScrollViewWithNoRoomShowsNoneOfItsContent) {
  DrawRig rig;
  GameObject& content = rig.scrollGrid({0, 200, 0, 1000});
  addCards(content, 1000);
  rig.object("After", {0, 0, 10, 10}).addComponent<Image>();
  // A clip of width 0 means no clipping, so a viewport of width 0 has to drop its content instead
  // of passing that clip down.
  EXPECT_EQ(described(rig.draw()), (std::vector<std::string>{"Viewport:image", "After:image"}));
}

TEST(DrawList, NestedScrollViewsClipToBothViewports) {
  DrawRig rig;
  GameObject& outer = rig.object("Outer", {0, 100, 600, 600});
  auto& outerScroll = outer.addComponent<ScrollView>();
  GameObject& strip = rig.object("Strip", {0, 0, 2000, 600}, &outer);
  outerScroll.content = &strip;
  GameObject& inner = rig.object("Inner", {400, 50, 400, 300}, &strip);
  auto& innerScroll = inner.addComponent<ScrollView>();
  GameObject& list = rig.object("List", {0, 0, 400, 3000}, &inner);
  innerScroll.content = &list;
  rig.object("Row", {0, 0, 400, 100}, &list).addComponent<Image>();
  rig.object("Hidden", {0, 0, 10, 10}, &strip).addComponent<Image>();
  // Away has no size of its own but moves Far to x 900, outside the outer viewport, which ends at
  // 600.
  rig.object("Far", {0, 0, 10, 10}, &rig.object("Away", {900, 0, 0, 0}, &strip)).addComponent<Image>();

  const DrawList& list0 = rig.draw();
  ASSERT_EQ(described(list0), (std::vector<std::string>{"Row:image", "Hidden:image"}));
  // Inner lies at x 400 to 800 on the canvas and the outer viewport ends at 600, which leaves 200
  // of its 400 units. Its height fits whole, from 150 to 450.
  EXPECT_EQ(list0.items[0].clip, (Rect{400, 150, 200, 300}));
  EXPECT_EQ(list0.items[1].clip, (Rect{0, 100, 600, 600}));
  // Moving the outer strip so that the inner view leaves the outer one hides its rows.
  strip.position.x = -900;
  // The shift of -900 brings Far to x 0 and takes Inner to -500 and Hidden to -900, so both end
  // left of the outer viewport.
  EXPECT_EQ(described(rig.draw()), (std::vector<std::string>{"Far:image"}));
}

TEST(DrawList, AButtonThatCannotBePressedDimsWithItsLabel) {
  DrawRig rig;
  GameObject& button = rig.object("Buy", {0, 0, 200, 100});
  button.addComponent<Image>().color = {1, 1, 1, 1};
  auto& b = button.addComponent<Button>();
  rig.object("Label", {0, 0, 200, 100}, &button).addComponent<Text>().text = "BUY";
  rig.object("Beside", {0, 100, 200, 100}).addComponent<Text>().text = "free";

  auto alphas = [&] {
    std::vector<float> a;
    for (const DrawItem& item : rig.draw().items) a.push_back(item.color.a);
    return a;
  };
  EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 1}));
  b.interactable = false;
  EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 0.5f, 1})) << "the label dims with its button, its neighbour does not";
  b.interactable = true;
  b.enabled = false;
  EXPECT_EQ(alphas(), (std::vector<float>{0.5f, 0.5f, 1}));
}

TEST(DrawList, OverlayPaintsLast) {
  DrawRig rig;
  struct Cover final : EngineOverlay {
    void frame(float) override {}
    bool visible() const override { return true; }
    void draw(DrawList& list) const override {
      // The overlay adds its item to the list that already holds the scene's, so appending is
      // enough to paint on top.
      DrawItem item;
      item.kind = DrawItem::Kind::Text;
      item.text = "ad";
      list.items.push_back(item);
    }
    void tap(Vec2, Vec2) override {}
  } cover;
  rig.object("Under", {0, 0, 10, 10}).addComponent<Image>();
  rig.game.engine->setOverlay(&cover);
  const DrawList& list = rig.draw();
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].text, "ad");
}

TEST(DrawList, RebuildingAnUnchangedListAllocatesNothing) {
  DrawRig rig;
  addCards(rig.scrollGrid({0, 200, 1080, 1000}), 5000);
  rig.object("Bar", {0, 0, 100, 10}).addComponent<Slider>();
  // The first build grows the list's storage; the counter is created after it and so sees only the
  // rebuilds.
  const std::size_t items = rig.draw().items.size();
  testing::AllocationCounter counter;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.draw().items.size(), items);
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace casesim
