#pragma once

#include "platform/color.h"

// The looks of the game: one theme type, one instance for the phone build's portrait screens
// and one for the landscape stage of the desktop and streaming case scenes. A builder paints
// with one look throughout, so its screens read as one game.
namespace casesim::theme {

struct Palette {
  Color background;  // behind everything, where the content has no backdrop picture
  Color bar;         // the phone's wallet and navigation bars
  Color card;        // cards, panels and plates
  Color cardRaised;  // buttons and cards that stand out from a card
  Color inset;       // wells sunk into a card
  Color edge;        // thin dividers and rims
  Color accent;
  Color onAccent;  // text on the accent colour
  Color text;
  Color textMuted;
  Color danger;  // what cannot be undone
  Color scrim;   // over the screen behind a dialog
  Color shadow;  // a label's shadow copy, a picture's shadow on the floor
};

struct FontSizes {
  float caption;
  float body;
  float label;
  float title;
  float hero;
};

struct Theme {
  // The reference canvas.
  float width;
  float height;
  float margin;   // screen edge to cards
  float gap;      // between cards
  float padding;  // inside a card
  // Nothing a thumb or pointer has to hit is smaller than this.
  float touchHeight;
  Palette palette;
  FontSizes font;
};

inline constexpr Theme phoneLook{
    .width = 1080.0f,
    .height = 1920.0f,
    .margin = 40.0f,
    .gap = 24.0f,
    .padding = 28.0f,
    .touchHeight = 120.0f,
    .palette =
        {
            .background = Color::fromBytes(13, 16, 28),
            .bar = Color::fromBytes(20, 25, 42),
            .card = Color::fromBytes(27, 33, 54),
            .cardRaised = Color::fromBytes(40, 48, 76),
            .inset = Color::fromBytes(9, 11, 20),
            .edge = Color::fromBytes(255, 255, 255, 18),
            .accent = Color::fromBytes(255, 184, 28),
            .onAccent = Color::fromBytes(33, 22, 2),
            .text = Color::fromBytes(243, 245, 251),
            .textMuted = Color::fromBytes(146, 156, 184),
            .danger = Color::fromBytes(200, 40, 48),  // white on it reads 5.5:1
            .scrim = Color::fromBytes(4, 6, 12, 215),
            .shadow = Color{0, 0, 0, 0.6f},
        },
    .font = {.caption = 30.0f, .body = 40.0f, .label = 48.0f, .title = 64.0f, .hero = 124.0f},
};

// Read from across a room or on a stream: wider margins, smaller type on a larger canvas.
inline constexpr Theme stageLook{
    .width = 1920.0f,
    .height = 1080.0f,
    .margin = 72.0f,
    .gap = 24.0f,
    .padding = 28.0f,
    .touchHeight = 96.0f,
    .palette =
        {
            .background = Color::fromBytes(10, 12, 20),
            .bar = Color::fromBytes(22, 27, 44, 235),
            .card = Color::fromBytes(22, 27, 44, 235),
            .cardRaised = Color::fromBytes(38, 46, 74),
            .inset = Color::fromBytes(6, 8, 14),
            .edge = Color::fromBytes(255, 255, 255, 26),
            .accent = Color::fromBytes(255, 184, 28),
            .onAccent = Color::fromBytes(33, 22, 2),
            .text = Color::fromBytes(243, 245, 251),
            .textMuted = Color::fromBytes(150, 160, 190),
            .danger = Color::fromBytes(200, 40, 48),  // white on it reads 5.5:1
            .scrim = Color::fromBytes(3, 4, 9, 225),
            .shadow = Color::fromBytes(0, 0, 0, 150),
        },
    .font = {.caption = 28.0f, .body = 36.0f, .label = 46.0f, .title = 64.0f, .hero = 96.0f},
};

}  // namespace casesim::theme
