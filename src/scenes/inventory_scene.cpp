/*
 * Builds the inventory screen: a page with the item list and its sorting, filters and search, a
 * collection page with the market, and overlays for card details, buying and selling.
 * InventoryManager is the hub: it holds both pages, the sale panel and the labels it needs, and
 * the buttons call it by operation name. The list's grid is shared by the sorter, the filter, the
 * empty note and the card detail, so it is built before them. The helpers fill in the managers'
 * pointers as they go, and some later steps read what an earlier one stored.
 */
#include <cctype>
#include <string>

#include "cases/card_detail.h"
#include "content/content.h"
#include "economy/rank_manager.h"
#include "economy/scene_changer.h"
#include "items/collection_manager.h"
#include "items/inventory_filter.h"
#include "items/inventory_manager.h"
#include "items/inventory_sort_manager.h"
#include "items/item_card.h"
#include "items/item_manager.h"
#include "items/market_loader.h"
#include "items/search_box.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "scenes/panel_toggle.h"
#include "scenes/phone_bars.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"
#include "scenes/press_reasons.h"
#include "scenes/shown_when_empty.h"
#include "scenes/sound_clips.h"

namespace casesim {

namespace {

using namespace phone;

constexpr float kInner = kWidth - 2 * kMargin;
constexpr float kAreaHeight = kContentRect.h;

constexpr Rect kBadgeRect{kMargin, 20, kInner, 130};
constexpr Rect kSummaryRect{kMargin, 170, kInner, 150};
constexpr Rect kSortBarRect{kMargin, 336, kInner, kTouchHeight};
// Each row starts 14 below the one before, so the chain moves with kTouchHeight. Written as T, it
// puts the filter bar at 350 + T, the search box at 364 + 2T, the note at 370 + 3T and the list at
// 422 + 3T.
constexpr Rect kFilterBarRect{kMargin, 336 + kTouchHeight + 14, kInner, kTouchHeight};
constexpr Rect kSearchRect{kMargin, kFilterBarRect.y + kTouchHeight + 14, kInner, kTouchHeight};
constexpr float kFilterNoteTop = kSearchRect.y + kTouchHeight + 6;
constexpr Rect kFilterNoteRect{kMargin, kFilterNoteTop, kInner, 44};
constexpr float kListTop = kFilterNoteTop + 44 + 8;
// The list takes whatever height the rows above leave, so a taller row shortens the list and does
// not push it off the page.
constexpr Rect kListRect{kMargin, kListTop, kInner, kAreaHeight - kListTop};
constexpr float kMarkHeight = 8.0f;

constexpr int kCardColumns = 3;
// Three cards and the two gaps between them fill the inner width exactly; with an inner width of
// 1000 and a gap of 20, a card would be 320 wide.
constexpr float kCardWidth = (kInner - (kCardColumns - 1) * kGap) / kCardColumns;
constexpr float kCardHeight = 380.0f;
constexpr float kCardInset = 14.0f;
constexpr float kPictureHeight = 190.0f;
// The texts hang from the plate: it covers 262 to 270, the name 278 to 322, the price 328 to 372
// and the symbol 324 to 376. That leaves 4 of the card's 380, so moving the plate down needs a
// taller card.
constexpr float kPlateTop = 262.0f;
constexpr float kPlateHeight = 8.0f;
constexpr Color kShadow{0, 0, 0, 0.45f};

constexpr float kMarketTop = 180.0f;
constexpr Rect kMarketHintRect{kMargin, kMarketTop + kTouchHeight + 14, kInner, 50};
// The hint ends 64 below the market buttons, so the 80 here leaves 16 between the hint and the
// list.
constexpr float kMarketListTop = kMarketTop + kTouchHeight + 80;
constexpr Rect kMarketListRect{kMargin, kMarketListTop, kInner, kAreaHeight - kMarketListTop};
constexpr float kBuyCardHeight = 620.0f;

constexpr float kDetailHeight = 1060.0f;

constexpr float kSaleWidth = kInner;
constexpr float kSaleHeight = 980.0f;

// The card every listed item is copied from; its children stand in the order the inventory
// fills them (plate, picture, shadow, price, name). The copies get their text and pictures,
// so the template keeps those empty and nothing is copied twice. The card has no backdrop of
// its own: the list's panel serves as one, which keeps a 100,000-item inventory a sixth lighter.
GameObject& addItemCardTemplate(Scene& scene) {
  // Each call makes a template of its own, which lets the market change the symbol on its cards
  // without touching the inventory's. Children are found by position, so a new one belongs at the
  // end, after TierSymbol; putting it earlier would shift the places the others are looked up by.
  GameObject& card = scene.createTemplate("ItemCard");
  card.size = {kCardWidth, kCardHeight};
  const float inner = kCardWidth - 2 * kCardInset;
  addPanel(card, "TierPlate", {0, kPlateTop, kCardWidth, kPlateHeight}, palette.textMuted);
  addPicture(card, "Item", {kCardInset, 44, inner, kPictureHeight}, {});
  // The same picture squashed flat and darkened reads as the skin's shadow on the floor.
  addPicture(card, "Shadow", {kCardInset + 30, 44 + kPictureHeight - 6, inner - 60, 22}, {}, kShadow);
  addLabel(card, "Price", {kCardInset, kPlateTop + 66, inner, 44}, "",
           shrinking({font.body, palette.accent, TextAlign::Left, true}));
  addLabel(card, "Name", {kCardInset, kPlateTop + 16, inner, 44}, "",
           shrinking({26.0f, palette.text, TextAlign::Left, false}));
  addPicture(card, "TierSymbol", {kCardWidth - kCardInset - 52, kPlateTop + 62, 52, 52}, {});
  return card;
}

// Builds a scrolling panel with a grid inside and returns the grid, which is where cards go. The
// panel is the grid's parent, and the card detail relies on that when it puts its button on the
// list's viewport.
GameObject& addCardList(GameObject& page, Rect rect) {
  Image& view = addPanel(page, "ItemList", rect, palette.card);
  auto& scroll = view.gameObject().addComponent<ScrollView>();
  GameObject& grid = addObject(view.gameObject(), "ItemGrid", {0, 0, rect.w, rect.h});
  auto& layout = grid.addComponent<GridLayout>();
  layout.columns = kCardColumns;
  layout.cellSize = {kCardWidth, kCardHeight};
  layout.spacing = {kGap, kGap};
  // No padding at the sides, because the three columns already use the full width; the gap applies
  // above and below only.
  layout.padding = {0, kGap};
  scroll.content = &grid;
  // A taller screen shows more of the list.
  anchor(view.gameObject(), anchors::kStretch);
  return grid;
}

// Over the empty list: what fills it, and the way there.
void addEmptyNote(GameObject& page, GameObject& cards, SceneChanger& changer) {
  constexpr float kNoteHeight = 360.0f;
  GameObject& note = addObject(page, "EmptyNote", {kListRect.x, kListRect.y + 80, kListRect.w, kNoteHeight});
  addLabel(note, "EmptyNoteText", {kPadding, 0, kListRect.w - 2 * kPadding, 120}, "Open a case to fill your inventory",
           {font.label, palette.textMuted, TextAlign::Center, true});
  const float buttonWidth = 480.0f;
  addButton(note, "EmptyNoteButton", {(kListRect.w - buttonWidth) / 2, 160, buttonWidth, kTouchHeight + 20},
            ButtonStyle::Primary, "GO TO CASES", changer, "Open_CaseScene");
  // The watcher sits on the page and not on the note, so switching the note off does not switch
  // off the component that has to bring it back.
  auto& shown = page.addComponent<ShownWhenEmpty>();
  shown.list = &cards;
  shown.shown = &note;
  // Hidden at the start, so the note does not show before the list has been looked at.
  note.setActive(false);
}

// Four buttons over the list: highest value first, lowest value first, oldest first, newest
// first; a bar under the one in force.
InventorySortManager& addSortBar(GameObject& page, GameObject& cards, InventoryFilter& filter) {
  // Builds the four buttons from one table. Three call the sorter, and get a second operation on
  // the filter that moves the mark; the fourth calls the filter alone. Marks are pushed in button
  // order, so a mark's place in sortMarks equals its button's place in the row, and reordering the
  // table changes both.
  GameObject& bar = addObject(page, "SortBar", kSortBarRect);
  auto& sorter = bar.addComponent<InventorySortManager>();
  sorter.itemListObject = &cards;
  // Four buttons have three gaps between them.
  const float width = (kInner - 3 * kGap) / 4;
  struct SortButton {
    const char* text;
    Component& target;
    const char* operation;
    const char* mark;
  };
  const SortButton buttons[] = {{"PRICE ▼", sorter, "SortByValue", "MarkValueSort"},
                                {"PRICE ▲", sorter, "SortByValueReverse", "MarkReverseSort"},
                                {"OLDEST", sorter, "SortByDate", "MarkDateSort"},
                                {"NEWEST", filter, "SortNewestFirst", nullptr}};
  for (int i = 0; i < 4; ++i) {
    const SortButton& b = buttons[i];
    PhoneButton button = addButton(bar, std::string("Sort") + b.operation, {i * (width + kGap), 0, width, kTouchHeight},
                                   ButtonStyle::Secondary, b.text, b.target, b.operation);
    // Four to a row: the captions take the smaller size to keep to one line.
    button.label.fontSize = font.caption;
    // The null entry for NEWEST skips this second binding, since that button already calls the
    // filter itself.
    if (b.mark) bindOperation(button.button, filter, b.mark);
    GameObject& mark =
        addPicture(button.object, "SortMark", {0, kTouchHeight - kMarkHeight, width, kMarkHeight}, {}, palette.accent)
            .gameObject();
    // The cards come in date order, so oldest first is in force until a button is pressed.
    mark.setActive(i == 2);
    // Index 2 is OLDEST, the one mark left on above; if the table is reordered, that number has to
    // follow.
    filter.sortMarks.push_back(&mark);
  }
  return sorter;
}

// A chip per tier, in the tier's colour with its symbol; a chip dims while its tier is left out.
// Below, the count the filter shows.
void addFilterBar(GameObject& page, InventoryFilter& filter, const Content& content) {
  // Tiers count from 1 in names, colours and operations but from 0 in the loop and the vectors:
  // the third chip has t = 2, is called TierChip3, calls ToggleTier3 and owns tierOffMarks[2]. The
  // filter therefore needs a ToggleTier operation for each number up to kTiers.
  GameObject& bar = addObject(page, "FilterBar", kFilterBarRect);
  const float width = (kInner - (InventoryFilter::kTiers - 1) * kGap) / InventoryFilter::kTiers;
  for (std::size_t t = 0; t < InventoryFilter::kTiers; ++t) {
    const std::string tier = std::to_string(t + 1);
    PhoneButton chip =
        addButton(bar, "TierChip" + tier, {static_cast<float>(t) * (width + kGap), 0, width, kTouchHeight},
                  ButtonStyle::Secondary, "", filter, "ToggleTier" + tier);
    // A tier without a colour of its own falls back to the muted text colour, so its chip still
    // gets a strip.
    const Color colour = tierCardColor(static_cast<std::int32_t>(t + 1)).value_or(palette.textMuted);
    addPicture(chip.object, "TierColour", {0, kTouchHeight - 2 * kMarkHeight, width, 2 * kMarkHeight}, {}, colour);
    // The content may list fewer symbols than there are tiers; a chip beyond the end goes without
    // a picture instead of reading past the vector.
    if (t < content.tuning.weaponTierSymbols.size())
      addPicture(chip.object, "TierSymbol", {(width - 64) / 2, (kTouchHeight - 64) / 2 - 4, 64, 64},
                 content.tuning.weaponTierSymbols[t]);
    // Covers the whole chip and is added after the strip and the symbol, so that the scrim dims
    // both. It starts hidden, which stands for the tier being included.
    GameObject& off = addPicture(chip.object, "TierOff", {0, 0, width, kTouchHeight}, {}, palette.scrim).gameObject();
    off.setActive(false);
    filter.tierOffMarks.push_back(&off);
  }
  filter.filterNote = &addLabel(page, "FilterNote", kFilterNoteRect, "",
                                shrinking({font.caption, palette.textMuted, TextAlign::Left, false}));
}

// Where the search in force shows. On the web the page lays a text field of its own over it.
void addSearchBox(GameObject& page, InventoryFilter& filter) {
  GameObject& box = addPanel(page, "SearchBox", kSearchRect, palette.inset).gameObject();
  // The component is given its own box, the filter, the label and two colours, one for typed text
  // and one for the hint. The label starts in the hint's colour, as no search is in force yet.
  auto& shown = box.addComponent<SearchBox>();
  shown.box = &box;
  shown.InventoryFilterScript = &filter;
  shown.textColor = palette.text;
  shown.hintColor = palette.textMuted;
  shown.searchText = &addLabel(box, "SearchText", {kPadding, 0, kInner - 2 * kPadding, kTouchHeight}, "",
                               shrinking({font.body, palette.textMuted, TextAlign::Left, false}));
}

// The value takes two lines ("Inventory Value " and the amount) beside the two buttons. Sizes
// are set so that each caption keeps to one line in the widest common phone font, with room
// for an inventory worth millions.
constexpr float kSummaryValueWidth = 316.0f;
constexpr float kSummaryTextSize = 32.0f;
// What is left after the padding on both sides, the value and two gaps is split between the two
// buttons. A wider value narrows both buttons by half of what it gains.
constexpr float kSummaryButtonWidth = (kInner - 2 * kPadding - kSummaryValueWidth - 2 * kGap) / 2;

// Lays out value, COLLECTION and SELL ALL from left to right, centring the buttons in the card's
// height. It also stores the sell button in the inventory, and the scene builder reads that
// pointer later for the press note, so this has to run first.
void addSummary(GameObject& page, InventoryManager& inventory) {
  GameObject& card = addPanel(page, "Summary", kSummaryRect, palette.card).gameObject();
  inventory.valueText = &addLabel(card, "InventoryValue", {kPadding, 0, kSummaryValueWidth, kSummaryRect.h}, "",
                                  shrinking({kSummaryTextSize, palette.text, TextAlign::Left, true}));
  const float buttonTop = (kSummaryRect.h - kTouchHeight) / 2;
  const float collectionLeft = kPadding + kSummaryValueWidth + kGap;
  addButton(card, "CollectionButton", {collectionLeft, buttonTop, kSummaryButtonWidth, kTouchHeight},
            ButtonStyle::Secondary, "COLLECTION", inventory, "OpenCollection")
      .label.fontSize = font.caption;
  PhoneButton sell = addButton(
      card, "SellButton", {collectionLeft + kSummaryButtonWidth + kGap, buttonTop, kSummaryButtonWidth, kTouchHeight},
      ButtonStyle::Primary, "SELL ALL", inventory, "OpenSellUI");
  sell.label.fontSize = font.body;
  inventory.sellUIButton = &sell.object;
}

// A card told in full: picture, name, tier and value, and the case it came from. One button on
// the list's viewport takes the presses of every card.
void addCardDetail(PhoneSceneFrame& frame, const Content& content, ItemManager& items, GameObject& cards) {
  // The logic has an object of its own beside the panel, not inside it, so it stays active while
  // the panel is hidden and can still receive OpenCard from the list.
  auto& detail = addObject(frame.overlay, "CardDetailLogic", {}).addComponent<CardDetail>();
  // The grid must come from addCardList: its parent is then the scrolling panel. A grid without a
  // parent would leave nothing to put the button on.
  bindOperation(cards.parent()->addComponent<Button>(), detail, "OpenCard");
  detail.cards = &cards;
  detail.ItemManagerScript = &items;
  detail.tierSymbols = content.tuning.weaponTierSymbols;
  detail.caseTitles = content.cases.titles;

  GameObject& root = addObject(frame.overlay, "CardDetail", {0, 0, kWidth, kHeight});
  detail.panel = &root;
  Image& scrim = addPanel(root, "CardDetailScrim", {0, 0, kWidth, kHeight}, palette.scrim);
  // The scrim fills the screen behind the card, so a press beside the card closes the detail just
  // as the CLOSE button does.
  bindOperation(scrim.gameObject().addComponent<Button>(), detail, "Close");
  GameObject& card =
      addPanel(root, "CardDetailCard", {kMargin, (kHeight - kDetailHeight) / 2, kInner, kDetailHeight}, palette.card)
          .gameObject();
  addPanel(card, "CardDetailAccent", {0, 0, kInner, 10}, palette.accent);
  // Twice the padding on each side, hence four times in the width; the rows below all use this
  // pair.
  const float left = 2 * kPadding, inner = kInner - 4 * kPadding;
  detail.nameText = &addLabel(card, "CardDetailName", {left, 50, inner, 90}, "",
                              shrinking({font.title, palette.text, TextAlign::Left, true}));
  addPanel(card, "CardDetailStage", {left, 160, inner, 440}, palette.inset);
  detail.pictureImage = &addPicture(card, "CardDetailPicture", {left + 40, 180, inner - 80, 400}, {});
  // The plate starts at 600, where the stage ends (160 + 440), so the two read as one block.
  detail.tierPlate = &addPanel(card, "CardDetailPlate", {left, 600, inner, 14}, palette.textMuted);
  detail.tierSymbolImage = &addPicture(card, "CardDetailTierSymbol", {left, 650, 80, 80}, {});
  // Tier and value split the row at half the width: the tier gives up 100 on its left to the
  // symbol, and the value starts at the middle and is aligned right.
  detail.tierText = &addLabel(card, "CardDetailTier", {left + 100, 650, inner / 2 - 100, 80}, "",
                              shrinking({font.label, palette.text, TextAlign::Left, true}));
  detail.valueText = &addLabel(card, "CardDetailValue", {left + inner / 2, 640, inner / 2, 100}, "",
                               shrinking({font.title, palette.accent, TextAlign::Right, true}));
  detail.originText = &addLabel(card, "CardDetailOrigin", {left, 770, inner, 60}, "",
                                shrinking({font.body, palette.textMuted, TextAlign::Left, false}));
  addButton(card, "CardDetailClose", {left, kDetailHeight - 2 * kPadding - kTouchHeight, inner, kTouchHeight},
            ButtonStyle::Secondary, "CLOSE", detail, "Close");
  root.setActive(false);
}

// Returns the button that sells.
Button& addSalePanel(PhoneSceneFrame& frame, InventoryManager& inventory, InventoryFilter& filter) {
  // Builds the hidden sale panel and hands its changing parts to the inventory: the offer, the
  // slider with its two end labels, the button for a new offer, the count of draws and the click
  // sound. The filter gets one label here too, sellNote. Scrim and X both call CloseSellUI, so the
  // inventory stays in charge of closing.
  GameObject& root = addObject(frame.overlay, "SellPanel", {0, 0, kWidth, kHeight});
  inventory.sellUI = &root;
  Image& scrim = addPanel(root, "SellScrim", {0, 0, kWidth, kHeight}, palette.scrim);
  bindOperation(scrim.gameObject().addComponent<Button>(), inventory, "CloseSellUI");

  GameObject& card =
      addPanel(root, "SellCard", {kMargin, (kHeight - kSaleHeight) / 2, kSaleWidth, kSaleHeight}, palette.card)
          .gameObject();
  addPanel(card, "SellAccent", {0, 0, kSaleWidth, 10}, palette.accent);
  const float inner = kSaleWidth - 4 * kPadding;
  const float left = 2 * kPadding;
  // The title stops 140 short of the right edge, which leaves the 120 wide X button and 20 of
  // space.
  addLabel(card, "SellTitle", {left, 50, inner - 140, 90}, "SELL EVERYTHING",
           {font.title, palette.text, TextAlign::Left, true});
  addButton(card, "SellClose", {kSaleWidth - left - 120, 40, 120, 110}, ButtonStyle::Quiet, "X", inventory,
            "CloseSellUI");
  addLabel(card, "SellHint", {left, 150, inner, 60}, "A buyer makes one offer for the whole inventory.",
           {font.caption, palette.textMuted, TextAlign::Left, false});
  filter.sellNote = &addLabel(card, "SellFilterNote", {left, 200, inner, 40}, "",
                              shrinking({font.caption * 0.85f, palette.accent, TextAlign::Left, false}));

  addLabel(card, "OfferCaption", {left, 240, inner, 50}, "CURRENT OFFER",
           {font.caption, palette.textMuted, TextAlign::Center, true});
  inventory.offerText = &addLabel(card, "Offer", {left, 290, inner, 150}, "",
                                  shrinking({font.hero, palette.accent, TextAlign::Center, true}));
  inventory.valueSlider = &addSlider(card, "OfferSlider", {left, 470, inner, 36});
  // The two labels halve the slider's width and are aligned outwards, so each stands under the end
  // it describes.
  inventory.offerMinText = &addLabel(card, "OfferMin", {left, 520, inner / 2, 50}, "",
                                     shrinking({font.body, palette.textMuted, TextAlign::Left, true}));
  inventory.offerMaxText = &addLabel(card, "OfferMax", {left + inner / 2, 520, inner / 2, 50}, "",
                                     shrinking({font.body, palette.textMuted, TextAlign::Right, true}));

  const float rowTop = 630.0f;
  const float drawsWidth = 200.0f;
  // The button gives up the counter's 200 and one gap; the counter starts 200 before the right
  // edge, so the two fill the row exactly.
  inventory.offerButton = &addButton(card, "NewOffer", {left, rowTop, inner - drawsWidth - kGap, kTouchHeight},
                                     ButtonStyle::Secondary, "NEW OFFER", inventory, "GetNewOffer")
                               .object;
  GameObject& draws =
      addPanel(card, "DrawsLeft", {left + inner - drawsWidth, rowTop, drawsWidth, kTouchHeight}, palette.inset)
          .gameObject();
  addLabel(draws, "DrawsCaption", {0, 8, drawsWidth, 40}, "DRAWS LEFT",
           {font.caption * 0.8f, palette.textMuted, TextAlign::Center, true});
  inventory.offerNumberText = &addLabel(draws, "DrawsCount", {0, 44, drawsWidth, 70}, "",
                                        shrinking({font.label, palette.text, TextAlign::Center, true}));

  Button& sell = addButton(card, "SellConfirm", {left, rowTop + kTouchHeight + 60, inner, kTouchHeight + 20},
                           ButtonStyle::Primary, "SELL FOR THIS OFFER", inventory, "SellInventory")
                     .button;
  auto& click = addObject(card, "ClickSound", {}).addComponent<AudioSource>();
  click.clip = clips::kClick;
  inventory.clickSound = &click;
  // Switched off only after everything has been added and stored, so the panel is complete the
  // first time it is shown.
  root.setActive(false);
  return sell;
}

// The buy screen the market opens on the secondary pointer button. No trade stands behind it,
// and the market never hides it again, so it brings its own close button.
GameObject& addBuyScreen(PhoneSceneFrame& frame) {
  // The toggle lives outside the screen it controls, so it is not switched off along with it. The
  // scrim and the CLOSE button both call its Close; opening is left to whoever holds the returned
  // object.
  auto& toggle = addObject(frame.overlay, "BuyScreenToggle", {}).addComponent<PanelToggle>();
  GameObject& root = addObject(frame.overlay, "BuyScreen", {0, 0, kWidth, kHeight});
  toggle.panel = &root;
  Image& scrim = addPanel(root, "BuyScrim", {0, 0, kWidth, kHeight}, palette.scrim);
  bindOperation(scrim.gameObject().addComponent<Button>(), toggle, "Close");

  const Rect cardRect{kMargin, (kHeight - kBuyCardHeight) / 2, kInner, kBuyCardHeight};
  GameObject& card = addPanel(root, "BuyCard", cardRect, palette.card).gameObject();
  addPanel(card, "BuyAccent", {0, 0, kInner, 10}, palette.accent);
  const float left = 2 * kPadding, inner = kInner - 4 * kPadding;
  addLabel(card, "BuyTitle", {left, 60, inner, 90}, "BUY SKINS", {font.title, palette.text, TextAlign::Left, true});
  addLabel(card, "BuyBody", {left, 170, inner, 200},
           "Trading opens in a later season.\nUntil then the market shows what\nevery tier is worth.",
           {font.body, palette.textMuted, TextAlign::Left, false});
  addButton(card, "BuyClose", {left, kBuyCardHeight - 2 * kPadding - kTouchHeight, inner, kTouchHeight},
            ButtonStyle::Secondary, "CLOSE", toggle, "Close");
  root.setActive(false);
  return root;
}

// The collection page: the market lists a weapon line at a time, each card priced by its tier,
// on cards like the inventory's with a price tag where those show the tier symbol.
GameObject& addCollectionPage(PhoneSceneFrame& frame, const Content& content, InventoryManager& inventory,
                              ItemManager& items) {
  // The page covers the same area as the inventory page and starts hidden, so only one of them
  // shows at first. BACK calls OpenInventory on the inventory, which needs both pages stored to
  // switch between them.
  GameObject& page = addObject(frame.content, "CollectionPage", {0, 0, kWidth, kAreaHeight});
  addLabel(page, "CollectionTitle", {kMargin, 36, kInner - 300, 90}, "COLLECTION",
           {font.title, palette.text, TextAlign::Left, true});
  addButton(page, "BackButton", {kWidth - kMargin - 260, 30, 260, kTouchHeight}, ButtonStyle::Secondary, "BACK",
            inventory, "OpenInventory");

  auto& market = addObject(page, "MarketLoader", {}).addComponent<MarketLoader>();
  market.ItemManagerScript = &items;
  market.itemPrefab = &addItemCardTemplate(page.scene());
  // Replaces the symbol on this template only, so every market card starts with the price tag. The
  // child is found by its fixed place in the card, not by its name.
  market.itemPrefab->child(card::kTierSymbol)->getComponent<Image>()->sprite = uiSprite(content, "sell");
  market.tierColors = content.tuning.market.tierColors;
  market.tierPrices = content.tuning.market.tierPrices;
  const float half = (kInner - kGap) / 2;
  const auto lineName = [&](std::int32_t kind) {
    std::string name = content.catalogue.kinds[static_cast<std::size_t>(kind)].label + " LINE";
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char can hold for bytes above 127. A label "Abc" becomes "ABC LINE".
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
  };
  addButton(page, "TarnsButton", {kMargin, kMarketTop, half, kTouchHeight}, ButtonStyle::Primary,
            lineName(MarketLoader::kTarnKind), market, "LoadTarns");
  addButton(page, "CorvelsButton", {kMargin + half + kGap, kMarketTop, half, kTouchHeight}, ButtonStyle::Primary,
            lineName(MarketLoader::kCorvelKind), market, "LoadCorvels");
  // On a touch screen a long press stands for the secondary button.
  const RuntimePlatform platform = page.scene().engine().platform();
  // Decided once, while the page is built. Any platform other than these two gets the right-click
  // wording.
  const bool touch = platform == RuntimePlatform::Android || platform == RuntimePlatform::IOS;
  addLabel(page, "MarketHint", kMarketHintRect,
           touch ? "Market prices go by tier. Long-press to buy." : "Market prices go by tier. Right-click to buy.",
           {font.caption, palette.textMuted, TextAlign::Center, true});
  market.itemSpawnLocation = &addCardList(page, kMarketListRect);
  market.buyScreen = &addBuyScreen(frame);
  // Reads the spawn location set two lines up, so the list has to be built before this line;
  // otherwise the manager would be left without the market's grid.
  addObject(page, "CollectionManager", {}).addComponent<CollectionManager>().transferObject = market.itemSpawnLocation;
  theme::anchorChildren(page, anchors::kTopLeft);
  page.setActive(false);
  return page;
}

}  // namespace

// Order matters here. The catalogue is filled into the item manager first, then the inventory gets
// its template, and the list is built before the note, sort bar, filter and card detail that take
// it. The sale panel needs the filter for its label. The press note comes last, because it needs
// the sell button returned by the panel and the one addSummary stored.
void buildInventoryScene(Scene& scene, const Content& content) {
  PhoneSceneFrame frame = addPhoneSceneFrame(scene, content);
  GameObject& area = frame.content;
  addAutoClicker(area);

  auto& items = addObject(area, "ItemManager", {}).addComponent<ItemManager>();
  items.fill(content.catalogue);
  auto& inventory = addObject(area, "InventoryManager", {}).addComponent<InventoryManager>();
  inventory.ItemManagerScript = &items;
  inventory.itemGO = &addItemCardTemplate(scene);
  inventory.tierSymbols = content.tuning.weaponTierSymbols;

  GameObject& page = addObject(area, "InventoryPage", {0, 0, kWidth, kAreaHeight});
  inventory.inventoryScreenGO = &page;
  inventory.RankManagerScript = &addRankBadge(page, kBadgeRect, content, false);
  addSummary(page, inventory);
  inventory.parentTransform = &addCardList(page, kListRect);
  // Takes the grid from the inventory, where the line above has just stored it, and the scene
  // changer from the navigation bar, so GO TO CASES has a target.
  addEmptyNote(page, *inventory.parentTransform, frame.nav.changer);
  auto& filter = addObject(page, "InventoryFilter", {}).addComponent<InventoryFilter>();
  // The filter is passed in before it has its list or sorter. Here it only receives marks and
  // bindings, and the lines below complete it.
  InventorySortManager& sorter = addSortBar(page, *inventory.parentTransform, filter);
  inventory.InventorySortManagerScript = &sorter;
  filter.itemListObject = inventory.parentTransform;
  filter.sortManager = &sorter;
  filter.tierSymbols = content.tuning.weaponTierSymbols;
  addFilterBar(page, filter, content);
  addSearchBox(page, filter);
  // What lies above the list keeps to the top.
  theme::anchorChildren(page, anchors::kTopLeft);
  inventory.collectionScreenGO = &addCollectionPage(frame, content, inventory, items);
  addCardDetail(frame, content, items, *inventory.parentTransform);
  Button& sell = addSalePanel(frame, inventory, filter);
  press_reasons::watchSale(addPressNote(frame), sell, inventory, *inventory.sellUIButton);
}

}  // namespace casesim
