/*
 * Builds the shared pieces of the phone scenes out of theme elements and wires their components
 * together by pointer and by operation name. A scene builder first gets the layered frame, then
 * fills its content layer and adds dialogs or a press note to its overlay. Siblings paint in
 * creation order, so the order of the add calls decides what covers what. Anchoring runs once the
 * scene is built and finds the layers by the object names the frame gave them. The functions hand
 * back references to components that live on the scene's objects.
 */
#include "scenes/phone_kit.h"

#include <utility>

#include "content/content.h"
#include "decor/custom_button_shape.h"
#include "economy/rank_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "scenes/panel_toggle.h"
#include "scenes/press_note.h"

namespace casesim::phone {

namespace {

constexpr float kDividerHeight = 3.0f;
constexpr float kSliderHeight = 30.0f;
// Leaves one margin on each side, which is why the dialog card starts at x = kMargin.
constexpr float kDialogWidth = kWidth - 2 * kMargin;
constexpr float kDialogHeight = 640.0f;

}  // namespace

// Copies the role into a std::string to use as the lookup key. A missing role is not an error:
// callers get an empty string and can test for it, as the backdrop does.
std::string uiSprite(const Content& content, std::string_view role) {
  const auto& sprites = content.tuning.uiSprites;
  const auto it = sprites.find(std::string(role));
  return it == sprites.end() ? std::string() : it->second;
}

// Sets only the two colours; the slider's value is left to whoever receives the reference.
Slider& addSlider(GameObject& parent, std::string name, Rect rect, Color fillColor) {
  auto& slider = addObject(parent, std::move(name), rect).addComponent<Slider>();
  slider.backgroundColor = palette.inset;
  slider.fillColor = fillColor;
  return slider;
}

// The picture, its tap shape and the button all sit on one object. The operation is passed as
// text, so the compiler cannot catch a name that doesn't match the target.
Button& addSpriteButton(GameObject& parent, std::string name, Rect rect, std::string sprite, Component& target,
                        std::string_view operation) {
  // White is the neutral tint, so the sprite keeps its own colours.
  Image& image = addPanel(parent, std::move(name), rect, {1, 1, 1, 1}, std::move(sprite));
  image.gameObject().addComponent<CustomButtonShape>();
  auto& button = image.gameObject().addComponent<Button>();
  bindOperation(button, target, operation);
  return button;
}

// Needs at least one rank in the content, because the first one supplies the initial picture.
// Symbols and names are pushed in the same loop, so one index fits both lists.
RankManager& addRankBadge(GameObject& parent, Rect rect, const Content& content, bool withName) {
  Image& card = addPanel(parent, "RankBadge", rect, palette.card);
  GameObject& badge = card.gameObject();
  auto& rank = badge.addComponent<RankManager>();
  for (const RankDef& def : content.ranks) {
    rank.rankSymbols.push_back(def.badge);
    rank.rankNames.push_back(def.name);
  }

  // The symbol is a square inset 14 from the card's top and bottom: a card 200 high gets a side of
  // 172.
  const float symbolSide = rect.h - 2 * 14.0f;
  rank.rankSymbol =
      &addPicture(badge, "RankSymbol", {kPadding, 14.0f, symbolSide, symbolSide}, content.ranks.front().badge);
  const float left = kPadding + symbolSide + kGap;
  const float width = rect.w - left - kPadding;
  // What remains above the slider after both paddings and a gap of 12. With a height of 200 and a
  // padding of 24, say, the row is 110 high and spans 24 to 134, and the slider spans 146 to 176.
  const float rowHeight = rect.h - 2 * kPadding - kSliderHeight - 12.0f;
  // Without the name, rankNameTxt is not assigned here and a fixed caption takes its place.
  if (withName)
    rank.rankNameTxt = &addLabel(badge, "RankName", {left, kPadding, width, rowHeight}, "",
                                 shrinking({font.label, palette.text, TextAlign::Left, true}));
  else
    addLabel(badge, "RankCaption", {left, kPadding, width, rowHeight}, "RANK PROGRESS",
             {font.caption, palette.textMuted, TextAlign::Left, true});
  // Uses the same rectangle as the name or caption; the opposite alignment puts the two texts at
  // either end of the row.
  rank.rankInfoText = &addLabel(badge, "RankInfo", {left, kPadding, width, rowHeight}, "",
                                shrinking({font.body, palette.accent, TextAlign::Right, true}));
  rank.rankSlider = &addSlider(badge, "RankSlider", {left, rect.h - kPadding - kSliderHeight, width, kSliderHeight});
  return rank;
}

// The layer names matter beyond labelling: anchorPhoneScene compares them, so a renamed bar would
// be stretched instead of pinned to its edge.
PhoneSceneFrame addPhoneSceneFrame(Scene& scene, const Content& content) {
  GameObject& root = scene.root();
  // The backdrop picture shows in its own colours; a tint would multiply it down to black.
  // Without one in the content the plain background colour fills the screen.
  const std::string backdrop = uiSprite(content, "background");
  Image& ground = addPanel(root, "Background", {0, 0, kWidth, kHeight},
                           backdrop.empty() ? palette.background : Color{1, 1, 1, 1}, backdrop);
  ground.layer = DrawLayer::Backdrop;
  GameObject& background = ground.gameObject();
  GameObject& contentArea = addObject(root, "Content", kContentRect);

  GameObject& topBar = addPanel(root, "TopBar", kTopBarRect, palette.bar).gameObject();
  addPanel(topBar, "TopBarEdge", {0, kTopBarHeight - kDividerHeight, kWidth, kDividerHeight}, palette.edge);

  GameObject& navBar = addPanel(root, "NavBar", kNavBarRect, palette.bar).gameObject();
  addPanel(navBar, "NavBarEdge", {0, 0, kWidth, kDividerHeight}, palette.edge);

  // Created last among the root's layers, so whatever is put in it paints over both bars.
  GameObject& overlay = addObject(root, "Overlay", {0, 0, kWidth, kHeight});
  MoneyManager& wallet = addWalletBar(topBar, content);
  NavBar nav = addNavBar(navBar, content, scene.buildIndex());
  return {background, contentArea, topBar, navBar, overlay, wallet, nav};
}

// Looks only at direct children of the root that exist at the time of the call, so it has to
// follow the scene builder.
void anchorPhoneScene(Scene& scene) {
  GameObject& root = scene.root();
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    GameObject& layer = *root.child(i);
    if (layer.name == "TopBar") {
      anchor(layer, anchors::kTop);
    } else if (layer.name == "NavBar") {
      anchor(layer, anchors::kBottom);
    } else {
      anchor(layer, anchors::kStretch);
      // These two layers hold objects placed by the builders, which need anchoring of their own;
      // the background is just stretched.
      if (layer.name == "Content" || layer.name == "Overlay") theme::anchorLayer(layer);
    }
  }
}

