/*
 * Builds the Luck page and fills it with the player's results. `buildLuckPage` creates the
 * component, the hidden overlay with its labels, bars and list, and the template for history rows,
 * and stores pointers to them in the component. `Open` relies on all of those pointers: it asks
 * `luckView` for finished texts and bar fractions, copies them into the widgets, fills one row per
 * history entry and then shows the panel. `Close` merely hides it. The wording and the arithmetic
 * behind the numbers belong to `luckView`; the page decides position, size and colour.
 */
#include "cases/luck_page.h"

#include <array>
#include <string>

#include "cases/luck_text.h"
#include "content/content.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "theme/elements.h"
#include "theme/overlay_page.h"
#include "theme/theme.h"

namespace casesim {

namespace {

// Constant references, so that the layout values below can be worked out at compile time.
constexpr const theme::Theme& look = theme::phoneLook;
constexpr const theme::Palette& palette = look.palette;
constexpr const theme::FontSizes& font = look.font;

// Layout of the card, in its own coordinates.
constexpr theme::PageCard kCard = theme::pageCard(look);
constexpr float kInset = theme::PageCard::kInset;
constexpr float kInner = kCard.inner;
constexpr float kCaptionHeight = 40.0f;
constexpr float kTierTop = 372.0f;
// The pitch exceeds the row height by 8, which is the gap between neighbouring tiers.
constexpr float kTierPitch = 72.0f;
constexpr float kTierRowHeight = 64.0f;
constexpr float kTierNameWidth = 140.0f;
constexpr float kBarLeft = kTierNameWidth + 10.0f;
constexpr float kBarWidth = 260.0f;
constexpr float kBarHeight = 24.0f;
// Bars start at 140 + 10 = 150 and are at most 260 wide, so the counts begin at 150 + 260 + 20 =
// 430.
constexpr float kTierTextLeft = kBarLeft + kBarWidth + 20.0f;
// From here down each block is placed relative to the one above. With five tiers the values start
// at 372 + 5 * 72 + 16 = 748, the best drop at 918, the history caption at 1148 and the list at
// 1196. Moving one block therefore moves those below it.
constexpr float kValueTop = kTierTop + kTierCount * kTierPitch + 16.0f;
constexpr float kValueFont = 36.0f;
constexpr float kBestTop = kValueTop + 170.0f;
constexpr float kBestSide = 150.0f;
constexpr float kHistoryTop = kBestTop + kCaptionHeight + kBestSide + 40.0f;
constexpr float kListTop = kHistoryTop + kCaptionHeight + 8.0f;
// The list takes whatever height remains above the close button, so anything that pushes
// `kListTop` down shortens the list, and too much would leave it no height.
constexpr float kListHeight = kCard.closeTop - look.gap - kListTop;
constexpr float kRowHeight = 96.0f;
constexpr float kRowGap = 8.0f;

// Children of a history row, by index.
enum RowChild : std::size_t { Strip, Symbol, Skin, Value, Tier, Case };

Text& addCaption(GameObject& card, std::string name, float top, std::string text) {
  return theme::addLabel(card, std::move(name), {kInset, top, kInner, kCaptionHeight}, std::move(text),
                         {font.caption, palette.textMuted, TextAlign::Left, true});
}

// The text starts empty; `Open` supplies it.
Text& addLine(GameObject& card, std::string name, Rect rect, float size, Color color, bool bold = false) {
  return theme::addLabel(card, std::move(name), rect, "", {size, color, TextAlign::Left, bold});
}

// Per tier: its name, a bar of what was won over a thinner one of what was expected, and both
// counts in words, so the chart never rests on length or colour alone.
void addTierRows(GameObject& card, LuckPage& page, const Content& content) {
  // Tiers are added in ascending order, so index `tier - 1` finds the same tier in the four
  // vectors, as `Open` expects.
  for (int t = 1; t <= kTierCount; ++t) {
    const auto i = static_cast<std::size_t>(t - 1);
    const float y = kTierTop + static_cast<float>(i) * kTierPitch;
    const std::string name = "LuckTier" + std::to_string(t);
    GameObject& row = theme::addObject(card, name, {kInset, y, kInner, kTierRowHeight});
    page.tierNameTxts.push_back(&theme::addLabel(row, name + "Name", {0, 0, kTierNameWidth, kTierRowHeight},
                                                 "TIER " + std::to_string(t),
                                                 {font.caption, palette.text, TextAlign::Left, true}));
    // The track is 2 * 24 + 4 = 52 high: the observed bar covers 6 to 30 and the expected bar 34
    // to 58, with 4 between them.
    theme::addPanel(row, name + "Track", {kBarLeft, 6, kBarWidth, 2 * kBarHeight + 4}, palette.inset);
    // Both bars begin with zero width, and `Open` sets only the width; position, height and colour
    // are final here.
    page.observedBars.push_back(
        &theme::addPicture(row, name + "Observed", {kBarLeft, 6, 0, kBarHeight}, "", content.tuning.tierColors[i])
             .gameObject());
    page.expectedBars.push_back(
        &theme::addPicture(row, name + "Expected", {kBarLeft, 10 + kBarHeight, 0, kBarHeight}, "", palette.textMuted)
             .gameObject());
    page.tierTxts.push_back(&theme::addLabel(row, name + "Counts",
                                             {kTierTextLeft, 0, kInner - kTierTextLeft, kTierRowHeight}, "",
                                             {font.caption, palette.text, TextAlign::Left, false}));
  }
}

// The children must be added in the order of `RowChild`, because `fillRow` finds them by index and
// not by name. A new child needs an enum entry at the same place.
GameObject& addHistoryRowTemplate(Scene& scene) {
  GameObject& row = scene.createTemplate("LuckHistoryRow");
  row.size = {kInner, kRowHeight};
  theme::addPanel(row, "Strip", {0, 0, 8, kRowHeight}, palette.textMuted);
  theme::addPicture(row, "TierSymbol", {20, 16, 64, 64}, "");
  theme::addLabel(row, "Skin", {100, 6, 560, 48}, "", {36.0f, palette.text, TextAlign::Left, true});
  theme::addLabel(row, "Value", {670, 6, kInner - 690, 48}, "", {36.0f, palette.accent, TextAlign::Right, true});
  theme::addLabel(row, "Tier", {100, 54, 150, 36}, "", {font.caption, palette.textMuted, TextAlign::Left, false});
  theme::addLabel(row, "Case", {250, 54, kInner - 270, 36}, "",
                  {font.caption, palette.textMuted, TextAlign::Left, false});
  return row;
}

// Writes all six children whatever the entry holds, so a row that is filled again keeps nothing of
// its former entry.
void fillRow(GameObject& row, const luck::HistoryRow& h, const Content& content) {
  using theme::childAs;
  // A tier outside 1..kTierCount would index past the colour table, so such an entry gets the
  // muted colour instead.
  const bool known = h.tier >= 1 && h.tier <= kTierCount;
  childAs<Image>(row, RowChild::Strip).color =
      known ? content.tuning.tierColors[static_cast<std::size_t>(h.tier - 1)] : palette.textMuted;
  childAs<Image>(row, RowChild::Symbol).sprite = h.tierSymbol;
  childAs<Text>(row, RowChild::Skin).text = h.skinName;
  childAs<Text>(row, RowChild::Value).text = h.value;
  childAs<Text>(row, RowChild::Tier).text = h.tierName;
  childAs<Text>(row, RowChild::Case).text = h.caseName + ", " + h.payment;
}

}  // namespace

// Recomputes the view from the store on each call, so openings made since the last visit appear.
// The widgets and `content` must already have been set by `buildLuckPage`.
void LuckPage::Open() {
  const luck::LuckView view = luck::luckView(*content, engine().store(), engine().culture());
  openingsTxt->text = view.openings;
  verdictTxt->text = view.verdict;
  rareTxt->text = view.rareDetail;
  for (std::size_t t = 0; t < view.tiers.size(); ++t) {
    tierNameTxts[t]->text = view.tiers[t].name;
    tierTxts[t]->text = view.tiers[t].text;
    // The fraction is relative to the largest count of any tier, so the longest bar fills the
    // track: 3 won where the largest is 12 gives 0.25 * 260 = 65.
    observedBars[t]->size.x = kBarWidth * view.tiers[t].observedBar;
    expectedBars[t]->size.x = kBarWidth * view.tiers[t].expectedBar;
  }
  valueTxt->text = view.value;
  kpTxt->text = view.kp;
  bestImage->sprite = view.best.sprite;
  // With no best drop, or one the catalogue lacks, there is no sprite, and the picture is switched
  // off.
  bestImage->enabled = !view.best.sprite.empty();
  // The name and the value on lines of their own, so the longest name still fits beside the picture.
  bestTxt->text = view.best.value.empty() ? view.best.name : view.best.name + "\n" + view.best.value;

  // The callback refers to the local `view`, so it must not be kept beyond this call.
  theme::showRows(gameObject().scene(), *historyList, *historyRow, view.history.size(),
                  [&](GameObject& row, std::size_t i) { fillRow(row, view.history[i], *content); });
  // Shown last, once all the contents are in place.
  panel->setActive(true);
}

// Leaves the old contents in the widgets; the next `Open` overwrites them.
void LuckPage::Close() { panel->setActive(false); }

const ClassInfo& LuckPage::classInfo() const {
  static constexpr std::array kOperations = {CASESIM_OPERATION(LuckPage, Open), CASESIM_OPERATION(LuckPage, Close)};
  static const ClassInfo info{"LuckPage", kOperations};
  return info;
}

// Presents the widgets to the visitor under their member names. `historyRow` and `content` are not
// listed; `buildLuckPage` sets them.
void LuckPage::visitFields(FieldVisitor& v) {
  field(v, "panel", panel);
  field(v, "openingsTxt", openingsTxt);
  field(v, "verdictTxt", verdictTxt);
  field(v, "rareTxt", rareTxt);
  field(v, "tierNameTxts", tierNameTxts);
  field(v, "tierTxts", tierTxts);
  field(v, "observedBars", observedBars);
  field(v, "expectedBars", expectedBars);
  field(v, "valueTxt", valueTxt);
  field(v, "kpTxt", kpTxt);
  field(v, "bestImage", bestImage);
  field(v, "bestTxt", bestTxt);
  field(v, "historyList", historyList);
}

LuckPage& buildLuckPage(Scene& scene, GameObject& parent, const Content& content) {
  // The component sits beside the page, not in it, so it stays live while the page is hidden.
  auto& page = theme::addObject(parent, "Luck", {}).addComponent<LuckPage>();
  // Stored as a pointer, so the content must outlive the page.
  page.content = &content;
  page.panel = &theme::addOverlayPage(look, parent, "Luck", "YOUR LUCK", page, [&](GameObject& card) {
    page.openingsTxt = &theme::addLabel(card, "LuckOpenings", {kInset, 110, kInner, 50}, "",
                                        {font.body, palette.textMuted, TextAlign::Center, false});
    page.verdictTxt = &theme::addLabel(card, "LuckVerdict", {kInset, 170, kInner, 70}, "",
                                       {font.label, palette.accent, TextAlign::Center, true});
    page.rareTxt = &theme::addLabel(card, "LuckRare", {kInset, 240, kInner, 50}, "",
                                    {font.caption, palette.text, TextAlign::Center, false});

    addCaption(card, "LuckTiersCaption", kTierTop - 52, "TIERS WON (BAR) AND EXPECTED (GREY)");
    addTierRows(card, page, content);
    page.valueTxt = &addLine(card, "LuckValue", {kInset, kValueTop, kInner, 56}, kValueFont, palette.text);
    page.kpTxt = &addLine(card, "LuckKp", {kInset, kValueTop + 64, kInner, 56}, kValueFont, palette.text);

    addCaption(card, "LuckBestCaption", kBestTop, "BEST DROP EVER");
    GameObject& best =
        theme::addPanel(card, "LuckBest", {kInset, kBestTop + kCaptionHeight, kInner, kBestSide}, palette.inset)
            .gameObject();
    // Coordinates are relative to the `best` panel: the picture spans 10 to 160 and the text
    // starts at 180.
    page.bestImage = &theme::addPicture(best, "LuckBestPicture", {10, 0, kBestSide, kBestSide}, "");
    page.bestTxt = &addLine(best, "LuckBestText", {kBestSide + 30, 0, kInner - kBestSide - 50, kBestSide}, font.body,
                            palette.text, true);

    addCaption(card, "LuckHistoryCaption", kHistoryTop, "LAST OPENINGS, NEWEST FIRST");
    page.historyList =
        &theme::addScrollList(look, card, "LuckHistory", "LuckHistoryRows", {kInset, kListTop, kInner, kListHeight}, 1,
                              {kInner, kRowHeight}, {0, kRowGap});
  });
  // The template belongs to the scene rather than the card; `Open` hands it to `showRows` with the
  // list to be filled.
  page.historyRow = &addHistoryRowTemplate(scene);
  return page;
}

}  // namespace casesim
