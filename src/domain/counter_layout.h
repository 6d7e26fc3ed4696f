#pragma once

// Sizes the counter page picks from its own size when it is resized.
namespace counter_layout {

inline constexpr int COMPACT_BELOW_HEIGHT = 600;

struct Spacing {
    int spacing;
    int margin;
};

// Spacing and margins of the page layout for a page of this height.
Spacing page_spacing(int page_height);
// Point sizes of the keypad and coin type for buttons of this height.
int keypad_font_points(int button_height);
int coin_font_points(int button_height);

} // namespace counter_layout
