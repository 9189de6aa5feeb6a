/*
 * Builds and fills an overlay card that lists a case's chance for each weapon kind and tier, along
 * with the value of a win. buildDropRatesPanel lays out the fixed parts once and leaves the
 * changing labels empty, keeping pointers to them in the component. Open then works out the odds
 * of the stored active case, writes them into those labels and shows the panel. Labels and odds
 * are paired by position alone, so the order in which the builders add labels must match the order
 * of the odds arrays.
 */
#include "cases/drop_rates_panel.h"

#include <array>
#include <string>

#include "cases/active_case.h"
#include "cases/odds.h"
#include "content/content.h"
#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"
#include "theme/elements.h"
#include "theme/theme.h"

namespace casesim {

namespace {

// Laid over a phone scene, so in the phone look.
constexpr const theme::Theme& look = theme::phoneLook;
constexpr const theme::Palette& palette = look.palette;
constexpr const theme::FontSizes& font = look.font;

// Layout of the card, in its own coordinates.
constexpr float kCardWidth = look.width - 2 * look.margin;
constexpr float kCardHeight = 1620.0f;
constexpr float kInset = 48.0f;
constexpr float kInner = kCardWidth - 2 * kInset;
constexpr float kCaptionHeight = 44.0f;
// The sections are placed by hand and must not run into each other: nine rows from here end at 252
// + 8 * 62 + 54 = 802, and the tiers caption starts at 882 - 52 = 830.
constexpr float kKindTop = 252.0f;
constexpr int kKindRowsPerColumn = 9;
constexpr float kKindPitch = 62.0f;
constexpr float kKindRowHeight = 54.0f;
constexpr float kTierTop = 882.0f;
constexpr float kTierGap = 16.0f;
// The cells share what the gaps between them leave over, so a row of cells fills the inner width
// exactly.
constexpr float kTierWidth = (kInner - (kTierCount - 1) * kTierGap) / kTierCount;
constexpr float kTierHeight = 230.0f;
constexpr float kSymbolSide = 100.0f;
constexpr float kValueTop = 1192.0f;
constexpr float kValuePitch = 60.0f;

std::string percentText(double chance, const NumberCulture& culture) {
  // Chances arrive as fractions of one, so 0.125 prints as 12.50 with a percent sign.
  return formatNumber(static_cast<float>(chance * 100.0), "0.00", culture) + " %";
}

std::string moneyText(double value, const NumberCulture& culture) {
  return "$" + formatNumber(static_cast<float>(value), "0.00", culture);
}

Text& addCaption(GameObject& card, std::string name, float top, std::string text) {
  // Callers pass a top 52 above their section; with a caption height of 44 that leaves 8 units of
  // space below the text.
  return theme::addLabel(card, std::move(name), {kInset, top, kInner, kCaptionHeight}, std::move(text),
                         {font.caption, palette.textMuted, TextAlign::Left, true});
}

void addKindRows(GameObject& card, DropRatesPanel& panel, const Content& content) {
  const float columnWidth = (kInner - look.gap) / 2;
  for (int k = 0; k < kKindCount; ++k) {
    // Kinds run down the first column before the second: k = 10 gives column 10 / 9 = 1 and row 10
    // % 9 = 1, so y is 252 + 62 = 314.
    const float x = kInset + static_cast<float>(k / kKindRowsPerColumn) * (columnWidth + look.gap);
    const float y = kKindTop + static_cast<float>(k % kKindRowsPerColumn) * kKindPitch;
    const std::string name = "DropRatesKind" + std::to_string(k);
    GameObject& row = theme::addPanel(card, name, {x, y, columnWidth, kKindRowHeight}, palette.inset).gameObject();
    // The name and the chance share this one rectangle, aligned to opposite sides, so a long name
    // and a wide number compete for the same space.
    const Rect text{look.padding, 0, columnWidth - 2 * look.padding, kKindRowHeight};
    theme::addLabel(row, name + "Name", text, content.catalogue.kinds[static_cast<std::size_t>(k)].label,
                    {font.body, palette.text, TextAlign::Left, false});
    // The chance label is pushed in kind order, because Open writes the odds of kind k into
    // element k.
    panel.kindChanceTxts.push_back(&theme::addLabel(
        row, name + "Chance", text, "", theme::shrinking({font.body, palette.accent, TextAlign::Right, true})));
  }
}

void addTierCells(GameObject& card, DropRatesPanel& panel, const Content& content) {
  for (int t = 1; t <= kTierCount; ++t) {
    // Tiers are numbered from 1 for the player, while the content arrays and the label vectors
    // start at 0.
    const auto i = static_cast<std::size_t>(t - 1);
    const float x = kInset + static_cast<float>(i) * (kTierWidth + kTierGap);
    const std::string name = "DropRatesTier" + std::to_string(t);
    GameObject& cell = theme::addPanel(card, name, {x, kTierTop, kTierWidth, kTierHeight}, palette.inset).gameObject();
    // The colour strip and the symbol both name the tier, so it never rests on colour alone.
    theme::addPicture(cell, name + "Strip", {0, 0, kTierWidth, 8.0f}, "", content.tuning.tierColors[i]);
    // Heights inside the cell are stacked by hand: the symbol takes 22 to 122, the name 128 to 172
    // and the chance 172 to 222 of the 230 available.
    panel.tierSymbolImages.push_back(&theme::addPicture(cell, name + "Symbol",
                                                        {(kTierWidth - kSymbolSide) / 2, 22, kSymbolSide, kSymbolSide},
                                                        content.tuning.weaponTierSymbols[i]));
    theme::addLabel(cell, name + "Name", {0, 128, kTierWidth, 44}, "TIER " + std::to_string(t),
                    {font.caption, palette.textMuted, TextAlign::Center, true});
    panel.tierChanceTxts.push_back(
        &theme::addLabel(cell, name + "Chance", {0, 172, kTierWidth, 50}, "",
                         theme::shrinking({font.body, palette.text, TextAlign::Center, true})));
  }
}

Text& addValueLine(GameObject& card, std::string name, int line) {
  return theme::addLabel(card, std::move(name),
                         {kInset, kValueTop + static_cast<float>(line) * kValuePitch, kInner, 56}, "",
                         theme::shrinking({font.body, palette.text, TextAlign::Left, false}));
}

}  // namespace

void DropRatesPanel::Open() {
  // The case is read from the store at each opening, so the panel follows the latest choice; it
  // does not refresh while it stays open.
  const int c = storedActiveCase(engine().store(), content->cases.names.size());
  const auto index = static_cast<std::size_t>(c);
  const CaseOdds odds = caseOdds(*content, c);
  const NumberCulture& culture = engine().culture();
  caseNameTxt->text = content->cases.titles[index];
  // The number of labels bounds the loop, so the odds must hold at least as many kinds as
  // addKindRows made rows; the tier loop below relies on the same.
  for (std::size_t k = 0; k < kindChanceTxts.size(); ++k) kindChanceTxts[k]->text = percentText(odds.kinds[k], culture);
  for (std::size_t t = 0; t < tierChanceTxts.size(); ++t) tierChanceTxts[t]->text = percentText(odds.tiers[t], culture);
  valueBandTxt->text =
      "Value of a win: " + moneyText(odds.minValue, culture) + " to " + moneyText(odds.maxValue, culture);
  expectedValueTxt->text = "Average win: " + moneyText(odds.expectedValue, culture) + " (" +
                           formatNumber(static_cast<float>(odds.expectedKp), "0.00", culture) + " KP)";
  // The ratio is a fraction of the price: 0.85 on a cost of 500 reads "Returns 85.00 % of the 500
  // KP price".
  evRatioTxt->text = "Returns " + percentText(odds.evRatio, culture) + " of the " +
                     formatInt(content->cases.caseCosts[index]) + " KP price";
  // Shown last, once every label holds the figures of the same case.
  panel->setActive(true);
}

void DropRatesPanel::Close() { panel->setActive(false); }

const ClassInfo& DropRatesPanel::classInfo() const {
  static constexpr std::array kOperations = {CASESIM_OPERATION(DropRatesPanel, Open),
                                             CASESIM_OPERATION(DropRatesPanel, Close)};
  static const ClassInfo info{"DropRatesPanel", kOperations};
  return info;
}

void DropRatesPanel::visitFields(FieldVisitor& v) {
  // The content pointer is not visited here; buildDropRatesPanel sets it directly.
  field(v, "panel", panel);
  field(v, "caseNameTxt", caseNameTxt);
  field(v, "kindChanceTxts", kindChanceTxts);
  field(v, "tierChanceTxts", tierChanceTxts);
  field(v, "tierSymbolImages", tierSymbolImages);
  field(v, "valueBandTxt", valueBandTxt);
  field(v, "expectedValueTxt", expectedValueTxt);
  field(v, "evRatioTxt", evRatioTxt);
}

DropRatesPanel& buildDropRatesPanel(Scene& /*scene*/, GameObject& parent, const Content& content) {
  // The component sits beside the panel, not in it, so it stays live while the panel is hidden.
  auto& rates = theme::addObject(parent, "DropRates", {}).addComponent<DropRatesPanel>();
  // Only the address is kept and Open reads through it, so the content must outlive this
  // component.
  rates.content = &content;
  GameObject& root = theme::addObject(parent, "DropRatesPanel", {0, 0, look.width, look.height});
  rates.panel = &root;

  Image& scrim = theme::addPanel(root, "DropRatesScrim", {0, 0, look.width, look.height}, palette.scrim);
  // The scrim spans the whole page and is itself a button, so pressing beside the card closes the
  // panel.
  theme::bindOperation(scrim.gameObject().addComponent<Button>(), rates, "Close");

  // Equal space is left above and below the card: a look 1920 high puts its top at (1920 - 1620) /
  // 2 = 150.
  const Rect cardRect{look.margin, (look.height - kCardHeight) / 2, kCardWidth, kCardHeight};
  GameObject& card = theme::addPanel(root, "DropRatesCard", cardRect, palette.card).gameObject();
  theme::addPanel(card, "DropRatesAccent", {0, 0, kCardWidth, 10.0f}, palette.accent);
  theme::addLabel(card, "DropRatesTitle", {kInset, 40, kInner, 80}, "DROP RATES",
                  {font.title, palette.text, TextAlign::Center, true});
  rates.caseNameTxt = &theme::addLabel(card, "DropRatesCase", {kInset, 120, kInner, 60}, "",
                                       theme::shrinking({font.label, palette.accent, TextAlign::Center, true}));

  addCaption(card, "DropRatesKindsCaption", kKindTop - 52, "WEAPON KINDS");
  addKindRows(card, rates, content);
  addCaption(card, "DropRatesTiersCaption", kTierTop - 52, "TIERS");
  addTierCells(card, rates, content);
  addCaption(card, "DropRatesValueCaption", kValueTop - 52, "VALUE");
  rates.valueBandTxt = &addValueLine(card, "DropRatesValueBand", 0);
  rates.expectedValueTxt = &addValueLine(card, "DropRatesExpected", 1);
  rates.evRatioTxt = &addValueLine(card, "DropRatesReturn", 2);

  // Measured up from the card's bottom edge, so a change of touch height moves the button's top
  // and keeps the inset below it.
  const float closeTop = kCardHeight - kInset - look.touchHeight;
  theme::addButton(look, card, "DropRatesClose", {kInset, closeTop, kInner, look.touchHeight},
                   theme::ButtonStyle::Secondary, "CLOSE", rates, "Close");
  // The page starts hidden, its figures still blank until the first Open fills them.
  root.setActive(false);
  return rates;
}

}  // namespace casesim