// The name prefixes the dialog's objects, so two dialogs in one overlay need different names to
// stay distinguishable.
ConfirmDialog addConfirmDialog(PhoneSceneFrame& frame, const std::string& name, std::string title, std::string body,
                               std::string confirmText, Component& target, std::string_view operation) {
  // The toggle sits outside the dialog so that it stays reachable while the dialog is hidden.
  auto& toggle = addObject(frame.overlay, name + "Toggle", {}).addComponent<PanelToggle>();
  GameObject& root = addObject(frame.overlay, name, {0, 0, kWidth, kHeight});
  toggle.panel = &root;

  // Created before the card so that the card paints over it. It fills the whole dialog root, which
  // makes the area around the card a close button.
  Image& scrim = addPanel(root, name + "Scrim", {0, 0, kWidth, kHeight}, palette.scrim);
  bindOperation(scrim.gameObject().addComponent<Button>(), toggle, "Close");

  // Centred vertically: on the 1920 canvas the card runs from 640 to 1280.
  const Rect cardRect{kMargin, (kHeight - kDialogHeight) / 2, kDialogWidth, kDialogHeight};
  GameObject& card = addPanel(root, name + "Card", cardRect, palette.card).gameObject();
  addPanel(card, name + "Accent", {0, 0, kDialogWidth, 10.0f}, palette.danger);
  // Two paddings are kept free on each side of the card.
  const float inner = kDialogWidth - 2 * kPadding * 2;
  addLabel(card, name + "Title", {kPadding * 2, 70, inner, 90}, std::move(title),
           {font.title, palette.text, TextAlign::Center, true});
  addLabel(card, name + "Body", {kPadding * 2, 190, inner, 200}, std::move(body), {font.body, palette.textMuted});

  // Both buttons and the gap between them together fill the inner width exactly.
  const float buttonWidth = (inner - kGap) / 2;
  const float buttonTop = kDialogHeight - kPadding * 2 - kTouchHeight;
  PhoneButton cancel = addButton(card, name + "Cancel", {kPadding * 2, buttonTop, buttonWidth, kTouchHeight},
                                 ButtonStyle::Secondary, "CANCEL", toggle, "Close");
  PhoneButton confirm =
      addButton(card, name + "Confirm", {kPadding * 2 + buttonWidth + kGap, buttonTop, buttonWidth, kTouchHeight},
                ButtonStyle::Danger, std::move(confirmText), target, operation);
  // Adds a second operation to the one addButton has already bound, so one tap both runs the
  // target's operation and hides the dialog.
  bindOperation(confirm.button, toggle, "Close");

  root.setActive(false);
  return {root, toggle, confirm, cancel};
}

// The component lives on its own object beside the note, so hiding the note leaves that object
// active. Anything added to the overlay later paints above the note.
PressNote& addPressNote(PhoneSceneFrame& frame) {
  // As wide as the cards, so it lies cleanly over whatever it briefly covers.
  constexpr Rect kNoteRect{0, 0, kWidth - 2 * kMargin, 112};
  auto& notes = addObject(frame.overlay, "PressNote", {}).addComponent<PressNote>();
  GameObject& note = addPicture(frame.overlay, "Note", kNoteRect, {}, palette.cardRaised).gameObject();
  GameObject& edge = addPicture(note, "NoteEdge", {0, 0, 10, kNoteRect.h}, {}, palette.accent).gameObject();
  Text& text = addLabel(note, "NoteText", {kPadding, 0, kNoteRect.w - 2 * kPadding, kNoteRect.h}, "",
                        shrinking({font.body, palette.text, TextAlign::Center, true}));
  // The edge and text are children of the note, yet each part gets an Animator of its own, listed
  // in the order note, edge, text.
  for (GameObject* part : {&note, &edge, &text.gameObject()}) notes.shakers.push_back(&part->addComponent<Animator>());
  // Placed by the note itself wherever it shows; a taller canvas leaves it where it was put.
  anchor(note, anchors::kTopLeft);
  notes.note = &note;
  notes.noteText = &text;
  // Hides the edge and text too, since they are the note's children.
  note.setActive(false);
  return notes;
}

}  // namespace casesim::phone
